// The best-times record and the medal rules, without a game.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "code/BestTimes.h"
#include "code/Medals.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Checks the best-times record and the medal rules, mostly through a real XML file in a folder of
// the test's own. store() writes that file by hand, sound or damaged, and open() reads it into a
// new BestTimes, so calling open() again shows what really reached the disk. The tests follow a
// time from loading through recordWin or takeRideTime to the next load, and check the reports
// about damaged, unreadable and unwritable records. The medal rules need no file and run on a
// BestTimes without a store.
struct BestTimesTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fw-bests-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    BestTimes open() const { return BestTimes(std::make_unique<FileKeyValueStore>(dir, BestTimes::NAME), 20); }
    // Replaces the whole file. The values go in as raw text, so a test can pass a broken one; the
    // closing tag is still added after it. The stream is a temporary, so the file is flushed and
    // closed before the call returns.
    void store(const std::string& values) const {
        std::ofstream(dir / "FrostwheelBests.xml") << "<record name=\"FrostwheelBests\">" << values << "</record>";
    }
};

// Builds one entry of the record. Nothing is escaped, so the text must not hold markup unless the
// test wants it broken.
std::string value(const std::string& key, const std::string& type, const std::string& text) {
    return "<value key=\"" + key + "\" type=\"" + type + "\">" + text + "</value>";
}

// Uses levels 1 and 20, the two ends of the range, and a time with a fraction, which must come
// back unrounded after being written out again.
TEST_F(BestTimesTest, AGoodRecordIsReadWholeAndABestIsKeptAcrossARestart) {
    store(value("level1", "number", "11567") + value("level20", "number", "14400.5"));
    {
        BestTimes bests = open();
        EXPECT_EQ(bests.best(1), 11567);
        EXPECT_EQ(bests.best(20), 14400.5);
        EXPECT_EQ(bests.best(2), std::nullopt);
        EXPECT_TRUE(bests.recordWin(2, 12000));
    }
    BestTimes again = open();
    EXPECT_EQ(again.best(1), 11567);
    EXPECT_EQ(again.best(2), 12000);
    EXPECT_EQ(again.best(20), 14400.5);
}

TEST_F(BestTimesTest, ADamagedEntryHasNoBestTheGoodOnesStandAndNoBadOneIsWrittenBack) {
    // Partial and damaged: wrong types, not finite, not above 0, above 100 minutes, a foreign key,
    // and a file cut short after the last good value.
    store(value("level1", "number", "11567") + value("level2", "string", "fast") + value("level3", "number", "nan") +
          value("level4", "number", "0") + value("level5", "number", "-3") + value("level6", "number", "6000001") +
          value("level7", "boolean", "true") + value("level8", "number", "6000000") + value("cheat", "number", "1") +
          value("level9", "number", "13000") + "<value key=\"level10\" type=\"num");
    BestTimes bests = open();
    EXPECT_NE(bests.loadProblem(), "");
    EXPECT_EQ(bests.best(1), 11567);
    // Level 6 is 1 ms over the limit of 6000000 that level 8 just meets; level 10 is the entry
    // that was cut short.
    for (int level : {2, 3, 4, 5, 6, 7, 10}) EXPECT_EQ(bests.best(level), std::nullopt) << "level " << level;
    EXPECT_EQ(bests.best(8), 6000000) << "exactly 100 minutes is still a time";
    EXPECT_EQ(bests.best(9), 13000);
    // The three are levels 1, 8 and 9. Refused entries are dropped on loading, so the next write
    // cannot carry them along.
    EXPECT_EQ(bests.storedValues().size(), 3u) << "only the good values stay in the record";

    EXPECT_TRUE(bests.recordWin(4, 20000)) << "a level whose value was damaged takes its first best";
    BestTimes again = open();
    EXPECT_EQ(again.loadProblem(), "");
    auto stored = again.storedValues();
    // The three good values and the new one for level 4. That win rewrote the record whole, which
    // is why this load has no problem to tell.
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored.count("cheat"), 0u);
    EXPECT_EQ(stored.count("level6"), 0u);
    EXPECT_EQ(again.best(4), 20000);
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size check must come first: with a longer end the unsigned subtraction would wrap round
    // and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each case puts something unreadable where the record belongs, loads it, wins on level 3 and
// loads again. The old content must survive under another name, while the fresh record loads
// without a report.
TEST_F(BestTimesTest, AnUnreadableRecordIsKeptAsideToldAndAWinStartsAFreshOne) {
    const fs::path file = dir / "FrostwheelBests.xml";
    const std::string level1 = value("level1", "number", "11567");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* keptAs;
        std::string wrong;  ///< what the line says was wrong, up to its first bracket's text for a parse
        const char* outcome;
        // Expected for level 1 both right after the bad load and after the restart; empty where
        // nothing could be read.
        std::optional<double> best1;
    } cases[] = {
        {"over the size limit",
         [&] {
             store(level1 + value("level2", "number", "13000"));
             // Growing the file pads it with zero bytes to one byte over the limit, 1048576 + 1 =
             // 1048577. The two good values at its start must not be used, so this case expects no
             // best for level 1.
             fs::resize_file(file, FileKeyValueStore::MAX_BYTES + 1);
         },
         "FrostwheelBests.xml.unreadable", "too large for a record (1048577 bytes, at most 1048576)",
         "starting with no best times", std::nullopt},
        {"a folder in its place", [&] { fs::create_directories(file / "inside"); }, "FrostwheelBests.xml.unreadable",
         "not a regular file (a directory)", "starting with no best times", std::nullopt},
        {"cut off after level 1",
         [&] { std::ofstream(file) << "<record name=\"FrostwheelBests\">" << level1 << "<value key="; },
         "FrostwheelBests.xml.damaged", "damaged (", "starting with the best times read before the damage", 11567},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the file set aside by the case before, since two cases use the same name for
        // it.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make();
        // Type and size are taken before open(), because loading moves the file aside. A folder
        // has no file size to ask for, so it gets 0 and the size check at the end is skipped.
        const auto kind = fs::symlink_status(file).type();
        const auto size = kind == fs::file_type::regular ? fs::file_size(file) : 0;
        {
            BestTimes bests = open();
            EXPECT_EQ(bests.best(1), c.best1);
            EXPECT_EQ(bests.best(2), std::nullopt);
            const std::string line = bests.loadReport();
            // Searching backwards from position 0 can only match at the very start, so this is a
            // starts-with test. For the cut-off case the expected text stops at the bracket,
            // leaving the parser's own words open.
            EXPECT_EQ(line.rfind("frostwheel: " + file.string() + ": " + c.wrong, 0), 0u) << line;
            EXPECT_TRUE(endsWith(line, std::string("; kept as ") + c.keptAs + ", " + c.outcome)) << line;
            EXPECT_TRUE(bests.recordWin(3, 12000));
        }
        BestTimes again = open();
        EXPECT_EQ(again.loadReport(), "");
        EXPECT_EQ(again.best(3), 12000);
        // In the cut-off case level 1 was read before the damage, and the win on level 3 must have
        // written it to the new file too.
        EXPECT_EQ(again.best(1), c.best1);
        EXPECT_EQ(fs::symlink_status(dir / c.keptAs).type(), kind) << "what could not be read is kept as it was";
        if (size) {
            EXPECT_EQ(fs::file_size(dir / c.keptAs), size);
        }
    }
}

// takeRideTime returns whether it changed the best. Unlike recordWin it also takes a slower time:
// for level 2 the ride's 12500 ms replaces the recorded 12000 ms.
TEST_F(BestTimesTest, AKeptRidesTimeIsTheBestWhateverTheRecordSays) {
    store(value("level1", "number", "11567") + value("level2", "number", "12000"));
    {
        BestTimes bests = open();
        EXPECT_FALSE(bests.takeRideTime(1, 11567)) << "the record agrees with the ride";
        EXPECT_TRUE(bests.takeRideTime(2, 12500)) << "a record that a kill left ahead of its ride";
        EXPECT_FALSE(bests.takeRideTime(3, 0)) << "no time";
        EXPECT_FALSE(bests.takeRideTime(21, 9000)) << "no such level";
        EXPECT_EQ(bests.best(2), 12500);
        // Taking a time changes the best in memory; this call saves it without waiting for a win.
        bests.writeTaken();
        EXPECT_EQ(bests.loadReport(), "") << "a record read whole reports nothing";
    }
    EXPECT_EQ(open().best(2), 12500) << "the record is brought into line at once";

    // Overwrites the record with one cut off after level 1, so level 2 has lost its time and takes
    // it from the ride again.
    std::ofstream(dir / "FrostwheelBests.xml")
        << "<record name=\"FrostwheelBests\">" << value("level1", "number", "11567") << "<value key=";
    BestTimes bests = open();
    EXPECT_TRUE(bests.takeRideTime(2, 13000));
    EXPECT_TRUE(bests.takeRideTime(4, 15000));
    EXPECT_TRUE(endsWith(bests.loadReport(), ", starting with the best times read before the damage and the kept "
                                             "rides' own times for levels 2 and 4"))
        << bests.loadReport();
    EXPECT_FALSE(bests.recordWin(2, 14000)) << "a slower win leaves the ride's time";
    // This time writeTaken is not called. The refused 14000 ms on level 2 changes nothing, but
    // this win writes the whole record, and level 2's 13000 ms goes to disk with it.
    EXPECT_TRUE(bests.recordWin(4, 14000));
    BestTimes again = open();
    EXPECT_EQ(again.best(1), 11567);
    EXPECT_EQ(again.best(2), 13000) << "written with the next write";
    EXPECT_EQ(again.best(4), 14000);
}

// Each case gives level 7 an optional earlier best, rides one race and checks both the best and
// the race's medal. They can differ: a bronze race after a gold best earns bronze while the best
// stays gold.
TEST_F(BestTimesTest, BestAndMedalRules) {
    const MedalTimes t = *medalTimes(7);
    struct Case {
        const char* what;
        std::optional<double> before;
        double race;
        bool newBest;
        // The best after the race, with -1 standing for none.
        double after;
        Medal medal;  ///< the medal the race earns
    };
    const Case cases[] = {
        {"a first win is a new best", std::nullopt, t.bronze + 5000, true, t.bronze + 5000, Medal::None},
        {"a faster win beats the best", t.bronze, t.silver, true, t.silver, Medal::Silver},
        {"an equal time is not a new best", t.silver, t.silver, false, t.silver, Medal::Silver},
        {"a slower win leaves the best", t.gold, t.bronze, false, t.gold, Medal::Bronze},
        {"gold at its target", std::nullopt, t.gold, true, t.gold, Medal::Gold},
        {"a millisecond over gold is silver", std::nullopt, t.gold + 1, true, t.gold + 1, Medal::Silver},
        {"a millisecond over bronze earns none", std::nullopt, t.bronze + 1, true, t.bronze + 1, Medal::None},
        {"100 minutes still counts", std::nullopt, BestTimes::LONGEST_MS, true, BestTimes::LONGEST_MS, Medal::None},
        {"over 100 minutes is no time", std::nullopt, BestTimes::LONGEST_MS + 1, false, -1, Medal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        // Without a store the times live only in this object, so each case starts with no bests.
        BestTimes bests(nullptr, 20);
        if (c.before) {
            ASSERT_TRUE(bests.recordWin(7, *c.before));
        }
        EXPECT_EQ(bests.recordWin(7, c.race), c.newBest);
        EXPECT_EQ(bests.best(7).value_or(-1), c.after);
        EXPECT_EQ(medalFor(7, c.race), c.medal);
    }
    EXPECT_FALSE(BestTimes(nullptr, 20).recordWin(21, 1000)) << "no such level";
    EXPECT_EQ(medalFor(0, 1), Medal::None);
    // NaN compares false with every target, so it must not slip through as a medal.
    EXPECT_EQ(medalFor(7, std::numeric_limits<double>::quiet_NaN()), Medal::None);
    for (int level = 1; level <= 20; ++level) {
        auto m = medalTimes(level);
        ASSERT_TRUE(m) << level;
        // The targets must rise strictly from gold to bronze, or one of the medals could never be
        // earned.
        EXPECT_TRUE(0 < m->gold && m->gold < m->silver && m->silver < m->bronze) << "level " << level;
    }
}

TEST_F(BestTimesTest, AFailedWriteKeepsTheBestForTheRunAndSaysWhy) {
    // A plain file sits where the store expects its folder, so the write has to fail.
    std::ofstream(dir / "file") << "a file where the folder should be";
    BestTimes bests(std::make_unique<FileKeyValueStore>(dir / "file", BestTimes::NAME), 20);
    // The win still counts as a new best; the failure shows only in writeProblem.
    EXPECT_TRUE(bests.recordWin(3, 12000));
    EXPECT_EQ(bests.best(3), 12000);
    EXPECT_NE(bests.writeProblem().find("cannot save best times to"), std::string::npos) << bests.writeProblem();
}

}  // namespace
}  // namespace fw
