#pragma once
// The real records server (`frostwheel-server`, the one built beside the runner) as a child
// process of a test, on a free loopback port, with its database in a folder of the test's own;
// and a plain GET of its API, to look at what it keeps.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/game/SimProcess.h"

namespace fw::testing {

class RecordsServer {
public:
    /// Starts the server on `dataDir` (kept between starts, so a restart keeps its boards) and
    /// waits until it says where it listens.
    explicit RecordsServer(std::filesystem::path dataDir) : m_data(std::move(dataDir)) { start(); }
    ~RecordsServer() { stop(); }
    RecordsServer(const RecordsServer&) = delete;
    RecordsServer& operator=(const RecordsServer&) = delete;

    static std::filesystem::path binary() {
        return std::filesystem::path(FROSTWHEEL_SIM_PATH).parent_path() / "server" / "frostwheel-server";
    }

    void start() {
        std::filesystem::create_directories(m_data);
        const std::string out = (m_data / "server-out.txt").string(), err = (m_data / "server-err.txt").string();
        posix_spawn_file_actions_t files = childFiles(out, err);
        const std::string program = binary().string(), data = m_data.string();
        std::vector<const char*> argv{program.c_str(), "--port", "0", "--quiet", "--data", data.c_str(), nullptr};
        const int spawned = posix_spawn(&m_pid, program.c_str(), &files, nullptr, const_cast<char**>(argv.data()),
                                        environ);
        posix_spawn_file_actions_destroy(&files);
        ASSERT_EQ(spawned, 0) << "cannot start " << program;
        // It prints its address once it listens; a server that ends first failed to start.
        const std::string marker = "listening on http://127.0.0.1:";
        for (;;) {
            const std::string said = readAll(out);
            if (auto at = said.find(marker); at != std::string::npos && said.find('\n', at) != std::string::npos) {
                m_port = std::stoi(said.substr(at + marker.size()));
                return;
            }
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                FAIL() << "frostwheel-server ended before listening: " << readAll(err);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }

    /// The address the game is given with --feed.
    std::string feed() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    /// The body of a GET of `path` ("/api/v1/levels/1/board"), "" when nothing answered.
    std::string get(const std::string& path) const {
        const int sock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(m_port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string answer;
        if (connect(sock, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
            const std::string ask = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
            if (write(sock, ask.data(), ask.size()) == static_cast<ssize_t>(ask.size())) {
                char buffer[4096];
                for (ssize_t n; (n = read(sock, buffer, sizeof buffer)) > 0;) answer.append(buffer, std::size_t(n));
            }
        }
        close(sock);
        const auto body = answer.find("\r\n\r\n");
        return body == std::string::npos ? "" : answer.substr(body + 4);
    }

private:
    std::filesystem::path m_data;
    pid_t m_pid = 0;
    int m_port = 0;
};

}  // namespace fw::testing
