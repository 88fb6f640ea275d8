// The runner's HTTP client is a module of its own: a run offline never maps libcurl, a run with a
// feed loads the module from beside the runner or from the installed layout's libexec folder, and
// a runner that cannot load it says so and starts nothing.

#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/curl/module/CurlModule.h"
#include "tests/game/PromotionServer.h"
#include "tests/game/SimFixture.h"
#include "tests/game/SimProcess.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using testing::runSim;
using testing::runSimAt;
using testing::SimRun;

/// To the title, then the feed's answers in.
const char* const FEED_SCRIPT = "tick 220\nsettle\ntick 1\nsettle\ntick 1\ndump\n";

/// What the dynamic loader says it loaded during a run that wrote its log as `<log>.<pid>`.
std::string loaderLog(const fs::path& dir, const std::string& log) {
    std::string text;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().filename().string().rfind(log + ".", 0) == 0) text += testing::readAll(f.path());
    return text;
}

/// A shared library of this test program that is not the module: the XML library's.
fs::path someOtherLibrary() {
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            if (std::strstr(info->dlpi_name, "libpugixml.so")) *static_cast<std::string*>(out) = info->dlpi_name;
            return 0;
        },
        &found);
    return found;
}

TEST(CurlModule, TheRunnerMapsCurlOnlyForAFeed) {
    const fs::path module = fs::path(FROSTWHEEL_SIM_PATH).parent_path() / CURL_MODULE_FILE;
    struct Case {
        const char* what;
        std::vector<std::string> feed;
        bool loaded;
    } cases[] = {
        {"offline", {}, false},
        {"with a feed", {"--feed", testing::promotionServer().house()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testing::freshDataDir();
        std::ofstream(dir / "script.txt") << FEED_SCRIPT;
        std::vector<std::string> args{"--data", (dir / "data").string()};
        args.insert(args.end(), c.feed.begin(), c.feed.end());
        args.push_back((dir / "script.txt").string());
        const SimRun run = runSim(args, dir, {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", (dir / "ld").string()}});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.find("\"isOnline\":true") != std::string::npos, c.loaded) << run.out.substr(0, 400);
        const std::string log = loaderLog(dir, "ld");
        ASSERT_NE(log.find("file=libpugixml.so"), std::string::npos) << "the loader's log is not there to read";
        EXPECT_EQ(log.find("file=" + module.string() + " [0];  dynamically loaded") != std::string::npos, c.loaded);
        EXPECT_EQ(log.find("file=libcurl.so") != std::string::npos, c.loaded);
    }
}

const char* const NO_FILE = "cannot open shared object file: No such file or directory";

TEST(CurlModule, ARunnerLoadsItBesideItselfOrInItsLibexecOrSaysWhyNot) {
    const fs::path built = fs::path(FROSTWHEEL_SIM_PATH).parent_path() / CURL_MODULE_FILE;
    const fs::path other = someOtherLibrary();
    ASSERT_FALSE(other.empty());
    struct Case {
        const char* what;
        const char* binDir;  // under the case's folder
        const char* moduleAt;  // where the module file goes, under the case's folder; "" for none
        std::function<void(const fs::path&)> make;
        // Each folder looked in, in order, with the end of what the system said of the module there;
        // none when it loads.
        std::vector<std::pair<const char*, const char*>> says;
    } cases[] = {
        {"beside the runner", "runner", "runner", [&](const fs::path& f) { fs::copy_file(built, f); }, {}},
        {"installed", "prefix/bin", "prefix/libexec/frostwheel", [&](const fs::path& f) { fs::copy_file(built, f); }, {}},
        {"missing", "runner", "", nullptr, {{"runner", NO_FILE}}},
        {"missing from an installed layout", "prefix/bin", "", nullptr,
         {{"prefix/bin", NO_FILE}, {"prefix/libexec/frostwheel", NO_FILE}}},
        {"not a library", "runner", "runner",
         [](const fs::path& f) { std::ofstream(f) << std::string(200, '#') << " not a library\n"; },
         {{"runner", "invalid ELF header"}}},
        {"a library without the client", "runner", "runner", [&](const fs::path& f) { fs::copy_file(other, f); },
         {{"runner", "undefined symbol: frostwheel_curl_client"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testing::freshDataDir(), binDir = dir / c.binDir;
        fs::create_directories(binDir);
        fs::copy_file(FROSTWHEEL_SIM_PATH, binDir / "frostwheel-sim");
        if (*c.moduleAt) {
            fs::create_directories(dir / c.moduleAt);
            c.make(dir / c.moduleAt / CURL_MODULE_FILE);
        }
        std::ofstream(dir / "script.txt") << FEED_SCRIPT;
        const auto runCopy = [&](std::vector<std::string> feed) {
            std::vector<std::string> args{"--data", (dir / "data").string()};
            args.insert(args.end(), feed.begin(), feed.end());
            args.push_back((dir / "script.txt").string());
            // Outside the build tree the runner reads the checkout's assets only when told to.
            return runSimAt(binDir / "frostwheel-sim", args, dir, {{"FROSTWHEEL_ASSETS", FROSTWHEEL_SOURCE_DIR "/assets"}});
        };
        const SimRun offline = runCopy({});
        EXPECT_EQ(offline.exitCode, 0) << "a run offline needs no module: " << offline.err;
        EXPECT_NE(offline.out.find("\"isOnline\":false"), std::string::npos) << offline.out.substr(0, 400);

        const SimRun run = runCopy({"--feed", testing::promotionServer().house()});
        if (c.says.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(run.out.find("\"isOnline\":true"), std::string::npos) << run.out.substr(0, 400);
            continue;
        }
        std::string said = "frostwheel-sim: cannot load frostwheel-curl.so, the HTTP client a feed needs: ";
        for (std::size_t i = 0; i < c.says.size(); ++i)
            said += (i ? "; " : "") + (dir / c.says[i].first / CURL_MODULE_FILE).string() + ": " + c.says[i].second;
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, said + "\n");
        EXPECT_EQ(run.out, "") << "the script ran";
    }
}

}  // namespace
}  // namespace fw
