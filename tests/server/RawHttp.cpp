/*
 * Opens a loopback connection, writes the request bytes as given and gathers the answer until the
 * stream ends, fails or the receive wait runs out. When no connection can be made, the exchange
 * comes back empty with `closed` false, so it does not pass for a server that hung up.
 */
#include "tests/server/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fw::testing {

RawExchange rawExchange(int port, const std::string& request) {
    RawExchange out;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return out;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return out;
    }
    // A generous wait: the test is of whether the server ends the connection, not how soon.
    timeval wait{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    for (std::size_t sent = 0; sent < request.size();) {
        // The server may hang up before the request is all out. MSG_NOSIGNAL makes that an error
        // here and not a SIGPIPE that ends the test program; what the server answered is still
        // read below.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            out.received.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // An orderly close reads as 0. A wait that ran out is -1 with EAGAIN, so `closed` stays
        // false.
        out.closed = n == 0 || errno == ECONNRESET;
        break;
    }
    close(fd);
    return out;
}

}  // namespace fw::testing
