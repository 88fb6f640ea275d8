#pragma once
// The promotion feed: a small XML document naming the maker's other games to show, as big-panel
// campaigns (`ads`) and rotating mini panels (`miniads`). Only the matching entries are kept, in
// the order the game shows them; everything else in the document is ignored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

/// Who is asking: the entries for another device or category, and the game's own panel, are left out.
struct FeedIdentity {
    std::string device = "android";
    std::string category = "car-bike";
    std::string trackId = "136";
};

struct FeedImage {
    std::string id, url, link;
};
using FeedList = std::vector<FeedImage>;

struct FeedMiniAd {
    int delaySeconds = 0;
    std::vector<FeedList> lists;
};

/// One list per matching `cat` of a matching `ad`, in document order; a list may be empty.
struct FeedMatches {
    std::vector<FeedList> bigLists;
    std::vector<FeedMiniAd> miniAds;
};

/// The matching entries of `document`: an `ad` matches when TYPE equals the device and ACTIVE is
/// "true", a `cat` when NAME equals the category; an `image` whose ID equals the track id apart
/// from ASCII letter case is left out. A missing attribute reads as "".
/// std::nullopt when the document is not well-formed XML.
std::optional<FeedMatches> parsePromotionFeed(std::string_view document, const FeedIdentity& identity);

/// A DELAY attribute as whole seconds (0 when missing or not a number), clamped to int.
/// Surrounding whitespace is allowed; a fraction is cut off toward zero ("-2.5" is -2).
int parseFeedDelay(std::string_view text);

}  // namespace fw
