#pragma once
// A whole headless game for a test: real assets, a fresh progress folder, the virtual clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "app/shared/SimRunner.h"
#include "screens/BigAdContainerHolder.h"

namespace fw::testing {

inline std::filesystem::path freshDataDir() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    auto dir = std::filesystem::temp_directory_path() / ("fw-game-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class SimGame {
public:
    explicit SimGame(ScreenSize screen = {1280, 720}, std::filesystem::path data = freshDataDir())
        : SimGame([&](SimOptions& o) {
              o.screen = screen;
              o.dataDir = data;
          }) {}
    /// A game whose runner options `configure` sets (on top of a fresh progress folder).
    explicit SimGame(const std::function<void(SimOptions&)>& configure) {
        SimOptions o;
        // Unless a test brings its own feed (or none), the feed answers at the first frame with a
        // document that promotes nothing: the game is online, so every level starts.
        o.cannedFeed = EMPTY_FEED;
        configure(o);
        if (o.dataDir.empty()) o.dataDir = freshDataDir();
        dataDir = o.dataDir;
        runner = std::make_unique<SimRunner>(o);
    }
    /// Runs script lines; fails the test on a script error.
    std::string run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out;
        std::string err = runner->run(in, out);
        EXPECT_EQ(err, "") << script;
        return out.str();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runner->frame();
    }
    /// Runs the splash out: the title is up afterwards.
    void toTitle() { frames(210); }
    Main& game() { return runner->game(); }
    MainShared& shared() { return runner->game().shared(); }
    Stage& stage() { return runner->session().stage; }
    /// The promotion panel above every screen (made at the first title).
    BigAdContainerHolder& panel() { return dynamic_cast<BigAdContainerHolder&>(*game().promotionPanel()); }
    std::vector<std::string> screens() {
        std::vector<std::string> out;
        for (auto& c : game().root().children()) out.push_back(c->name());
        return out;
    }
    bool showing(const std::string& screen) {
        for (auto& s : screens())
            if (s == screen) return true;
        return false;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<SimRunner> runner;
};

}  // namespace fw::testing
