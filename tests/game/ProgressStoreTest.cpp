#include <gtest/gtest.h>

#include <fstream>

#include "code/Main.h"
#include "platform/Storage.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::freshDataDir;
using testing::SimGame;

/// Writes the progress file by hand, as a previous run (or a damaged disk) left it.
void writeRecord(const std::filesystem::path& dir, const std::string& values) {
    std::ofstream out(dir / "FrostwheelProgress.xml");
    out << "<?xml version=\"1.0\"?>\n<record name=\"FrostwheelProgress\">\n" << values << "</record>\n";
}

std::string value(const char* key, const char* type, const char* text) {
    return std::string("  <value key=\"") + key + "\" type=\"" + type + "\">" + text + "</value>\n";
}

struct Progress {
    bool soundOn;
    double currentLevel, selectableLevel, difficultyMod;
    bool done;
    bool operator==(const Progress&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Progress& p) {
    return o << "{sound " << p.soundOn << ", current " << p.currentLevel << ", unlocked " << p.selectableLevel
             << ", difficulty " << p.difficultyMod << ", done " << p.done << "}";
}

Progress inMemory(SimGame& g) {
    return {g.shared().soundOn, g.shared().currentLevel, g.game().progress.selectableLevel, g.shared().difficultyMod,
            g.game().progress.done};
}

const Progress DEFAULTS{true, 1, 1, 0, false};

TEST(ProgressStore, StoredValuesReplaceTheDefaultsKeyByKey) {
    struct Case {
        const char* what;
        std::string record;  // "" writes no file at all
        Progress expected;
    } cases[] = {
        {"first run", "", DEFAULTS},
        {"whole record",
         value("soundOn", "boolean", "false") + value("currentLevel", "number", "6") +
             value("selectableLevel", "number", "9") + value("difficultyMod", "number", "1") +
             value("done", "boolean", "true"),
         {false, 6, 9, 1, true}},
        {"some keys", value("selectableLevel", "number", "4") + value("done", "boolean", "true"),
         {true, 1, 4, 0, true}},
        {"out of range and wrong types",
         value("soundOn", "number", "0") + value("currentLevel", "number", "999") +
             value("selectableLevel", "number", "2.5") + value("difficultyMod", "number", "-1") +
             value("done", "string", "yes"),
         DEFAULTS},
        {"one bad key among good ones",
         value("currentLevel", "number", "0") + value("selectableLevel", "number", "20") +
             value("difficultyMod", "number", "1"),
         {true, 1, 20, 1, false}},
        {"not a number", value("currentLevel", "number", "three") + value("selectableLevel", "number", "3"),
         {true, 1, 3, 0, false}},
    };
    for (auto& c : cases) {
        auto dir = freshDataDir();
        if (!c.record.empty()) writeRecord(dir, c.record);
        SimGame g(ScreenSize{1280, 720}, dir);
        g.toTitle();
        EXPECT_EQ(inMemory(g), c.expected) << c.what;
        EXPECT_EQ(g.game().audio.soundisplaying, c.expected.soundOn) << c.what;  // a silent title stays silent
    }
}

TEST(ProgressStore, ACutOffRecordKeepsTheValuesBeforeTheCut) {
    auto dir = freshDataDir();
    {
        std::ofstream out(dir / "FrostwheelProgress.xml");
        out << "<record name=\"FrostwheelProgress\">" << value("selectableLevel", "number", "5")
            << "<value key=\"currentLevel\" type=\"num";
    }
    SimGame g(ScreenSize{1280, 720}, dir);
    g.toTitle();
    EXPECT_EQ(inMemory(g), (Progress{true, 1, 5, 0, false}));
}

TEST(ProgressStore, TheNextSaveWritesAllFiveKeysAndARestartReadsThem) {
    auto dir = freshDataDir();
    writeRecord(dir, value("currentLevel", "number", "999") + value("selectableLevel", "number", "3"));
    {
        SimGame g(ScreenSize{1280, 720}, dir);
        g.toTitle();
        g.shared().difficultyMod = 1;
        g.game().Save();
        FileKeyValueStore store(dir, "FrostwheelProgress");
        EXPECT_EQ(store.get("soundOn"), StoredValue{true});
        EXPECT_EQ(store.get("currentLevel"), StoredValue{1.0});
        EXPECT_EQ(store.get("selectableLevel"), StoredValue{3.0});
        EXPECT_EQ(store.get("difficultyMod"), StoredValue{1.0});
        EXPECT_EQ(store.get("done"), StoredValue{false});
    }
    SimGame again(ScreenSize{1280, 720}, dir);
    again.toTitle();
    EXPECT_EQ(inMemory(again), (Progress{true, 1, 3, 1, false}));
}

TEST(ProgressStore, OnlyThePlayButtonAndAWinWrite) {
    auto dir = freshDataDir();
    {
        SimGame g(ScreenSize{1280, 720}, dir);
        g.toTitle();
        g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\n");
        g.run("click SelectLevel.diffbtns.normal\n");
        // A level tapped in the grid starts without saving.
        g.run("click SelectLevel.containerHolder.zone1.level1\ntick 2\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "FrostwheelProgress.xml"));
        // Sound switched off in a race that is then lost: still not written.
        g.run("click Interfata.soundBtn\n");
        g.shared().raceFlags.gameOver = true;
        g.run("tick 30\n");
        EXPECT_TRUE(g.showing("Lost"));
        EXPECT_FALSE(std::filesystem::exists(dir / "FrostwheelProgress.xml"));
    }
    {
        SimGame g(ScreenSize{1280, 720}, dir);
        g.toTitle();
        EXPECT_EQ(inMemory(g), DEFAULTS);
        g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\nclick SelectLevel.diffbtns.normal\n");
        g.run("click SelectLevel.playSelectLvl\ntick 1\nclick Interfata.soundBtn\n");
    }
    SimGame g(ScreenSize{1280, 720}, dir);
    g.toTitle();
    // The play button saved the difficulty with the sound still on.
    EXPECT_EQ(inMemory(g), (Progress{true, 1, 1, 1, false}));
}

}  // namespace
}  // namespace fw
