#pragma once
// A player's name as docs/api.md rules it: NFC, trimmed, 1 to 16 characters the game's font
// draws, unique by its case-folded form.

#include <optional>
#include <string>
#include <string_view>

namespace fw::server {

inline constexpr int MAX_NAME_CHARACTERS = 16;

struct CheckedName {
    std::string name;  ///< as kept and shown: NFC, trimmed (UTF-8)
    std::string key;   ///< full case folding of `name`: what uniqueness is kept on
};

struct NameCheck {
    std::optional<CheckedName> name;
    /// Why it was refused, one line; "" when it was taken.
    std::string reason;
};

/// Checks a name given as UTF-8.
NameCheck checkPlayerName(std::string_view utf8);

}  // namespace fw::server
