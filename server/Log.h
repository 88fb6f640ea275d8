#pragma once
// The server's log on standard error: one line at start and one per failure a maintainer should
// see. Nothing logged ever holds a secret, an Authorization header or a stack trace.

#include <string_view>

namespace fw::server {

/// Quiet: only failures are logged.
void setLogQuiet(bool quiet);
void logInfo(std::string_view line);
void logFailure(std::string_view line);

}  // namespace fw::server
