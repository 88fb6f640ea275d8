/*
 * Feeds sample names to checkPlayerName and pins down both of its outcomes: a name as kept
 * together with its case-folded key, or no name and a reason. One table runs through taken and
 * refused input, from trimming and composing to malformed UTF-8. The remaining tests look closer
 * at spellings that must share a key and at what a refusal's text says. No state passes between
 * calls.
 */
#include "server/PlayerNames.h"

#include <gtest/gtest.h>

namespace fw::server {
namespace {

struct NameCase {
    const char* what;
    std::string given;
    bool taken;
    std::string kept;  ///< the name as kept, when taken
    std::string key;   ///< its case-folded key, when taken
};

TEST(PlayerNames, KeepsDrawableNamesAndRefusesTheRest) {
    // Length is counted in characters, not bytes: sixteen Ж take 32 bytes and still pass, while
    // seventeen ASCII letters are refused. Some literals are split after an escape because \x
    // takes in every hex digit that follows, so "\x8F" directly before "Bo" would swallow the B.
    const NameCase cases[] = {
        {"plain", "Ana", true, "Ana", "ana"},
        {"trimmed", "  Ana B \n", true, "Ana B", "ana b"},
        {"upper case folds", "ANA", true, "ANA", "ana"},
        {"full case folding", "Straße", true, "Straße", "strasse"},
        {"Greek folds", "ΣΟΦΊΑ", true, "ΣΟΦΊΑ", "σοφία"},
        {"Cyrillic", "Жора", true, "Жора", "жора"},
        {"quotes", "O'Neil \"Bo\"", true, "O'Neil \"Bo\"", "o'neil \"bo\""},
        {"SQL", "';DROP TABLE x--", true, "';DROP TABLE x--", "';drop table x--"},
        {"markup", "<b>Bo</b>&amp;", true, "<b>Bo</b>&amp;", "<b>bo</b>&amp;"},
        {"combining sequence composes", "Jose\xCC\x81", true, "Jos\xC3\xA9", "jos\xC3\xA9"},
        {"16 characters", "abcdefghijklmnop", true, "abcdefghijklmnop", "abcdefghijklmnop"},
        {"16 two-byte characters", "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", true, "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", "жжжжжжжжжжжжжжжж"},
        {"no-break space at an end is trimmed", "Bo\xC2\xA0", true, "Bo", "bo"},
        {"17 characters", "abcdefghijklmnopq", false, "", ""},
        {"a long SQL injection", "Robert'); DROP TABLE players;--", false, "", ""},
        {"empty", "", false, "", ""},
        {"only spaces", "   \t ", false, "", ""},
        {"a control character", "Bo\x01", false, "", ""},
        {"a tab inside", "Bo\tX", false, "", ""},
        {"DEL", "Bo\x7F", false, "", ""},
        {"a right-to-left mark", "\xE2\x80\x8F" "Bo", false, "", ""},
        {"a right-to-left override", "Bo\xE2\x80\xAE" "X", false, "", ""},
        {"a zero-width space", "B\xE2\x80\x8Bo", false, "", ""},
        {"a zero-width joiner", "B\xE2\x80\x8Do", false, "", ""},
        {"a byte order mark", "\xEF\xBB\xBF" "Bo", false, "", ""},
        {"a soft hyphen", "B\xC2\xADo", false, "", ""},
        {"a no-break space inside", "B\xC2\xA0o", false, "", ""},
        {"a combining mark that composes with nothing", "x\xCC\x81", false, "", ""},
        {"an unassigned Greek code point", "B\xCD\xB8", false, "", ""},
        {"outside the font's blocks", "Bo\xF0\x9F\x98\x80", false, "", ""},
        {"not UTF-8", "Bo\xFF", false, "", ""},
        {"an overlong encoding", "B\xC0\xAF", false, "", ""},
    };
    for (const NameCase& c : cases) {
        const NameCheck check = checkPlayerName(c.given);
        // This must be an ASSERT: the branch below dereferences the optional, so a row wrongly
        // refused has to end the test here.
        ASSERT_EQ(check.name.has_value(), c.taken) << c.what << ": " << check.reason;
        if (c.taken) {
            EXPECT_EQ(check.name->name, c.kept) << c.what;
            EXPECT_EQ(check.name->key, c.key) << c.what;
        } else {
            EXPECT_FALSE(check.reason.empty()) << c.what;
        }
    }
}

TEST(PlayerNames, CaseVariantsShareOneKey) {
    const char* variants[] = {"ana", "ANA", "Ana", "aNa", " Ana "};
    for (const char* v : variants) EXPECT_EQ(checkPlayerName(v).name->key, "ana") << v;
    // Full folding can lengthen a name: ß becomes ss, so six letters give the seven-letter key
    // "strasse". Plain lowercasing would leave these two apart.
    EXPECT_EQ(checkPlayerName("STRASSE").name->key, checkPlayerName("straße").name->key);
    // Composed and decomposed spellings are one name.
    EXPECT_EQ(checkPlayerName("Jos\xC3\xA9").name->key, checkPlayerName("JOSE\xCC\x81").name->key);
}

TEST(PlayerNames, RefusalNamesTheCharacter) {
    // The bytes E2 80 8B decode to U+200B, the form in which the reason must name the character.
    EXPECT_NE(checkPlayerName("B\xE2\x80\x8Bo").reason.find("U+200B"), std::string::npos);
    // For a name that is too long the reason gives its actual length, here the 17 letters a to q.
    EXPECT_NE(checkPlayerName("abcdefghijklmnopq").reason.find("17"), std::string::npos);
}

}  // namespace
}  // namespace fw::server
