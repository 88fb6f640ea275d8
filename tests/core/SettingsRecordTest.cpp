/*
 * Tests SettingsRecord over a FileKeyValueStore in a folder of its own for each test. Every call
 * of open() builds a new record from what is on disk, which plays the part of a restart. The cases
 * cover defaults without a record, a value of the wrong type, damaged files kept beside the
 * record, and setters whose write fails or that have no store behind them.
 */
#include "platform/SettingsRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fw {
namespace {

namespace fs = std::filesystem;

struct SettingsRecordTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fw-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    SettingsRecord open() const { return SettingsRecord(std::make_unique<FileKeyValueStore>(dir, SettingsRecord::NAME)); }
};

TEST_F(SettingsRecordTest, ChoicesOutliveARestartAndDefaultsStandWithoutARecord) {
    {
        SettingsRecord fresh = open();
        EXPECT_TRUE(fresh.ghostsOn());
        EXPECT_FALSE(fresh.fullScreen());
        EXPECT_FALSE(fs::exists(dir / "FrostwheelSettings.xml")) << "nothing changed, nothing written";
        fresh.setGhostsOn(false);
        fresh.setFullScreen(true);
    }
    SettingsRecord again = open();
    EXPECT_FALSE(again.ghostsOn());
    EXPECT_TRUE(again.fullScreen());
}

TEST_F(SettingsRecordTest, AMistypedOrDamagedValueKeepsItsDefaultAndTheGoodOneStands) {
    // The ghosts value is a number where a boolean is expected, so its 0 must not be taken for
    // off. The unknown key cheat must not disturb fullScreen either.
    std::ofstream(dir / "FrostwheelSettings.xml")
        << "<record name=\"FrostwheelSettings\"><value key=\"ghosts\" type=\"number\">0</value>"
           "<value key=\"fullScreen\" type=\"boolean\">true</value><value key=\"cheat\" type=\"boolean\">true</value></record>";
    SettingsRecord s = open();
    EXPECT_TRUE(s.ghostsOn());
    EXPECT_TRUE(s.fullScreen());
}

TEST_F(SettingsRecordTest, ARecordThatDoesNotParseIsKeptAsideToldAndNotWrittenOver) {
    const fs::path file = dir / "FrostwheelSettings.xml";
    struct Case {
        const char* what;
        std::string text;
        // True is the default; false can only come from the value that stood before the cut.
        bool ghostsOn;
        const char* outcome;
    } cases[] = {
        {"not a record", "\x01garbage", true, "starting with the default settings"},
        {"cut off after a choice",
         "<record name=\"FrostwheelSettings\"><value key=\"ghosts\" type=\"boolean\">false</value><val", false,
         "starting with the settings read before the damage"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(file) << c.text;
        SettingsRecord s = open();
        EXPECT_EQ(s.ghostsOn(), c.ghostsOn);
        const std::string line = s.loadReport();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the reason in the brackets open.
        EXPECT_EQ(line.rfind("frostwheel: " + file.string() + ": damaged (", 0), 0u) << line;
        const std::string tail = std::string("; kept as FrostwheelSettings.xml.damaged, ") + c.outcome;
        // Compares only the end of the line. The min keeps the start position from wrapping below
        // zero when the line is shorter than the expected tail.
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), tail.size())), tail) << line;
        s.setFullScreen(true);
        // The first record is still alive here, so the setter itself must have written the file,
        // not a destructor.
        EXPECT_TRUE(open().fullScreen());
        std::ifstream kept(dir / "FrostwheelSettings.xml.damaged");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text);
    }
    EXPECT_EQ(open().loadReport(), "") << "the record written since reads whole";
}

TEST_F(SettingsRecordTest, AFailedWriteKeepsTheChoiceForTheRunAndSaysWhy) {
    // The store is opened while nothing exists at this path. The plain file put there afterwards
    // makes the folder impossible to create when the setter writes.
    SettingsRecord s(std::make_unique<FileKeyValueStore>(dir / "file" / "below", SettingsRecord::NAME));
    std::ofstream(dir / "file") << "a file where the folder should be";
    s.setGhostsOn(false);
    EXPECT_FALSE(s.ghostsOn());
    EXPECT_NE(s.writeProblem().find("cannot save settings to"), std::string::npos) << s.writeProblem();
    // Without a store a choice lives in memory only, and having nowhere to write is not reported
    // as a problem.
    SettingsRecord none(nullptr);
    none.setFullScreen(true);
    EXPECT_TRUE(none.fullScreen());
    EXPECT_EQ(none.writeProblem(), "");
}

}  // namespace
}  // namespace fw
