// The software renderer behind the runner's `shot`, on its own: no window, no video driver.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/display/Stage.h"
#include "platform/sdl/Screenshot.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

fs::path freshDir() {
    auto dir = fs::temp_directory_path() / "fw-render-unreadable-picture";
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(DamagedAssets, AnUnreadablePictureDrawsAsNothing) {
    fs::path dir = freshDir();
    fs::create_directories(dir / "art");
    std::ofstream(dir / "art/empty.svg").close();
    Stage stage;
    stage.root().addChild(Clip::createArt("art/empty.svg", {0, 0, 700, 525}));
    EXPECT_EQ(writeScreenshot(stage, dir, 64, 48, dir / "shot.png"), "");
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
}

}  // namespace
}  // namespace fw
