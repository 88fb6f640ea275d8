/*
 * Runs small XML documents through parsePromotionFeed and checks which entries survive for a given
 * device, category and track. The describe functions turn a result into one short string, so a
 * whole table of cases can be compared by text, with separate words for a document that could not
 * be parsed. Other tests look at what that string leaves out: the links of an image, the rounding
 * of delays through parseFeedDelay, the exact end of the input, and very deep or crowded
 * documents.
 */
#include "screens/PromotionFeed.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace fw {
namespace {

// The image ids of each list, in order: big lists as "[a,b]", then each mini ad as
// " <delay>{[lists]}". An image without an ID shows as "_".
std::string ids(const std::vector<FeedList>& lists) {
    std::string out;
    for (const FeedList& list : lists) {
        out += '[';
        // The comma goes in front of each image but the first, so a list without images still
        // shows as "[]" and can be told from no list at all.
        for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + (list[i].id.empty() ? "_" : list[i].id);
        out += ']';
    }
    return out;
}

std::string describe(const FeedMatches& matches) {
    std::string out = ids(matches.bigLists);
    for (const FeedMiniAd& mini : matches.miniAds)
        out += " " + std::to_string(mini.delaySeconds) + "{" + ids(mini.lists) + "}";
    return out;
}

std::string describe(std::string_view document, const FeedIdentity& identity = {}) {
    const auto matches = parsePromotionFeed(document, identity);
    // A feed without matches gives an empty string, so the failure needs words of its own to be
    // told apart from it.
    return matches ? describe(*matches) : "not well-formed";
}

// The name goes into the failure trace, because one test runs the whole table.
struct FeedCase {
    const char* name;
    FeedIdentity identity;
    std::string document;
    std::string expected;
};

// This one relies on the defaults of FeedIdentity. The cases below expect those to match TYPE
// 'android' and NAME 'car-bike', and to treat image 136 as the game's own.
const FeedIdentity ANDROID;
const FeedIdentity TRACK_ABC{"android", "car-bike", "abc"};
const FeedIdentity TRACK_MIXED_CASE{"android", "car-bike", "AbC"};
// The fields are device, category and track id. With the first two empty, an ad without TYPE and a
// cat without NAME are the ones that match, and those of android are left out.
const FeedIdentity NO_DEVICE_OR_CATEGORY{"", "", "136"};
const FeedIdentity NO_TRACK{"android", "car-bike", ""};

// Each case pairs entries that must be dropped with at least one that must stay, and the ids
// mostly name the reason, so a wrong result says which rule failed. In the mini ad case " 5{[m][]}
// 0{} 2{[n]}", the first ad keeps m, drops 136 and adds an empty list for its second matching cat.
// The ad without DELAY or cat becomes 0{}, and 2.5 is cut to 2. The ads with ACTIVE 'TRUE' or TYPE
// 'ios' leave no trace.
const FeedCase FILTER_CASES[] = {
    {"a matching entry keeps its images in order", ANDROID,
     "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='b'/><image ID='a'/></cat></ad>"
     "</ads></feed>",
     "[b,a]"},
    {"another device's entry is ignored", ANDROID,
     "<feed><ads><ad TYPE='ios' ACTIVE='true'><cat NAME='car-bike'><image ID='ios'/></cat></ad>"
     "<ad TYPE='Android' ACTIVE='true'><cat NAME='car-bike'><image ID='Android'/></cat></ad>"
     "<ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='android'/></cat></ad></ads></feed>",
     "[android]"},
    {"only ACTIVE exactly 'true' counts", ANDROID,
     "<feed><ads><ad TYPE='android' ACTIVE='True'><cat NAME='car-bike'><image ID='True'/></cat></ad>"
     "<ad TYPE='android' ACTIVE='TRUE'><cat NAME='car-bike'><image ID='TRUE'/></cat></ad>"
     "<ad TYPE='android' ACTIVE=''><cat NAME='car-bike'><image ID='empty'/></cat></ad>"
     "<ad TYPE='android' ACTIVE=' true'><cat NAME='car-bike'><image ID='spaced'/></cat></ad>"
     "<ad TYPE='android'><cat NAME='car-bike'><image ID='missing'/></cat></ad>"
     "<ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='true'/></cat></ad></ads></feed>",
     "[true]"},
    {"only the game's category counts", ANDROID,
     "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='Car-Bike'><image ID='Car-Bike'/></cat>"
     "<cat NAME='racing'><image ID='racing'/></cat><cat NAME='car-bike '><image ID='spaced'/></cat>"
     "<cat NAME='car-bike'><image ID='car-bike'/></cat></ad></ads></feed>",
     "[car-bike]"},
    {"the game's own image is skipped", ANDROID,
     "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'>"
     "<image ID='1'/><image ID='136'/><image ID='1360'/><image ID='13'/></cat></ad></ads></feed>",
     "[1,1360,13]"},
    {"the game's own image is skipped whatever its letter case, on both lists", TRACK_ABC,
     "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='AbC'/><image ID='abcd'/>"
     "<image ID='ABC'/></cat></ad></ads><miniads><ad TYPE='android' ACTIVE='true' DELAY='4'><cat NAME='car-bike'>"
     "<image ID='abc'/><image ID='aBc'/><image ID='ab'/></cat></ad></miniads></feed>",
     "[abcd] 4{[ab]}"},
    {"the track id's own letter case does not matter", TRACK_MIXED_CASE,
     "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='abc'/><image ID='x'/></cat></ad>"
     "</ads></feed>",
     "[x]"},
    {"every ads element counts, in document order", ANDROID,
     "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='first'/></cat></ad></ads>"
     "<miniads/><ads><ad TYPE='ios' ACTIVE='true'><cat NAME='car-bike'><image ID='ios'/></cat></ad>"
     "<ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='second'/></cat></ad></ads>"
     "<ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='third'/></cat></ad></ads></feed>",
     "[first][second][third]"},
    {"each matching ad and cat gives its own list, empty ones too", ANDROID,
     "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='a'/></cat>"
     "<cat NAME='other'><image ID='other'/></cat><cat NAME='car-bike'><image ID='b'/><image ID='c'/></cat></ad>"
     "<ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'/><cat NAME='car-bike'><image ID='136'/></cat>"
     "<cat NAME='car-bike'><image ID='d'/></cat></ad></ads></feed>",
     "[a][b,c][][][d]"},
    {"a missing TYPE, NAME or ID reads as empty", NO_DEVICE_OR_CATEGORY,
     "<feed><ads><ad ACTIVE='true'><cat><image/><image ID='k'/></cat></ad>"
     "<ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='android'/></cat></ad></ads></feed>",
     "[_,k]"},
    {"an image without ID is the game's own when the track id is empty", NO_TRACK,
     "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image/><image ID='k'/></cat></ad>"
     "</ads></feed>",
     "[k]"},
    {"mini ads carry their delay and one list per matching cat", ANDROID,
     "<feed><miniads><ad TYPE='android' ACTIVE='true' DELAY='5'><cat NAME='car-bike'><image ID='m'/><image ID='136'/>"
     "</cat><cat NAME='Car-Bike'><image ID='Car-Bike'/></cat><cat NAME='car-bike'/></ad>"
     "<ad TYPE='android' ACTIVE='TRUE' DELAY='8'><cat NAME='car-bike'><image ID='TRUE'/></cat></ad>"
     "<ad TYPE='ios' ACTIVE='true' DELAY='9'/><ad TYPE='android' ACTIVE='true'/></miniads>"
     "<miniads><ad TYPE='android' ACTIVE='true' DELAY='2.5'><cat NAME='car-bike'><image ID='n'/></cat></ad>"
     "</miniads></feed>",
     " 5{[m][]} 0{} 2{[n]}"},
    {"only the named elements in their places are read", ANDROID,
     "<any x='1'>text<ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='ad-at-root'/></cat></ad>"
     "<wrap><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='nested-ads'/></cat></ad></ads>"
     "</wrap>"
     "<ADS><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='ADS'/></cat></ad></ADS>"
     "<ads><cat NAME='car-bike'><image ID='cat-in-ads'/></cat><Ad TYPE='android' ACTIVE='true'/>"
     "<ad TYPE='android' ACTIVE='true' EXTRA='1'><!-- note --><image ID='image-in-ad'/>"
     "<cat NAME='car-bike'><group><image ID='grouped'/></group><IMAGE ID='IMAGE'/><image ID='kept'>"
     "<image ID='image-in-image'/></image></cat></ad></ads></any>",
     "[kept]"},
};

TEST(PromotionFeed, KeepsOnlyTheMatchingEntries) {
    for (const FeedCase& c : FILTER_CASES) {
        // The trace adds the case name to a failure, and the loop goes on to the remaining cases.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.document, c.identity), c.expected);
    }
}

TEST(PromotionFeed, ImagesKeepTheirTextDecodedAndTheirBytesUntouched) {
    const auto matches = parsePromotionFeed(
        "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'>"
        "<image ID='7' URL='http://cdn.example/p&#233;.png' LINK='http://store.example/?g=7&amp;src=fw'/>"
        "<image ID='8' URL='http://cdn.example/\xE9\xFF.png' LINK=''/><image ID='9'/></cat></ad></ads></feed>",
        {});
    ASSERT_TRUE(matches);
    // This has to be an ASSERT, because the lines below index the first list and its three images
    // directly.
    ASSERT_EQ(describe(*matches), "[7,8,9]");
    const FeedList& list = matches->bigLists[0];
    // The reference &#233; stands for U+00E9, which is the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(list[0].url, "http://cdn.example/p\xC3\xA9.png");
    // Only the XML escape is undone: &amp; becomes & and the rest of the link is left alone.
    EXPECT_EQ(list[0].link, "http://store.example/?g=7&src=fw");
    // E9 followed by FF is not valid UTF-8. The bytes must come through as they are, neither
    // rejected nor replaced.
    EXPECT_EQ(list[1].url, "http://cdn.example/\xE9\xFF.png");
    EXPECT_EQ(list[1].link, "");
    // Image 9 has no URL or LINK, and a missing attribute reads the same as an empty one.
    EXPECT_EQ(list[2].url, "");
    EXPECT_EQ(list[2].link, "");
}

TEST(PromotionFeed, DelayIsWholeSecondsClampedToInt) {
    // Fractions are cut towards zero, so -2.5 gives -2 and -0.9 gives 0. Blanks around the number
    // are accepted, but anything else left over makes the whole text 0, as in "5abc" or "5 5".
    // Values outside int stop at its ends, even when they are too big for a double: 0.0000001e400
    // is 1e393 and gives INT_MAX. 2147483646.9 is still in range and is only cut. The last entry
    // states its length of 2, because a plain literal would end at the zero byte and read as "5".
    const struct {
        std::string_view text;
        int seconds;
    } cases[] = {
        {"5", 5},
        {"5.9", 5},
        {" 7 ", 7},
        {"\t8\r\n", 8},
        {"+6", 6},
        {"-3", -3},
        {"-2.5", -2},
        {"-0.9", 0},
        {".5", 0},
        {"1e3", 1000},
        {"2.5E1", 25},
        {"abc", 0},
        {"5abc", 0},
        {"5 5", 0},
        {"+-5", 0},
        {"0x10", 0},
        {"", 0},
        {"   ", 0},
        {"nan", 0},
        {"-nan", 0},
        {"99999999999999", INT_MAX},
        {"-99999999999999", INT_MIN},
        {"2147483647.9", INT_MAX},
        {"-2147483648.9", INT_MIN},
        {"2147483646.9", 2147483646},
        {"inf", INT_MAX},
        {"-infinity", INT_MIN},
        {"1e400", INT_MAX},
        {"-1e400", INT_MIN},
        {"1e-400", 0},
        {"-1e-400", 0},
        {"0.0000001e400", INT_MAX},
        {std::string_view("5\0", 2), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parseFeedDelay(c.text), c.seconds);
    }
}

TEST(PromotionFeed, NotWellFormedIsNoFeed) {
    // The list covers input without a root element, tags left open or closed in the wrong order,
    // attribute values with a missing or no quote, and a stray "<" after a complete root. None of
    // these may yield a partial result.
    const std::string_view documents[] = {
        "",
        "   ",
        "not xml",
        "<?xml version='1.0'?><!-- only a prolog -->",
        "<feed>",
        "<feed><ads></feed>",
        "<feed></ads>",
        "<feed><ads><ad TYPE='android ACTIVE='true'/></ads></feed>",
        "<feed><ads><ad TYPE=android/></ads></feed>",
        "<feed/><",
    };
    for (std::string_view document : documents) {
        SCOPED_TRACE(std::string(document));
        EXPECT_EQ(parsePromotionFeed(document, {}), std::nullopt);
    }
}

TEST(PromotionFeed, AWellFormedFeedWithoutMatchesIsAnEmptyFeed) {
    // The last document has a complete entry for another device, so it is the filter and not the
    // parser that leaves the result empty.
    const std::string_view documents[] = {
        "<feed/>",
        "<?xml version='1.0' encoding='UTF-8'?>\n<feed>\n  <ads/>\n  <miniads></miniads>\n</feed>\n",
        "<feed><ads><ad TYPE='ios' ACTIVE='true'><cat NAME='car-bike'><image ID='1'/></cat></ad></ads></feed>",
    };
    for (std::string_view document : documents) {
        SCOPED_TRACE(std::string(document));
        const auto matches = parsePromotionFeed(document, {});
        // A result must exist before it is looked into: here an empty feed is a success, unlike
        // the nullopt of a broken document.
        ASSERT_TRUE(matches);
        EXPECT_TRUE(matches->bigLists.empty());
        EXPECT_TRUE(matches->miniAds.empty());
    }
}

TEST(PromotionFeed, ReadsExactlyTheBytesItIsGiven) {
    const std::string whole =
        "<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='a'/></cat></ad></ads></feed>";
    // The last 7 bytes are "</feed>". They are still in memory just behind the view, so a parser
    // that ran past the given length would wrongly find the document complete.
    EXPECT_EQ(describe(std::string_view(whole).substr(0, whole.size() - 7)), "not well-formed");
    // This is the opposite check: the bytes behind the view would break the document if they were
    // read.
    const std::string trailed = whole + "<unclosed";
    EXPECT_EQ(describe(std::string_view(trailed).substr(0, whole.size())), "[a]");
}

TEST(PromotionFeed, SurvivesHostileDocuments) {
    const std::string ad = "<ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='a'/></cat></ad>";
    // At this depth a parser that called itself once per level could run out of stack.
    constexpr int DEPTH = 100000;
    std::string deep;
    for (int i = 0; i < DEPTH; ++i) deep += "<n>";
    for (int i = 0; i < DEPTH; ++i) deep += "</n>";
    // After coming back up through all the levels, the parser must still know that ads is directly
    // under the root.
    EXPECT_EQ(describe("<feed>" + deep + "<ads>" + ad + "</ads></feed>"), "[a]");
    // Here the same nesting sits inside an image, which must be kept although its content is
    // ignored.
    EXPECT_EQ(describe("<feed><ads><ad TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='b'>" + deep +
                       "</image></cat></ad></ads></feed>"),
              "[b]");
    // An opening tag has 3 characters and a closing one 4, so half of the 700000 characters holds
    // all 100000 openings and only 12500 closings. The other 87500 elements are still open when
    // </feed> comes.
    EXPECT_EQ(describe("<feed>" + deep.substr(0, deep.size() / 2) + "</feed>"), "not well-formed");

    std::string crowded = "<feed><ads><ad";
    // The numbered names are all different, so none is a duplicate, which XML forbids. TYPE and
    // ACTIVE come after them and must still be found.
    for (int i = 0; i < DEPTH; ++i) crowded += " a" + std::to_string(i) + "='x'";
    crowded += " TYPE='android' ACTIVE='true'><cat NAME='car-bike'><image ID='c'/></cat></ad></ads></feed>";
    EXPECT_EQ(describe(crowded), "[c]");

    // Both ads are fine by themselves, so the zero byte between them is the one reason for
    // refusal. It is added as a counted string, since a literal would end there.
    const std::string withNul = "<feed><ads>" + ad + std::string(1, '\0') + ad + "</ads></feed>";
    EXPECT_EQ(describe(withNul), "not well-formed");
}

}  // namespace
}  // namespace fw
