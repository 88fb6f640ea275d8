#pragma once
// tests/support/feed_server.py as a child process of one test program, on a free port of
// 127.0.0.1. Header-only, so that any test folder can use it. Talks to the server with plain
// sockets, not curl, so tests of the HTTP client do not check it with itself.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef FROSTWHEEL_SOURCE_DIR
#error "LocalServer.h needs FROSTWHEEL_SOURCE_DIR, which the build gives every test program"
#endif

extern char** environ;

namespace fw::testing {

struct LocalResponse {
    int status = 0;
    std::string body;
};

class LocalServer {
public:
    /// Starts the server on files under `root`; throws with the reason when it does not come up
    /// within ten seconds.
    explicit LocalServer(const std::filesystem::path& root) {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0) fail("cannot make a pipe", errno);
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            int err = errno;
            closeBoth(toChild);
            fail("cannot make a pipe", err);
        }
        // dup2 clears close-on-exec on the copies, so the child gets exactly these two ends.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        std::string script = std::string(FROSTWHEEL_SOURCE_DIR) + "/tests/support/feed_server.py";
        std::string rootText = root.string();
        char* argv[] = {const_cast<char*>("python3"), script.data(), rootText.data(), nullptr};
        int err = ::posix_spawnp(&m_pid, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_stdin = toChild[1];
        m_stdout = fromChild[0];
        if (err != 0) {
            m_pid = -1;
            stop();
            fail("cannot start python3 " + script, err);
        }
        std::string line = readFirstLine(std::chrono::seconds(10));
        if (line.rfind("PORT ", 0) == 0) m_port = std::atoi(line.c_str() + 5);
        if (m_port <= 0) {
            stop();
            throw std::runtime_error("LocalServer: " + script + " gave no \"PORT n\" line within 10 s (got \"" +
                                     line + "\")");
        }
    }

    ~LocalServer() { stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return m_port; }
    /// "http://127.0.0.1:<port>"
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    /// base() followed by `path`, which starts with '/'.
    std::string url(std::string_view path) const { return base() + std::string(path); }

    /// A blocking GET of `path` (at most ten seconds); throws when the server cannot be reached.
    LocalResponse get(const std::string& path) const {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) fail("cannot make a socket", errno);
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(m_port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
        std::string reply;
        char buf[4096];
        ssize_t n = 0;
        while (sent && (n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<std::size_t>(n));
        int err = errno;
        ::close(fd);
        if (!sent || n < 0) fail("GET " + path + " from " + base() + " failed", err);
        // An HTTP/1.0 reply ends when the server closes: status line, headers, blank line, body.
        LocalResponse out;
        auto space = reply.find(' ');
        auto headersEnd = reply.find("\r\n\r\n");
        if (reply.rfind("HTTP/", 0) != 0 || space == std::string::npos || headersEnd == std::string::npos)
            throw std::runtime_error("LocalServer: GET " + path + " gave no HTTP reply");
        out.status = std::atoi(reply.c_str() + space + 1);
        out.body = reply.substr(headersEnd + 4);
        return out;
    }

    /// The requests the server has received (path with query), oldest first.
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::string text = get("/log").body;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    void clearLog() const { get("/log/clear"); }

private:
    [[noreturn]] static void fail(const std::string& what, int err) {
        throw std::runtime_error("LocalServer: " + what + ": " + std::strerror(err));
    }
    static void closeBoth(int fds[2]) {
        ::close(fds[0]);
        ::close(fds[1]);
    }

    std::string readFirstLine(std::chrono::milliseconds within) {
        auto deadline = std::chrono::steady_clock::now() + within;
        std::string line;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return line;
            pollfd p{m_stdout, POLLIN, 0};
            int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return line;
            char c = 0;
            if (::read(m_stdout, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
    }

    void stop() {
        // Closing its stdin alone would end the server too; the kill makes sure of it now.
        if (m_stdin >= 0) ::close(m_stdin);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_stdout >= 0) ::close(m_stdout);
        m_stdin = m_stdout = -1;
        m_pid = -1;
    }

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_port = 0;
};

}  // namespace fw::testing
