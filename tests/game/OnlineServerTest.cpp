// The records client against the real records server on 127.0.0.1: a kept best waits for a name,
// goes out once the player is made, and comes back as the level's record and the player's place;
// a name another player holds is refused; a server that does not know the player makes a new one.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "code/OnlineRecords.h"
#include "platform/net/curl/CurlHttpClient.h"

extern char** environ;

namespace fw {
namespace {

namespace fs = std::filesystem;

/// frostwheel-server on a free port, over a data folder of its own, for the life of the object.
class RecordsServer {
public:
    explicit RecordsServer(const fs::path& data) {
        const std::string server = (fs::path(FROSTWHEEL_SIM_PATH).parent_path() / "server" / "frostwheel-server").string();
        const std::string assets = std::string(FROSTWHEEL_SOURCE_DIR) + "/assets";
        std::string dataText = data.string();
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        std::string a0 = server, a1 = "--data", a3 = "--assets", a5 = "--quiet", a6 = "--no-rate-limits";
        char* argv[] = {a0.data(), a1.data(), dataText.data(), a3.data(), const_cast<char*>(assets.c_str()), a5.data(),
                        a6.data(), nullptr};
        if (::posix_spawn(&m_pid, server.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
        // "frostwheel-server: listening on http://127.0.0.1:PORT"
        std::string seen;
        auto listening = [&] {
            const auto at = seen.find("listening on ");
            return at != std::string::npos && seen.find('\n', at) != std::string::npos;
        };
        while (m_pid > 0 && !listening()) {
            pollfd p{m_out, POLLIN, 0};
            char c;
            if (::poll(&p, 1, 20000) <= 0 || ::read(m_out, &c, 1) != 1) break;
            seen += c;
        }
        if (auto at = seen.find("listening on "); at != std::string::npos)
            m_base = seen.substr(at + 13, seen.find('\n', at) - at - 13);
        m_said = seen;
    }
    ~RecordsServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }
    /// "http://127.0.0.1:PORT", or "" when it did not start (`said` tells what it printed).
    const std::string& base() const { return m_base; }
    const std::string& said() const { return m_said; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_base, m_said;
};

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The game's side over a player's data folder, moved on frame by frame in real time.
struct Player {
    CurlHttpClient http;
    OnlineRecords records;
    Player(const std::string& api, const fs::path& dir)
        : records(http, api, [dir](const std::string& name) { return std::make_unique<FileBlobStore>(dir, name); }) {}
    /// Frames until `done` holds (at most about a minute of them).
    template <typename Done>
    bool until(Done done) {
        for (int frame = 0; frame < 3000; ++frame) {
            if (done()) return true;
            http.settle(0.02);
            http.deliver();
            records.update();
        }
        return done();
    }
};

TEST(OnlineServer, ABestGoesOutUnderANameAndComesBackAsTheRecord) {
    const fs::path dir = fs::temp_directory_path() / ("fw-online-server-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "ana");
    fs::create_directories(dir / "bo");
    const std::string ride = readAll(fs::path(FROSTWHEEL_SOURCE_DIR) / "tests" / "replays" / "level1.fwr");
    ASSERT_FALSE(ride.empty());
    const std::string name = "Ana" + std::to_string(::getpid() % 100000);
    {
        RecordsServer server(dir / "server");
        ASSERT_NE(server.base(), "") << server.said();
        const std::string api = server.base() + "/api/v1";
        Player ana(api, dir / "ana");
        ana.records.bestKept(1, ride);
        EXPECT_EQ(ana.records.nameState(), NameState::Wanted);
        ana.records.giveName(name);
        ASSERT_TRUE(ana.until([&] { return ana.records.queued() == 0 && ana.records.nameState() == NameState::Unneeded; }))
            << "queued " << ana.records.queued();
        EXPECT_EQ(ana.records.playerName(), name);
        EXPECT_EQ(ana.records.playerId().size(), 32u);
        EXPECT_TRUE(ana.records.online());
        ana.records.refreshRecords();
        ana.records.refreshBoard(1);
        ASSERT_TRUE(ana.until([&] { return ana.records.record(1) && ana.records.place(1); }));
        EXPECT_EQ(ana.records.record(1)->name, name);
        const std::string world = ana.records.selectLine(1);
        EXPECT_TRUE(world.starts_with("World 00:")) << world;
        EXPECT_EQ(ana.records.winLine(1), world + " \u00B7 you 1st of 1");
        std::optional<std::optional<std::string>> fetched;
        ana.records.fetchRecordRide(1, [&](std::optional<std::string> bytes) { fetched = std::move(bytes); });
        ASSERT_TRUE(ana.until([&] { return fetched.has_value(); }));
        EXPECT_EQ(*fetched, std::optional<std::string>(ride)) << "the record's ride file as it was sent";

        Player bo(api, dir / "bo");
        bo.records.bestKept(1, ride);
        bo.records.giveName(name);
        ASSERT_TRUE(bo.until([&] { return bo.records.nameState() == NameState::Taken; }));
        bo.records.giveName("");
        ASSERT_TRUE(bo.until([&] { return bo.records.nameState() == NameState::Invalid; }));
        EXPECT_EQ(bo.records.queued(), 1u) << "waits for a name";
    }
    {
        // Another server (a fresh database): Ana's identity is none of its players'.
        RecordsServer other(dir / "other");
        ASSERT_NE(other.base(), "") << other.said();
        Player ana(other.base() + "/api/v1", dir / "ana");
        ana.records.bestKept(1, ride);
        ASSERT_TRUE(ana.until([&] { return ana.records.nameState() == NameState::Wanted; }));
        EXPECT_EQ(ana.records.playerId(), "");
        EXPECT_EQ(ana.records.queued(), 1u);
        ana.records.giveName(name);
        ASSERT_TRUE(ana.until([&] { return ana.records.queued() == 0 && !ana.records.playerId().empty(); }));
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace fw
