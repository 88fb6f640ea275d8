/*
 * Checks a player's name and yields the form to show plus a case-folded key. The order matters:
 * bytes are validated before ICU converts them, and normalising and trimming come before counting,
 * so the limit applies to the final text. The first failed check sets the reason and ends the
 * work.
 */
#include "server/PlayerNames.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdio>

namespace fw::server {

namespace {

/// A character the game's font draws: the blocks it has, less what shows nothing.
bool drawable(UChar32 c) {
    const bool inBlocks = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x24F) || (c >= 0x370 && c <= 0x4FF);
    if (!inBlocks || c == 0xA0 || c == 0xAD || c == 0x34F) return false;
    const auto type = static_cast<UCharCategory>(u_charType(c));
    return type != U_UNASSIGNED && type != U_CONTROL_CHAR && type != U_FORMAT_CHAR;
}

std::string codePoint(UChar32 c) {
    char text[16];
    // Pads to at least four digits: 7 gives "U+0007", 0x1F600 gives "U+1F600".
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

bool validUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // Advances i past one sequence and sets c negative when it is ill-formed.
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

NameCheck checkPlayerName(std::string_view utf8) {
    NameCheck out;
    // Counts raw bytes before trimming, so surrounding spaces count too. It bounds the work below
    // and keeps the length well within the int32 casts.
    if (utf8.size() > 1024) {
        out.reason = "a name is at most 16 characters";
        return out;
    }
    if (!validUtf8(utf8)) {
        out.reason = "the name is not UTF-8";
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        out.reason = "names cannot be checked on this server";
        return out;
    }
    const icu::UnicodeString given = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Composes accents: "e" followed by U+0301 becomes the single U+00E9. Left apart, it would
    // count as two characters and drawable would reject the U+0301.
    icu::UnicodeString name = nfc->normalize(given, status);
    if (U_FAILURE(status)) {
        out.reason = "the name cannot be normalised";
        return out;
    }
    // Trimmed of white space in Unicode's sense, which is more than UnicodeString::trim knows.
    std::int32_t start = 0, end = name.length();
    while (start < end && u_isUWhiteSpace(name.char32At(start))) start = name.moveIndex32(start, 1);
    while (end > start && u_isUWhiteSpace(name.char32At(name.moveIndex32(end, -1)))) end = name.moveIndex32(end, -1);
    name = icu::UnicodeString(name, start, end - start);
    const std::int32_t characters = name.countChar32();
    // A name of nothing but white space also ends here.
    if (characters == 0) {
        out.reason = "the name is empty";
        return out;
    }
    if (characters > MAX_NAME_CHARACTERS) {
        out.reason = "the name has " + std::to_string(characters) + " characters; a name is at most 16";
        return out;
    }
    // Steps by code point, as a character outside the 16-bit range takes two units.
    for (std::int32_t i = 0; i < name.length(); i = name.moveIndex32(i, 1)) {
        const UChar32 c = name.char32At(i);
        if (!drawable(c)) {
            out.reason = "the name holds " + codePoint(c) + ", a character the game does not draw";
            return out;
        }
    }
    // Folded from the checked name, so "Anna" and "ANNA" share the key "anna" while each keeps its
    // own spelling. Folding can lengthen text ("ß" becomes "ss"), so a key may exceed 16
    // characters.
    icu::UnicodeString key(name);
    key.foldCase(U_FOLD_CASE_DEFAULT);
    CheckedName checked;
    name.toUTF8String(checked.name);
    key.toUTF8String(checked.key);
    out.name = std::move(checked);
    return out;
}

}  // namespace fw::server
