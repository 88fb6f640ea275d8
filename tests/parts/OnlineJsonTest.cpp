// The records client's small readers and writers: the JSON of the server's answers, the queue's
// bytes, the places' ordinals and lines.

#include <gtest/gtest.h>

#include <random>

#include "code/OnlineJson.h"
#include "code/OnlineOutbox.h"

namespace fw {
namespace {

// Tests the text formats of the records client: the JSON reader for the server's answers, the
// encoding of the outbox, and the wording of places. The readers are given good input once and
// then cut, garbled or malformed input, which they must refuse with an empty result. This sample
// answer serves both as the good case and as the text that gets damaged.
const std::string BOARD = R"({"level": 3, "physics": 1, "riders": 112,
 "top": [{"rank": 1, "name": "Ana \u00e9\ud83d\ude00", "timeMs": 9533, "ticks": 286, "ride": 77}],
 "around": [], "you": null, "ratio": -1.5e2, "ok": true, "no": false})";

TEST(OnlineJson, ReadsTheServersAnswers) {
    auto json = JsonValue::parse(BOARD);
    ASSERT_TRUE(json);
    EXPECT_EQ(json->integer("riders"), 112);
    EXPECT_TRUE(json->get("you")->isNull());
    const auto* top = json->array("top");
    ASSERT_TRUE(top && top->size() == 1);
    EXPECT_EQ((*top)[0].string("name"), "Ana \xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ((*top)[0].integer("ride"), 77);
    // -1.5e2 has a fraction in its spelling but not in its value, so it reads as an integer.
    EXPECT_EQ(json->integer("ratio"), -150);
    EXPECT_EQ(json->integer("ok"), std::nullopt) << "a bool is no number";
    EXPECT_EQ(json->string("riders"), std::nullopt) << "a number is no string";
    EXPECT_EQ(json->integer("missing"), std::nullopt);
}

TEST(OnlineJson, RefusesWhatIsNotExactlyOneValue) {
    const std::string bad[] = {
        "", " ", "{", "}", "{\"a\":}", "{\"a\" 1}", "{\"a\":1,}", "[1,]", "[1 2]", "{a:1}", "'a'", "\"a",
        "\"\\x\"", "\"\\u12\"", "\"\\ud83d\"", "\"\\ude00\"", "\"tab\there\"", "01", "1.", ".5", "-", "1e", "+1",
        "0x10", "NaN", "Infinity", "1e999", "tru", "nul", "{} {}", "[]]", "{\"a\":1}x", std::string("\"a\0b\"", 5),
        std::string(40, '[') + std::string(40, ']'),
    };
    // Among these, half a surrogate pair, a raw tab or zero byte in a string, and 40 nested arrays
    // must all fail.
    for (const std::string& text : bad) EXPECT_FALSE(JsonValue::parse(text)) << text;
    EXPECT_TRUE(JsonValue::parse(std::string(30, '[') + std::string(30, ']'))) << "nesting within the limit";
    // 2^53 + 1 has no exact double, so it is refused rather than rounded to a neighbour.
    EXPECT_EQ(JsonValue::parse("{\"a\": 9007199254740993}")->integer("a"), std::nullopt) << "past 2^53";
    EXPECT_EQ(JsonValue::parse("{\"a\": 2.5}")->integer("a"), std::nullopt);
}

TEST(OnlineJson, AnyCutOrGarbledAnswerIsRefusedWithoutHarm) {
    for (std::size_t cut = 0; cut < BOARD.size(); ++cut) {
        // Every proper prefix ends inside the outer object.
        EXPECT_FALSE(JsonValue::parse(BOARD.substr(0, cut))) << cut;
    }
    // The fixed seed garbles the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text = BOARD;
        // Overwrites up to three bytes. The result is not checked, since some changes still leave
        // valid JSON.
        for (int k = 0; k < 3; ++k) text[random() % text.size()] = static_cast<char>(random() % 256);
        (void)JsonValue::parse(text);  // must neither crash nor hang (under ASan in the fuzz build too)
    }
}

TEST(OnlineOutbox, RoundTripsAndRefusesDamage) {
    // The first ride holds a zero byte and newlines, so it needs its length of 9 given here and
    // must be read back by length, not by line. The others are empty and very long.
    const Outbox rides{{1, std::string("FWR\0\n7 3\n", 9)}, {12, ""}, {20, std::string(70000, 'r')}};
    const std::string bytes = encodeOutbox(rides);
    EXPECT_EQ(decodeOutbox(bytes), rides);
    EXPECT_EQ(decodeOutbox("FWOUTBOX 1\nEND\n"), Outbox{});
    for (std::size_t cut = 0; cut < 40; ++cut) EXPECT_FALSE(decodeOutbox(bytes.substr(0, cut))) << cut;
    // Only cuts near both ends are tried; between them lies the long run of one letter.
    for (std::size_t cut = bytes.size() - 80; cut < bytes.size(); ++cut) EXPECT_FALSE(decodeOutbox(bytes.substr(0, cut))) << cut;
    // Covers a wrong version, lengths that do not fit the bytes, a level listed twice, bad
    // numbers, and entries after the end mark.
    const std::string bad[] = {"FWOUTBOX 2\nEND\n", "FWOUTBOX 1\n1 1\nab\nEND\n", "FWOUTBOX 1\n1 1\na\n1 1\nb\nEND\n",
                               "FWOUTBOX 1\n-1 1\na\nEND\n", "FWOUTBOX 1\nx 1\na\nEND\n",
                               "FWOUTBOX 1\n1 99999999999999\na\nEND\n", "FWOUTBOX 1\n1 1\naEND\n",
                               "FWOUTBOX 1\n1 1\nEND\n", "FWOUTBOX 1\nEND\n1 1\na\nEND\n", "FWOUTBOX 1\nND\n"};
    for (const std::string& b : bad) EXPECT_FALSE(decodeOutbox(b)) << b;
}

TEST(OnlineLines, OrdinalsAndPlacesReadAsEnglish) {
    // 11, 12 and 13 take "th" at the end of larger numbers too, as in 111th and 1013th, while 101
    // goes back to "st".
    const std::pair<long long, const char*> ordinals[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"},   {13, "13th"},
        {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111th"}, {112, "112th"}, {1013, "1013th"},
    };
    for (auto [n, text] : ordinals) EXPECT_EQ(ordinal(n), text);
    EXPECT_EQ(worldLine(9876, 7, 112), "World 00:09.87 \u00B7 you 7th of 112");
    // With place and riders at 0 the part about the player is left out.
    EXPECT_EQ(worldLine(61234, 0, 0), "World 01:01.23");
}

}  // namespace
}  // namespace fw
