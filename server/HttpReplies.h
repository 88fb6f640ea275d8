#pragma once
// How every handler answers: JSON bodies, and refusals as {"error", "reason"} (docs/api.md).

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace fw::server {

void replyJson(httplib::Response& res, int status, const nlohmann::json& body);
void refuse(httplib::Response& res, int status, const std::string& error, const std::string& reason);
/// The code of docs/api.md for a status the library set itself (404, 413, 400, ...).
std::string errorCodeOf(int status);

}  // namespace fw::server
