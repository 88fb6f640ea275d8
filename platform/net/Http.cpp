#include "platform/net/Http.h"

#include <cctype>
#include <initializer_list>

namespace fw {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool isControl(char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

/// One of `schemes` (each ending "://"), something after it, and no space or control character:
/// a space, line break or NUL is never part of a link we meant to follow; curl would refuse it
/// anyway, and a browser would be handed something odd.
bool isWholeAddress(std::string_view url, std::initializer_list<std::string_view> schemes) {
    for (char c : url)
        if (c == ' ' || isControl(c)) return false;
    for (std::string_view scheme : schemes)
        if (startsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
    return false;
}

constexpr std::size_t PRINTED_MAX = 300;

}  // namespace

HttpClient::RequestId HttpClient::send(const HttpRequest& request, AnswerHandler done) {
    const bool plainGet = request.method == "GET" && request.body.empty() && request.headers.empty();
    // A refused address fails through fetchText too, so the handler still runs at a later deliver.
    return fetchText(plainGet ? request.url : std::string(), [plainGet, done = std::move(done)](const TextOutcome& text) {
        HttpAnswer answer;
        answer.answered = text.ok;
        answer.status = text.ok ? 200 : 0;
        answer.body = text.body;
        answer.error = plainGet ? text.error : "this client sends only plain GET requests";
        if (done) done(answer);
    });
}

bool isWebAddress(std::string_view url) { return isWholeAddress(url, {"http://", "https://"}); }

bool isStoreAddress(std::string_view url) { return isWholeAddress(url, {"market://", "itms-apps://"}); }

std::string printableLink(std::string_view url) {
    std::string out(url.substr(0, PRINTED_MAX));
    for (char& c : out)
        if (isControl(c)) c = '?';
    if (url.size() > PRINTED_MAX) out += "...";
    return out;
}

}  // namespace fw
