#pragma once
// Messages for the player's terminal that carry outside text (a file name, a server's answer).

#include <cstddef>
#include <string>

namespace fw {

/// The text with every control character shown as '?', so that it prints as one line.
inline std::string oneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

/// The text as a message quotes it: whole up to `most` bytes, else its start (never ending inside
/// a UTF-8 character) and how long it was, so that a line of a megabyte is still read at a glance.
inline std::string shortened(const std::string& text, std::size_t most = 60) {
    if (text.size() <= most) return text;
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace fw
