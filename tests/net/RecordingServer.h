/*
 * One server thread accepts connections in turn, reads a request whole, records it and sends the
 * reply looked up by path. The test thread sets replies and copies out the record meanwhile, so
 * both containers are guarded by one mutex. Construction leaves the port ready to use, and
 * destruction stops and joins the thread before the listener is closed.
 */
#pragma once
// A loopback HTTP server on a thread of the test program that keeps every request exactly as it
// arrived (method, path, headers, body bytes) and answers each path with what the test set for
// it. Plain sockets, so the client under test is never checked with itself.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fw::testing {

/// A socket of `type` listening on a free port of 127.0.0.1, and that port.
inline int listenOnLoopback(int type, int& port) {
    int fd = ::socket(AF_INET, type, 0);
    // Zeroed, so the port is 0 and bind lets the kernel pick a free one; getsockname then writes
    // the chosen port back into `addr`.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(fd, 16);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

struct ArrivedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  ///< names as sent
    std::string body;
    /// The first header of that name (any case), "" without one.
    std::string header(const std::string& name) const {
        for (const auto& [n, v] : headers) {
            // Equal lengths are what keep `name[i]` in range below.
            if (n.size() != name.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < n.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(name[i]));
            if (same) return v;
        }
        return "";
    }
};

struct CannedReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool silent = false;  ///< read the request, then never answer (until the server stops)
};

class RecordingServer {
public:
    RecordingServer() {
        m_listener = listenOnLoopback(SOCK_STREAM | SOCK_CLOEXEC, m_port);
        // Started last, when the socket is already listening and the other members are built,
        // since `serve` uses them at once.
        m_thread = std::thread([this] { serve(); });
    }
    ~RecordingServer() {
        // The order matters: `serve` polls the listener until it sees the flag, so the descriptor
        // may be closed only after the join. An idle server notices within 20 ms; one waiting for
        // request bytes can take up to the 5 second read timeout.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    /// What `path` (without its query) answers from now on; unknown paths answer 404.
    void answer(const std::string& path, CannedReply reply) {
        std::lock_guard lock(m_mutex);
        m_replies[path] = std::move(reply);
    }
    // Returns a copy, so the caller can look through it while later requests are still being
    // added.
    std::vector<ArrivedRequest> arrived() const {
        std::lock_guard lock(m_mutex);
        return m_arrived;
    }

private:
    void serve() {
        std::vector<int> silent;  // held open and unanswered until the end
        while (!m_stop) {
            // The short timeout is there to have `m_stop` looked at again even when no client
            // connects.
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(m_listener, nullptr, nullptr);
            if (c < 0) continue;
            // Closing a silent connection would show the client an end of stream, so it is kept
            // open until the server stops.
            if (!handle(c)) silent.push_back(c);
            else ::close(c);
        }
        for (int c : silent) ::close(c);
    }

    /// False when the connection is to be left unanswered.
    bool handle(int c) {
        std::string data;
        std::size_t headEnd = std::string::npos;
        char buf[8192];
        while (headEnd == std::string::npos) {
            // A client that closes or stalls before its headers end is closed without being
            // recorded.
            if (!readSome(c, buf, sizeof buf, data)) return true;
            headEnd = data.find("\r\n\r\n");
        }
        ArrivedRequest r = parseHead(data.substr(0, headEnd));
        // Without the header this is `atoll("")`, which is 0, so no body is waited for.
        const std::size_t length = static_cast<std::size_t>(std::atoll(r.header("Content-Length").c_str()));
        // The 4 is the blank line's own bytes. "GET /a HTTP/1.1" with no headers puts `headEnd` at
        // 15 in 19 bytes, leaving 0 bytes of body so far.
        while (data.size() - headEnd - 4 < length)
            if (!readSome(c, buf, sizeof buf, data)) break;
        r.body = data.substr(headEnd + 4, length);
        CannedReply reply{404, "{\"error\": \"not-found\"}", {}, false};
        {
            std::lock_guard lock(m_mutex);
            // With no '?' the find gives npos and the whole path is kept. The recorded path keeps
            // its query.
            const std::string bare = r.path.substr(0, r.path.find('?'));
            if (auto it = m_replies.find(bare); it != m_replies.end()) reply = it->second;
            // Recorded before anything is sent, so a client that has its answer finds the request
            // in `arrived()`. Silent requests are recorded too.
            m_arrived.push_back(std::move(r));
        }
        if (reply.silent) return false;
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Canned\r\nContent-Length: " +
                          std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [n, v] : reply.headers) out += n + ": " + v + "\r\n";
        out += "\r\n" + reply.body;
        for (std::size_t sent = 0; sent < out.size();) {
            // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into an error return instead of a SIGPIPE that would end the test
            // program.
            ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool readSome(int c, char* buf, std::size_t size, std::string& data) {
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        ssize_t n = ::recv(c, buf, size, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    static ArrivedRequest parseHead(const std::string& head) {
        ArrivedRequest r;
        std::size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        // The path lies between the first and last space. For "GET /a?b=1 HTTP/1.1" these are 3
        // and 10, so 6 characters from index 4 give "/a?b=1".
        const std::size_t s1 = first.find(' '), s2 = first.rfind(' ');
        r.method = first.substr(0, s1);
        r.path = first.substr(s1 + 1, s2 - s1 - 1);
        // The head comes without its closing blank line, so the last header has no line end after
        // it; it is still parsed, and the npos then ends the loop.
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ') ++v;
            r.headers.emplace_back(line.substr(0, colon), line.substr(v));
        }
        return r;
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, CannedReply> m_replies;
    std::vector<ArrivedRequest> m_arrived;
    std::thread m_thread;
};

}  // namespace fw::testing
