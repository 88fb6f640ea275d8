// The desktop client's bounds on pictures: a decompression bomb costs little, and the budget
// refuses pictures in the order they were asked for, whatever order they arrive and decode in.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/net/curl/CurlHttpClient.h"
#include "tests/net/NetServer.h"
#include "tests/net/TestPng.h"

namespace fw {
namespace {

struct Heard {
    int calls = 0;
    PictureOutcome outcome;
};

/// Fetches every path as a picture at once with `client`, and what each handler heard.
std::vector<Heard> fetchAll(CurlHttpClient& client, const std::vector<std::string>& paths) {
    std::vector<Heard> heard(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        client.fetchPicture(testing::netServer().server->url(paths[i]), [&heard, i](const PictureOutcome& o) {
            ++heard[i].calls;
            heard[i].outcome = o;
        });
    EXPECT_TRUE(client.settle(60));
    client.deliver();
    return heard;
}

TEST(CurlPictureLimits, SixBombsInAFeedAreRefusedAndThePicturesBesideThemDecode) {
    // 64x64 declared, 7 GiB of image data in about 7 MB: just under the download limit.
    const std::string bomb = testing::pngBomb(7 * 1024);
    const NetSettings settings;
    ASSERT_LT(bomb.size(), settings.picture.maxBytes);
    std::ofstream(testing::netServer().root / "bomb.png", std::ios::binary) << bomb;
    std::vector<std::string> paths;
    for (int i = 1; i <= 6; ++i) paths.push_back("/bomb.png?" + std::to_string(i));
    paths.insert(paths.begin() + 3, "/png/300x200");
    paths.push_back("/png/5x4");

    CurlHttpClient client(settings);
    const std::vector<Heard> heard = fetchAll(client, paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const PictureOutcome& o = heard[i].outcome;
        EXPECT_EQ(heard[i].calls, 1);
        EXPECT_TRUE(o.ok) << o.error;
        const bool isBomb = paths[i].starts_with("/bomb");
        EXPECT_EQ(o.decoded.content, isBomb ? PictureContent::CannotDecode : PictureContent::Raster);
        if (!isBomb) {
            ASSERT_TRUE(o.decoded.picture);
            EXPECT_EQ(o.decoded.picture->rgba[0], 30);  // the server's blue
            EXPECT_EQ(o.decoded.picture->rgba[2], 255);
        }
    }
}

TEST(CurlPictureLimits, TheBudgetRefusesTheFirstInRequestOrderHoweverTheyArrive) {
    // 300x200 and 2048x1024 fit, a second 300x200 passes the budget, 5x4 fits in what is left.
    const std::size_t budget = 300 * 200 * 4 + 2048 * 1024 * 4 + 5 * 4 * 4 + 100;
    const std::vector<std::string> pictures = {"/png/300x200", "/png/2048x1024", "/png/300x200", "/png/5x4"};
    const std::vector<PictureContent> expected = {PictureContent::Raster, PictureContent::Raster,
                                                  PictureContent::CannotDecode, PictureContent::Raster};
    struct Case {
        const char* name;
        std::vector<int> delaysMs;
    } cases[] = {
        {"in the order asked", {0, 150, 300, 450}},
        {"last first", {450, 300, 150, 0}},
        {"the large one last", {0, 450, 150, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < pictures.size(); ++i)
            paths.push_back(c.delaysMs[i] ? "/slow/" + std::to_string(c.delaysMs[i]) + pictures[i] : pictures[i]);
        NetSettings settings;
        settings.pictureBudgetBytes = budget;
        CurlHttpClient client(settings);
        const std::vector<Heard> heard = fetchAll(client, paths);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i]);
            EXPECT_EQ(heard[i].calls, 1);
            EXPECT_TRUE(heard[i].outcome.ok);
            EXPECT_EQ(heard[i].outcome.decoded.content, expected[i]);
        }
    }
}

TEST(CurlPictureLimits, APictureCountsInTheBudgetWhileTheGameHoldsIt) {
    NetSettings settings;
    settings.pictureBudgetBytes = 300 * 200 * 4;
    CurlHttpClient client(settings);
    std::vector<Heard> first = fetchAll(client, {"/png/300x200"});
    ASSERT_EQ(first[0].outcome.decoded.content, PictureContent::Raster);
    EXPECT_EQ(fetchAll(client, {"/png/300x200"})[0].outcome.decoded.content, PictureContent::CannotDecode)
        << "the first one is still held";
    first.clear();
    EXPECT_EQ(fetchAll(client, {"/png/300x200"})[0].outcome.decoded.content, PictureContent::Raster);
}

}  // namespace
}  // namespace fw
