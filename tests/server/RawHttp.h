#pragma once
// Bytes on a plain TCP connection to the server, for what an HTTP client would not send (paths
// with "..", half a request).

#include <string>

namespace fw::testing {

struct RawExchange {
    std::string received;  ///< everything the server sent
    bool closed = false;   ///< the server closed the connection (not the test's wait ending)
};

/// Connects to 127.0.0.1:`port`, sends `request` and reads until the server closes the
/// connection or 30 s pass without a byte.
RawExchange rawExchange(int port, const std::string& request);

}  // namespace fw::testing
