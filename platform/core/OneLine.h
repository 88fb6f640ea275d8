#pragma once
// Messages for the player's terminal that carry outside text (a file name, a server's answer).

#include <string>

namespace fw {

/// The text with every control character shown as '?', so that it prints as one line.
inline std::string oneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

}  // namespace fw
