// libFuzzer entry point for the promotion feed: the whole input is the downloaded document, and
// its first bytes double as a DELAY attribute. Besides crashes and sanitizer reports, it stops on
// a result that breaks the feed's promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "screens/PromotionFeed.h"

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isOwnImage(const std::string& id, const std::string& trackId) {
    if (id.size() != trackId.size()) return false;
    for (size_t i = 0; i < id.size(); ++i)
        if (lower(id[i]) != lower(trackId[i])) return false;
    return true;
}

void checkLists(const std::vector<fw::FeedList>& lists, const fw::FeedIdentity& identity) {
    for (const fw::FeedList& list : lists)
        for (const fw::FeedImage& image : list)
            if (isOwnImage(image.id, identity.trackId)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fw::FeedIdentity identity;
    if (const auto matches = fw::parsePromotionFeed(input, identity)) {
        checkLists(matches->bigLists, identity);
        for (const fw::FeedMiniAd& mini : matches->miniAds) checkLists(mini.lists, identity);
    }

    // Surrounding whitespace never changes a delay.
    const std::string_view slice = input.substr(0, 48);
    if (fw::parseFeedDelay(slice) != fw::parseFeedDelay(" \t" + std::string(slice) + "\n")) std::abort();
    return 0;
}
