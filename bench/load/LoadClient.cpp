// frostwheel-loadclient URL PLAYERS REPLAYS CLIENTS SECONDS
//
// Clients that do what the game does after a won race, each on a connection of its own, for a
// bounded time: send the ride, read that level's board with the player's own place, and every
// fourth time the records of every level. Unlike two wrk runs, whose board readers ask as fast as
// the server answers, the reads come at the pace of the races, as a game's do. Prints "@key value"
// lines for run-load.sh (times in microseconds).

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Player {
    std::string id, secret;
};

struct Figures {
    std::vector<double> latencyUs;
    long answered = 0;
    long refused = 0;  // answered with a status other than 2xx
    long failed = 0;   // no answer at all
};

struct Kinds {
    Figures rides, boards, records;
};

void timed(Figures& f, const std::function<httplib::Result()>& request) {
    const auto t0 = Clock::now();
    httplib::Result r = request();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    if (!r) {
        ++f.failed;
        return;
    }
    ++f.answered;
    if (r->status < 200 || r->status >= 300) ++f.refused;
    f.latencyUs.push_back(us);
}

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

void print(const char* kind, Figures& f, double seconds) {
    std::printf("@%s_requests %ld\n@%s_per_s %.0f\n@%s_p50_us %.0f\n@%s_p99_us %.0f\n@%s_non2xx %ld\n@%s_errors %ld\n",
                kind, f.answered, kind, static_cast<double>(f.answered) / seconds, kind, percentile(f.latencyUs, 0.5),
                kind, percentile(f.latencyUs, 0.99), kind, f.refused, kind, f.failed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: frostwheel-loadclient URL PLAYERS REPLAYS CLIENTS SECONDS\n");
        return 2;
    }
    const std::string url = argv[1];
    const int clients = std::stoi(argv[4]);
    const double seconds = std::stod(argv[5]);

    std::vector<Player> players;
    std::ifstream playersFile(argv[2]);
    for (Player p; playersFile >> p.id >> p.secret;) players.push_back(p);
    std::vector<std::string> rides;
    for (int level = 1; level <= 20; ++level) {
        std::ifstream f(std::string(argv[3]) + "/level" + std::to_string(level) + ".fwr", std::ios::binary);
        rides.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    if (players.empty() || rides.front().empty()) {
        std::fprintf(stderr, "frostwheel-loadclient: no players in %s or no rides in %s\n", argv[2], argv[3]);
        return 1;
    }

    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::mutex merging;
    Kinds all;
    std::vector<std::thread> threads;
    for (int n = 0; n < clients; ++n) {
        threads.emplace_back([&, n] {
            httplib::Client client(url);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_connection_timeout(5);
            client.set_read_timeout(30);
            std::mt19937 random(static_cast<unsigned>(n) * 7919u + 1);
            Kinds mine;
            for (long round = 0; Clock::now() < deadline; ++round) {
                const Player& p = players[random() % players.size()];
                const int level = static_cast<int>(random() % rides.size()) + 1;
                const httplib::Headers auth{{"Authorization", "Bearer " + p.id + "." + p.secret}};
                timed(mine.rides, [&] {
                    return client.Post("/api/v1/rides", auth, rides[static_cast<std::size_t>(level - 1)],
                                       "application/octet-stream");
                });
                timed(mine.boards, [&] {
                    return client.Get("/api/v1/levels/" + std::to_string(level) + "/board?player=" + p.id);
                });
                if (round % 4 == 0) timed(mine.records, [&] { return client.Get("/api/v1/records"); });
            }
            std::lock_guard lock(merging);
            for (auto [into, from] : {std::pair{&all.rides, &mine.rides}, std::pair{&all.boards, &mine.boards},
                                      std::pair{&all.records, &mine.records}}) {
                into->latencyUs.insert(into->latencyUs.end(), from->latencyUs.begin(), from->latencyUs.end());
                into->answered += from->answered;
                into->refused += from->refused;
                into->failed += from->failed;
            }
        });
    }
    for (auto& t : threads) t.join();
    print("rides", all.rides, seconds);
    print("boards", all.boards, seconds);
    print("records", all.records, seconds);
    return 0;
}
