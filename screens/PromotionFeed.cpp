/*
 * Turns the bytes of a promotion feed into lists of images for one device and category. The parsed
 * tree lives only for the call: live ads are visited in document order and their matching
 * categories become lists. Big panels are flattened into one run of lists, while mini ads stay
 * grouped with their delay. Delay text goes through from_chars, and a range error there is sorted
 * into overflow or underflow by the sign of a decimal magnitude.
 */
#include "screens/PromotionFeed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include <pugixml.hpp>

namespace fw {
namespace {

static_assert(sizeof(int) == sizeof(std::int32_t), "DELAY is clamped to the range of int32");

constexpr std::string_view WHITESPACE = " \t\n\r\f\v";

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::string_view attributeText(const pugi::xml_node& node, const char* attribute) {
    return node.attribute(attribute).value();  // a missing attribute gives ""
}

// The power of ten just above the number's leading digit ("123" → 3, "0.05" → -1, "1e5" → 6), for
// a number that from_chars accepted. Only its sign is used, so huge exponents saturate.
long long decimalMagnitude(std::string_view number) {
    size_t i = 0;
    auto isDigit = [&] { return i < number.size() && number[i] >= '0' && number[i] <= '9'; };
    if (i < number.size() && number[i] == '-') ++i;
    long long magnitude = 0;
    bool significant = false;
    for (; isDigit(); ++i) {
        // Leading zeros are not counted, so "007" gives 1, and an all-zero whole part leaves the
        // magnitude at 0 for the fraction to lower.
        significant = significant || number[i] != '0';
        if (significant) ++magnitude;
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; isDigit(); ++i) {
            if (significant) continue;
            if (number[i] == '0') --magnitude;
            else significant = true;
        }
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        constexpr long long CAP = 1'000'000'000'000LL;
        long long exponent = 0;
        // Capping after every digit keeps the next multiplication within long long, however many
        // digits the exponent has.
        for (; isDigit(); ++i) exponent = std::min(CAP, exponent * 10 + (number[i] - '0'));
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

int clampToInt(double value) {
    // from_chars also accepts the words "nan" and "inf": the first becomes 0 here, the second
    // falls to the limits below.
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    // Converting a double outside int's range is undefined behaviour, so both limits are tested
    // before the cast.
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool isLiveOn(const pugi::xml_node& ad, const FeedIdentity& identity) {
    return attributeText(ad, "TYPE") == identity.device && attributeText(ad, "ACTIVE") == "true";
}

std::vector<FeedList> listsOf(const pugi::xml_node& ad, const FeedIdentity& identity) {
    std::vector<FeedList> lists;
    for (const pugi::xml_node& cat : ad.children("cat")) {
        if (attributeText(cat, "NAME") != identity.category) continue;
        // The list is added before its images are looked at, so a matching category whose images
        // are all skipped still gives an empty one.
        FeedList& list = lists.emplace_back();
        for (const pugi::xml_node& image : cat.children("image")) {
            std::string_view id = attributeText(image, "ID");
            // The feed is shared by all the maker's games; this one does not promote itself.
            if (equalIgnoringAsciiCase(id, identity.trackId)) continue;
            // The views point into the parsed tree, so the strings are copied to outlive it.
            list.push_back({std::string(id), std::string(attributeText(image, "URL")),
                            std::string(attributeText(image, "LINK"))});
        }
    }
    return lists;
}

template <typename Visit>
void forEachMatchingAd(const pugi::xml_node& root, const char* group, const FeedIdentity& identity, Visit visit) {
    for (const pugi::xml_node& ads : root.children(group))
        for (const pugi::xml_node& ad : ads.children("ad"))
            if (isLiveOn(ad, identity)) visit(ad);
}

}  // namespace

std::optional<FeedMatches> parsePromotionFeed(std::string_view document, const FeedIdentity& identity) {
    pugi::xml_document xml;
    // load_buffer is given the size, so the downloaded bytes need no terminator and nothing past
    // them is read.
    if (!xml.load_buffer(document.data(), document.size(), pugi::parse_default)) return std::nullopt;

    FeedMatches matches;
    const pugi::xml_node root = xml.document_element();
    forEachMatchingAd(root, "ads", identity, [&](const pugi::xml_node& ad) {
        for (FeedList& list : listsOf(ad, identity)) matches.bigLists.push_back(std::move(list));
    });
    // A mini ad is kept even when none of its categories match, with no lists.
    forEachMatchingAd(root, "miniads", identity, [&](const pugi::xml_node& ad) {
        matches.miniAds.push_back({parseFeedDelay(attributeText(ad, "DELAY")), listsOf(ad, identity)});
    });
    return matches;
}

int parseFeedDelay(std::string_view text) {
    const size_t first = text.find_first_not_of(WHITESPACE);
    if (first == std::string_view::npos) return 0;
    // For " 12 " the first non-blank is at 1 and the last at 2, giving length 2 and the text "12".
    std::string_view number = text.substr(first, text.find_last_not_of(WHITESPACE) - first + 1);
    // from_chars refuses a leading plus, which people writing a feed by hand do use.
    if (number.size() > 1 && number[0] == '+' && number[1] != '-' && number[1] != '+') number.remove_prefix(1);

    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text must be a number: "12s" stops at the s and gives 0. An out-of-range number is
    // still consumed to its end, so it passes on to the next test.
    if (end != number.data() + number.size()) return 0;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here: the text either overflowed double or underflowed it.
        if (decimalMagnitude(number) <= 0) return 0;
        // "1e999" has magnitude 1000 and gives the largest int, "-1e999" the smallest; "1e-999"
        // has magnitude -998 and already gave 0.
        return number[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    if (error != std::errc()) return 0;
    return clampToInt(value);
}

}  // namespace fw
