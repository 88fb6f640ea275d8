#include "platform/net/Http.h"

#include <cctype>

namespace fw {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isWebAddress(std::string_view url) {
    std::size_t schemeEnd = 0;
    if (startsWithNoCase(url, "https://")) schemeEnd = 8;
    else if (startsWithNoCase(url, "http://")) schemeEnd = 7;
    else return false;
    if (url.size() == schemeEnd) return false;
    // A space, line break or NUL inside an address is never part of a link we meant to follow:
    // curl would refuse it anyway, and a browser would be handed something odd.
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    return true;
}

}  // namespace fw
