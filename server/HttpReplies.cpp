/*
 * Builds the JSON answers. refuse goes through replyJson, so a refusal gets its status and content
 * type the same way as any other reply.
 */
#include "server/HttpReplies.h"

namespace fw::server {

void replyJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& error, const std::string& reason) {
    replyJson(res, status, {{"error", error}, {"reason", reason}});
}

std::string errorCodeOf(int status) {
    switch (status) {
    case 401: return "unauthorised";
    case 404: return "not-found";
    case 413: return "too-large";
    case 415: return "bad-type";
    case 429: return "too-many-requests";
    case 503: return "unavailable";
    // Unlisted statuses fall into two groups: 502 gives "unavailable", 405 gives "bad-request".
    default: return status >= 500 ? "unavailable" : "bad-request";
    }
}

}  // namespace fw::server
