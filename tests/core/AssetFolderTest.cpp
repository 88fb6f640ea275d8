/*
 * Checks how the assets folder is chosen from a binary's path and an optional environment value.
 * It builds a small install tree under the temporary folder and compares findAssetsFolderFor with
 * a table of expected results. The installed binaries named in the table are not created, so for
 * them the choice has to follow from the path and from the folders that exist.
 */
#include "platform/AssetFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fw {
namespace {

namespace fs = std::filesystem;

TEST(AssetFolder, AnInstalledBinaryFindsItsOwnAssetsAndABuildBinaryTheCheckouts) {
    const fs::path root = fs::temp_directory_path() / "fw-asset-folder";
    fs::remove_all(root);
    const fs::path prefix = root / "opt" / "fw";
    fs::create_directories(prefix / "share/frostwheel/assets/catalog");
    // Only bin exists under this prefix, so the last case has to derive share/frostwheel/assets
    // without finding it.
    fs::create_directories(root / "empty/bin");
    const fs::path installedAssets = prefix / "share/frostwheel/assets";
    struct Case {
        const char* what;
        fs::path binary;
        const char* environment;
        fs::path expected;
    } cases[] = {
        {"the runner in bin", prefix / "bin/frostwheel-sim", nullptr, installedAssets},
        {"the game in libexec", prefix / "libexec/frostwheel/frostwheel", nullptr, installedAssets},
        {"the environment first", prefix / "bin/frostwheel-sim", "/elsewhere/assets", "/elsewhere/assets"},
        {"an empty environment is none", prefix / "bin/frostwheel-sim", "", installedAssets},
        {"the build tree: the checkout", fs::path(FROSTWHEEL_BUILD_DIR) / "frostwheel-sim", nullptr,
         FROSTWHEEL_ASSETS_DIR},
        // An install without its assets names where they should be; it never reads the checkout.
        {"an install that lost its assets", root / "empty/bin/frostwheel-sim", nullptr,
         root / "empty/share/frostwheel/assets"},
    };
    for (const Case& c : cases) EXPECT_EQ(findAssetsFolderFor(c.binary, c.environment), c.expected) << c.what;
    fs::remove_all(root);
}

}  // namespace
}  // namespace fw
