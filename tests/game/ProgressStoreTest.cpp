/*
 * Checks how saved progress is read at the start, when it is written and what is said when a file
 * cannot be read or saved. Each test prepares a data folder, often with a record written by hand,
 * and only then makes a SimGame over it; toTitle() brings the game to where the loaded values are
 * compared. What a save left is read back through a FileKeyValueStore or a second game over the
 * same folder. The last, parameterised test spoils the records in five ways and checks the
 * messages on stderr and what became of the old files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "code/Main.h"
#include "platform/Storage.h"
#include "tests/game/SimFixture.h"
#include "tests/support/OrdinaryFileAccess.h"

namespace fw {
namespace {

using testing::freshDataDir;
using testing::SimGame;

/// Writes the progress file by hand, as a previous run (or a damaged disk) left it.
void writeRecord(const std::filesystem::path& dir, const std::string& values) {
    // The values go in as they stand, so they must be whole elements such as value() makes. The
    // stream closes on return, which puts the bytes on disk before a game opens the folder.
    std::ofstream out(dir / "FrostwheelProgress.xml");
    out << "<?xml version=\"1.0\"?>\n<record name=\"FrostwheelProgress\">\n" << values << "</record>\n";
}

// Makes one stored entry. Nothing checks the text against the type, which lets the tests write
// mismatches such as done as a string holding yes.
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
    // The values live in two places, shared() and progress. The braces fill Progress by position,
    // so this order must follow its fields.
    return {g.shared().soundOn, g.shared().currentLevel, g.game().progress.selectableLevel, g.shared().difficultyMod,
            g.game().progress.done};
}

// What a game holds when nothing usable is stored: sound on, level 1, level 1 unlocked, difficulty
// 0, not done.
const Progress DEFAULTS{true, 1, 1, 0, false};

// A bad key falls back to its default without spoiling its neighbours. In the case with one bad
// key, current level 0 becomes 1 while unlocked level 20 and difficulty 1 are taken, giving {true,
// 1, 20, 1, false}. A value of the wrong type is not converted: the number 0 for soundOn leaves
// the sound on.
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

// The current level has a second condition besides its own range: it may not exceed the unlocked
// level as loaded. With 3 current and 99 unlocked, 99 is rejected and the unlocked level becomes
// 1; 3 is then beyond it, so the current level becomes 1 too. With 3 and 3 both are kept.
TEST(ProgressStore, TheCurrentLevelIsTakenOnlyWhenItIsUnlocked) {
    struct Case {
        const char* what;
        std::string record;
        double current, unlocked;
    } cases[] = {
        {"beyond the unlocked level", value("currentLevel", "number", "7") + value("selectableLevel", "number", "3"), 1,
         3},
        {"with no unlocked level stored", value("currentLevel", "number", "4"), 1, 1},
        {"with an unlocked level out of range",
         value("currentLevel", "number", "3") + value("selectableLevel", "number", "99"), 1, 1},
        {"with an unlocked level not whole",
         value("currentLevel", "number", "3") + value("selectableLevel", "number", "3.5"), 1, 1},
        {"at the unlocked level", value("currentLevel", "number", "3") + value("selectableLevel", "number", "3"), 3,
         3},
    };
    for (auto& c : cases) {
        auto dir = freshDataDir();
        writeRecord(dir, c.record);
        SimGame g(ScreenSize{1280, 720}, dir);
        g.toTitle();
        EXPECT_EQ(g.game().progress.selectableLevel, c.unlocked) << c.what;
        // The play button races the current level.
        g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\nclick SelectLevel.playSelectLvl\ntick 1\n");
        EXPECT_TRUE(g.game().raceRunning()) << c.what;
        EXPECT_EQ(g.shared().currentLevel, c.current) << c.what;
    }
}

TEST(ProgressStore, ACutOffRecordKeepsTheValuesBeforeTheCut) {
    auto dir = freshDataDir();
    {
        // The text breaks off inside the type attribute of currentLevel and never closes the
        // record. The inner block ends first so that the stream has flushed and closed the file
        // when the game opens it.
        std::ofstream out(dir / "FrostwheelProgress.xml");
        out << "<record name=\"FrostwheelProgress\">" << value("selectableLevel", "number", "5")
            << "<value key=\"currentLevel\" type=\"num";
    }
    SimGame g(ScreenSize{1280, 720}, dir);
    g.toTitle();
    // The whole entry before the cut gives 5 unlocked; the half one counts as absent, so the
    // current level is 1.
    EXPECT_EQ(inMemory(g), (Progress{true, 1, 5, 0, false}));
}

TEST(ProgressStore, TheNextSaveWritesAllFiveKeysAndARestartReadsThem) {
    auto dir = freshDataDir();
    // 999 is out of range, so the game loads level 1 in its place; the save must then write that 1
    // and not the 999.
    writeRecord(dir, value("currentLevel", "number", "999") + value("selectableLevel", "number", "3"));
    {
        SimGame g(ScreenSize{1280, 720}, dir);
        g.toTitle();
        g.shared().difficultyMod = 1;
        g.game().Save();
        // Opened after the save, this store shows what reached the file, apart from what the game
        // holds in memory.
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

// Three games share one folder. The first picks a difficulty, starts a level from the grid and
// loses, leaving no file. The second therefore starts from the defaults, and its play button
// writes. The third loads that record: difficulty 1, and sound on, because the second game's sound
// button was clicked only after the save.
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

/// The dump's "saveProblem" field as it is written, quotes included.
std::string saveProblemInDump(SimGame& g) {
    std::string dump = g.run("dump\n");
    const std::string key = "\"saveProblem\":";
    auto at = dump.find(key);
    if (at == std::string::npos) return "<no saveProblem in the dump>";
    at += key.size();
    // Here at stands on the opening quote, and the search starts one further on to find the
    // closing one. An empty problem gives the two quotes alone, length 2. A quote inside the
    // message would end the result early.
    return dump.substr(at, dump.find('"', at + 1) + 1 - at);
}

std::string quoted(const std::string& s) { return '"' + s + '"'; }

TEST(ProgressStore, AnUnwritableRecordIsToldOnceAndTheGamePlaysOn) {
    const auto scratch = freshDataDir();
    std::ofstream(scratch / "plain") << "a file, not a folder";
    // Both obstacles hold for root as well, which a missing write permission would not: no folder
    // can be made under a plain file, nor under /proc.
    struct Case {
        const char* what;
        std::filesystem::path data;
        std::filesystem::path stays;  // what the player put in the way, or ""
        const char* reason;
    } cases[] = {
        {"a data folder under a file", scratch / "plain" / "frostwheel", scratch / "plain", "Not a directory"},
        {"a data folder under /proc", "/proc/fw-no-such-folder/frostwheel", "", "No such file or directory"},
    };
    for (auto& c : cases) {
        const std::string line =
            "frostwheel: cannot save progress to " + (c.data / "FrostwheelProgress.xml").string() + ": " + c.reason;
        SimGame g(ScreenSize{1280, 720}, c.data);
        g.toTitle();
        EXPECT_EQ(inMemory(g), DEFAULTS) << c.what;
        EXPECT_EQ(saveProblemInDump(g), quoted("")) << c.what;
        ::testing::internal::CaptureStderr();
        g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\nclick SelectLevel.diffbtns.normal\n");
        g.run("click SelectLevel.playSelectLvl\ntick 1\n");
        g.game().Save();
        const std::string told = ::testing::internal::GetCapturedStderr();
        // One line for two failed saves; the race goes on with the choice in memory.
        EXPECT_EQ(told, line + "\n") << c.what;
        EXPECT_EQ(saveProblemInDump(g), quoted(line)) << c.what;
        EXPECT_TRUE(g.game().raceRunning()) << c.what;
        EXPECT_EQ(g.shared().difficultyMod, 1) << c.what;
        EXPECT_TRUE(c.stays.empty() || std::filesystem::exists(c.stays)) << c.what;
    }
}

// Failure, success, failure: the success in between resets the once-only telling, so the same line
// is expected twice. Without that reset the second failure would be silent.
TEST(ProgressStore, ASaveThatGetsThroughEndsTheComplaintAndTheNextFailureIsTold) {
    const auto scratch = freshDataDir();
    const auto data = scratch / "blocked" / "frostwheel";
    const std::string line = "frostwheel: cannot save progress to " + (data / "FrostwheelProgress.xml").string() +
                             ": Not a directory\n";
    auto block = [&] { std::ofstream(scratch / "blocked") << "a file, not a folder"; };
    block();
    SimGame g(ScreenSize{1280, 720}, data);
    g.toTitle();
    ::testing::internal::CaptureStderr();
    g.game().Save();
    std::filesystem::remove(scratch / "blocked");
    g.game().Save();
    EXPECT_EQ(saveProblemInDump(g), quoted(""));
    EXPECT_TRUE(std::filesystem::exists(data / "FrostwheelProgress.xml"));
    // The name blocked now belongs to a folder with the saved record in it, so it takes remove_all
    // before a plain file can have it again.
    std::filesystem::remove_all(scratch / "blocked");
    block();
    g.game().Save();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + line);
}

TEST(ProgressStore, ASaveKeepsTheFiveKeysAndDropsTheRest) {
    auto dir = freshDataDir();
    // The 300000 characters stay below the store's limit of 1048576 bytes, so the record still
    // loads and the two known keys are kept.
    writeRecord(dir, value("selectableLevel", "number", "4") + value("done", "boolean", "true") +
                         value("bestTimes", "string", std::string(300000, '9').c_str()) +
                         value("bonusBike", "boolean", "true"));
    SimGame g(ScreenSize{1280, 720}, dir);
    g.toTitle();
    g.game().Save();
    FileKeyValueStore store(dir, "FrostwheelProgress");
    EXPECT_FALSE(store.get("bestTimes"));
    EXPECT_FALSE(store.get("bonusBike"));
    EXPECT_EQ(store.get("selectableLevel"), StoredValue{4.0});
    EXPECT_EQ(store.get("done"), StoredValue{true});
    EXPECT_LT(std::filesystem::file_size(dir / "FrostwheelProgress.xml"), 1000u);
}

/// How the records the last run left cannot be read whole when the game starts.
enum class Lost { NoReadPermission, OverTheSizeLimit, AFolderInItsPlace, NotARecord, InAReadOnlyFolder };

// Holds the paths of both records and, for the way of spoiling named by the parameter, the message
// and file name to expect. The paths are built from dir, so dir must stay declared first.
struct LostRecords : ::testing::TestWithParam<Lost> {
    std::filesystem::path dir = freshDataDir();
    std::filesystem::path progressFile = dir / "FrostwheelProgress.xml";
    std::filesystem::path bestsFile = dir / "FrostwheelBests.xml";
    // In both cases the records are unreadable; they differ in whether the folder lets them be
    // renamed.
    bool withoutPermission() const {
        return GetParam() == Lost::NoReadPermission || GetParam() == Lost::InAReadOnlyFolder;
    }
    const char* mark() const { return GetParam() == Lost::NotARecord ? ".damaged" : ".unreadable"; }
    std::string wrong() const {
        // The numbers follow from spoil(): one byte over 1048576 makes 1048577, and the text it
        // writes, "not a record", is 12 characters long, so the parser reaches the end at offset
        // 12.
        switch (GetParam()) {
            case Lost::OverTheSizeLimit: return "too large for a record (1048577 bytes, at most 1048576)";
            case Lost::AFolderInItsPlace: return "not a regular file (a directory)";
            case Lost::NotARecord: return "damaged (no document element found at offset 12)";
            default: return "not readable (permission denied)";
        }
    }
    /// Where the records stand once the game has kept them aside (or left them in place).
    std::filesystem::path keptOf(const std::filesystem::path& file) const {
        // The suffix goes after the whole name: FrostwheelProgress.xml becomes
        // FrostwheelProgress.xml.damaged.
        return GetParam() == Lost::InAReadOnlyFolder ? file : std::filesystem::path(file.string() + mark());
    }
    std::filesystem::path progressKept() const { return keptOf(progressFile); }
    std::filesystem::path bestsKept() const { return keptOf(bestsFile); }
    void spoil(const std::filesystem::path& file) const {
        switch (GetParam()) {
            case Lost::OverTheSizeLimit: std::filesystem::resize_file(file, FileKeyValueStore::MAX_BYTES + 1); break;
            case Lost::AFolderInItsPlace:
                // A folder cannot be created over a file of the same name. The inner folder gives
                // snapshot() a name to compare.
                std::filesystem::remove(file);
                std::filesystem::create_directories(file / "the player's");
                break;
            case Lost::NotARecord: std::ofstream(file) << "not a record"; break;
            default: break;  // its permission goes once its bytes are noted
        }
    }
};

/// The bytes of a file, or the names in a folder.
std::string snapshot(const std::filesystem::path& p) {
    if (std::filesystem::is_directory(p)) {
        std::string names = "<folder>";
        for (auto& entry : std::filesystem::directory_iterator(p)) names += " " + entry.path().filename().string();
        return names;
    }
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string replay(const std::string& name) {
    std::ifstream file(std::string(FROSTWHEEL_SOURCE_DIR) + "/tests/replays/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A record that exists but cannot be read whole is never written over: the unlocked level 3 and the
// level-2 best of the last run are kept beside the new records after a won ride, and the start
// said so.
TEST_P(LostRecords, KeptAsideToldNeverWrittenOver) {
    namespace fs = std::filesystem;
    writeRecord(dir, value("selectableLevel", "number", "3") + value("currentLevel", "number", "3"));
    std::ofstream(bestsFile) << "<record name=\"FrostwheelBests\">" << value("level2", "number", "13000")
                             << "</record>";
    spoil(progressFile);
    spoil(bestsFile);
    // Taken while the files can still be read, before their permissions go.
    const std::string progressBytes = snapshot(progressFile), bestsBytes = snapshot(bestsFile);
    constexpr unsigned PLAYER = testing::OrdinaryFileAccess::NOBODY;
    if (withoutPermission()) {
        // The folder and the records are the player's, and the player cannot read the records.
        for (const fs::path& p : {dir, progressFile, bestsFile}) {
            // Only root may give files away; an ordinary user running the tests owns them already.
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(p.c_str(), PLAYER, PLAYER), 0);
            }
        }
        ASSERT_EQ(::chmod(progressFile.c_str(), 0), 0);
        ASSERT_EQ(::chmod(bestsFile.c_str(), 0), 0);
    }
    const bool readOnly = GetParam() == Lost::InAReadOnlyFolder;
    std::string told;
    {
        // Root reads past permission bits, so the permission cases must run with the access of an
        // ordinary user. The optional stays empty for the others and otherwise lasts to the end of
        // the block, past the game's own end.
        std::optional<testing::OrdinaryFileAccess> asPlayer;
        if (withoutPermission()) {
            asPlayer.emplace();
            if (!asPlayer->active()) GTEST_SKIP() << "root's file access cannot be narrowed to an ordinary user's here";
            // Renaming needs write permission on the folder and none on the file. With 0755 the
            // owner can move an unreadable record aside; with 0555 the rename is refused, and so
            // is any new file.
            ASSERT_EQ(::chmod(dir.c_str(), readOnly ? 0555 : 0755), 0);
        }
        ::testing::internal::CaptureStderr();
        {
            SimGame g(ScreenSize{1280, 720}, dir);
            g.run(replay("level1.sim"));
            ASSERT_TRUE(g.showing("Win"));
            // One more than the default 1 after the win on level 1, not the 3 of the old record,
            // which could not be read.
            EXPECT_EQ(g.game().progress.selectableLevel, 2);
            g.game().Save();
        }
        told = ::testing::internal::GetCapturedStderr();
        if (withoutPermission()) {
            ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
            for (const fs::path& p : {progressKept(), bestsKept()})
                if (fs::exists(p)) ::chmod(p.c_str(), 0644);  // readable again, to be compared
        }
    }
    const std::string kept = readOnly ? "left as it is and not saved over (it cannot be moved aside: permission denied)"
                                      : std::string("kept as FrostwheelProgress.xml") + mark();
    std::string expected = "frostwheel: " + progressFile.string() + ": " + wrong() + "; " + kept +
                           ", starting with no saved progress\n";
    expected += "frostwheel: " + bestsFile.string() + ": " + wrong() + "; " +
                (readOnly ? kept : std::string("kept as FrostwheelBests.xml") + mark()) +
                ", starting with no best times\n";
    if (readOnly) {
        // Each refused once, though the progress was saved twice.
        const std::string refused =
            ": " + wrong() + "; it cannot be moved aside (permission denied), so it is not written over\n";
        // The ride is queued for the records server first, then written before the best, which
        // it is the authority for.
        expected += "frostwheel: the rides waiting for the records server are not saved: " +
                    (dir / "FrostwheelOutbox.dat").string() + ": temporary file FrostwheelOutbox.dat.tmp: Permission denied\n";
        expected += "frostwheel: cannot keep the best ride: " + (dir / "FrostwheelRide1.fwr").string() +
                    ": temporary file FrostwheelRide1.fwr.tmp: Permission denied\n";
        expected += "frostwheel: cannot save best times to " + bestsFile.string() + refused;
        expected += "frostwheel: cannot save progress to " + progressFile.string() + refused;
    }
    // Compared whole, so the order of the messages counts and a further one fails the test.
    EXPECT_EQ(told, expected);

    EXPECT_EQ(snapshot(progressKept()), progressBytes) << "the last run's progress, kept as it was";
    EXPECT_EQ(snapshot(bestsKept()), bestsBytes) << "the last run's best times, kept as they were";
    if (readOnly) return;
    // The folder was writable in the cases that get here. The new records hold this run alone: 2
    // from the win, and no level 2 best, for the 13000 stays in the file kept aside.
    EXPECT_EQ(FileKeyValueStore(dir, "FrostwheelProgress").get("selectableLevel"), StoredValue{2.0});
    FileKeyValueStore bests(dir, "FrostwheelBests");
    EXPECT_EQ(bests.get("level1"), StoredValue{11533.0});
    EXPECT_FALSE(bests.get("level2"));
}

std::string nameOf(const ::testing::TestParamInfo<Lost>& info) {
    static const char* const NAMES[] = {"NoReadPermission", "OverTheSizeLimit", "AFolderInItsPlace", "NotARecord",
                                        "InAReadOnlyFolder"};
    // Indexed by the enumerator's value, so NAMES must keep the order of Lost. GoogleTest takes
    // only letters, digits and underscores in these names.
    return NAMES[static_cast<int>(info.param)];
}

// A new enumerator runs only if it is listed here, and it needs its name in NAMES.
INSTANTIATE_TEST_SUITE_P(ProgressStore, LostRecords,
                         ::testing::Values(Lost::NoReadPermission, Lost::OverTheSizeLimit, Lost::AFolderInItsPlace,
                                           Lost::NotARecord, Lost::InAReadOnlyFolder),
                         nameOf);

}  // namespace
}  // namespace fw
