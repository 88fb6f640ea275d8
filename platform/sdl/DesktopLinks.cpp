#include "platform/sdl/DesktopLinks.h"

#include <algorithm>
#include <cctype>

namespace fw {

namespace {
bool isControl(char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool startsWithLetters(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && sameLetters(s.substr(0, prefix.size()), prefix);
}

std::string playStoreAddress(std::string_view rest) {
    // rest is what follows "market://": "details?id=...", "search?q=...", or anything else.
    if (startsWithLetters(rest, "details?"))
        return "https://play.google.com/store/apps/details?" + std::string(rest.substr(8));
    if (startsWithLetters(rest, "search?"))
        return "https://play.google.com/store/search?" + std::string(rest.substr(7)) + "&c=apps";
    return "https://play.google.com/store";
}
}  // namespace

std::string desktopAddressFor(std::string_view url) {
    // xdg-open gets the address as one argument, but a newline or escape has no business in a
    // link and could still mislead whatever handles it.
    if (std::any_of(url.begin(), url.end(), isControl)) return "";
    auto colon = url.find(':');
    if (colon == std::string_view::npos) return "";
    std::string_view scheme = url.substr(0, colon), rest = url.substr(colon + 1);
    bool hasAuthority = rest.starts_with("//");
    if (hasAuthority) rest.remove_prefix(2);
    if (sameLetters(scheme, "http") || sameLetters(scheme, "https"))
        return hasAuthority && !rest.empty() ? std::string(url) : "";
    if (sameLetters(scheme, "market")) return hasAuthority ? playStoreAddress(rest) : "https://play.google.com/store";
    if (sameLetters(scheme, "itms-apps"))
        return rest.empty() ? "https://apps.apple.com" : "https://" + std::string(rest);
    return "";
}

}  // namespace fw
