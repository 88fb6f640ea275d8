/*
 * Tests FileKeyValueStore against real folders: what it loads, what it writes, and what becomes of
 * files it cannot use. A store reads its record when it is opened, set() changes values in memory,
 * and flush() writes them through a temporary file beside the record, so tests open a second store
 * to see what reached the disk. A file that cannot be read is kept under an .unreadable name, one
 * that does not parse under a .damaged name. If that move fails, flush() must refuse to write
 * rather than lose the old file.
 */
#include "platform/Storage.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>

#include "tests/support/OrdinaryFileAccess.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

struct StorageFixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fw-storage-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // A killed run never reaches TearDown, and its files would change what a store finds on
        // opening.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Puts raw text in the record's place without going through a store, so that tests can plant
    // damage.
    void write(const std::string& text) { std::ofstream(dir / "Rec.xml") << text; }
    fs::path record() const { return dir / "Rec.xml"; }
    // A missing or empty file gives an empty string, since inserting no characters only sets a
    // fail flag on the output stream.
    std::string fileText(const fs::path& p) const {
        std::ostringstream out;
        out << std::ifstream(p).rdbuf();
        return out.str();
    }
};

/// Opens `dir`'s record on a thread. Should the open block (a named pipe read as a file), the
/// test gives the pipe a writer so that it returns, and fails instead of hanging.
std::unique_ptr<FileKeyValueStore> openUnblocked(const fs::path& dir) {
    auto pending = std::async(std::launch::async, [dir] { return std::make_unique<FileKeyValueStore>(dir, "Rec"); });
    if (pending.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        ADD_FAILURE() << "opening the record blocked";
        // Opening the pipe for writing releases a reader that is blocked in its own open. With
        // O_NONBLOCK this call cannot hang in turn: if no reader is there it fails at once.
        // Closing the pipe then gives the reader an end of file.
        int fd = ::open((dir / "Rec.xml").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    // This waits for the thread to end, as would the future's destructor, so a blocked open that
    // was not released above would hang the whole test run.
    return pending.get();
}

TEST_F(StorageFixture, KeepsTypedValuesAcrossARestart) {
    {
        FileKeyValueStore store(dir, "Rec");
        store.set("soundOn", false);
        store.set("currentLevel", 7.0);
        // The < and & would break the XML unless they are escaped on writing and restored on
        // reading.
        store.set("name", std::string("a<b&c"));
        ASSERT_TRUE(store.flush());
    }
    FileKeyValueStore again(dir, "Rec");
    EXPECT_EQ(again.get("soundOn"), StoredValue(false));
    EXPECT_EQ(again.get("currentLevel"), StoredValue(7.0));
    EXPECT_EQ(again.get("name"), StoredValue(std::string("a<b&c")));
    // A key that was not stored gives no value at all, not a false or a zero.
    EXPECT_FALSE(again.get("missing"));
    EXPECT_EQ(again.loadProblem(), "");
    EXPECT_FALSE(fs::exists(dir / "Rec.xml.tmp"));
}

TEST_F(StorageFixture, ADamagedRecordKeepsItsGoodValuesAndSaysWhatWasWrong) {
    struct Case {
        const char* text;
        bool hasLevel;
    } cases[] = {
        // cut off in the middle of writing
        {R"(<record name="Rec"><value key="currentLevel" type="number">4</value><value key="soun)", true},
        // a value of the wrong shape
        {R"(<record name="Rec"><value key="currentLevel" type="number">4</value><value key="soundOn" type="number">yes</value></record>)", true},
        // not a record at all
        {"\x01\x02garbage", false},
    };
    for (auto& c : cases) {
        // The folder is not cleared between cases: the file set aside by the first is still there
        // when the third is opened, which then has to take another free name.
        write(c.text);
        FileKeyValueStore store(dir, "Rec");
        EXPECT_NE(store.loadProblem(), "") << c.text;
        EXPECT_EQ(store.get("currentLevel").has_value(), c.hasLevel) << c.text;
        // In the first case the key itself is cut off; in the second, "yes" is no number, so that
        // value is dropped while the level beside it stays.
        EXPECT_FALSE(store.get("soundOn")) << c.text;
        // The next write replaces the damage with a sound record.
        store.set("soundOn", true);
        ASSERT_TRUE(store.flush());
        FileKeyValueStore fixed(dir, "Rec");
        EXPECT_EQ(fixed.loadProblem(), "");
        EXPECT_EQ(fixed.get("soundOn"), StoredValue(true));
    }
}

TEST_F(StorageFixture, AFailedWriteLeavesThePreviousRecord) {
    FileKeyValueStore store(dir, "Rec");
    store.set("currentLevel", 3.0);
    ASSERT_TRUE(store.flush());
    // A folder where the temporary file must go makes the write fail.
    fs::create_directories(dir / "Rec.xml.tmp");
    // This 9 gets no further than memory; the store opened at the end must still find the 3 of the
    // last flush that went through.
    store.set("currentLevel", 9.0);
    EXPECT_FALSE(store.flush());
    // The message names the record, then the temporary file, then the system's own reason, so that
    // the player can see which path is in the way.
    EXPECT_EQ(store.lastWriteProblem(), record().string() + ": temporary file Rec.xml.tmp: Is a directory");
    fs::remove_all(dir / "Rec.xml.tmp");
    FileKeyValueStore again(dir, "Rec");
    EXPECT_EQ(again.get("currentLevel"), StoredValue(3.0));
}

TEST_F(StorageFixture, AnythingButARegularFileIsMovedAsideUnreadAndKeptAsItWas) {
    struct Case {
        const char* what;
        // Puts the odd thing in the record's place. The link cases first make the real target at
        // the second path, so that a link and what it points to stay apart.
        std::function<void(const fs::path& at, const fs::path& aside)> make;
        const char* kind;
    } cases[] = {
        {"a folder", [](auto& at, auto&) { fs::create_directory(at); }, "a directory"},
        {"a named pipe", [](auto& at, auto&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }, "a named pipe"},
        {"a link to a folder",
         [](auto& at, auto& aside) {
             fs::create_directory(aside);
             fs::create_symlink(aside, at);
         },
         "a directory"},
        {"a link to a named pipe",
         [](auto& at, auto& aside) {
             ASSERT_EQ(::mkfifo(aside.c_str(), 0644), 0);
             fs::create_symlink(aside, at);
         },
         "a named pipe"},
    };
    for (auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(record(), dir / "elsewhere");
        const std::string expected = record().string() + ": not a regular file (" + c.kind + ")";
        // symlink_status looks at the entry itself and does not follow a link. Comparing the type
        // again after the move therefore shows that the link was moved, and not replaced by its
        // target.
        const auto before = fs::symlink_status(record()).type();
        // Goes through the helper because opening a named pipe for reading blocks until someone
        // opens it for writing.
        auto store = openUnblocked(dir);
        EXPECT_EQ(store->loadProblem(), expected) << c.what;
        EXPECT_FALSE(store->get("currentLevel")) << c.what;
        // What stood in the record's place is the player's: it is moved, never deleted or replaced.
        const fs::path kept = dir / "Rec.xml.unreadable";
        ASSERT_TRUE(store->trouble()) << c.what;
        EXPECT_EQ(store->trouble()->keptAs, kept) << c.what;
        EXPECT_EQ(fs::symlink_status(kept).type(), before) << c.what;
        // With the odd thing out of the way, saving must work as on a first run, and must still
        // leave alone what was kept.
        store->set("currentLevel", 2.0);
        EXPECT_TRUE(store->flush()) << c.what;
        EXPECT_EQ(fs::symlink_status(kept).type(), before) << c.what;
        EXPECT_EQ(FileKeyValueStore(dir, "Rec").get("currentLevel"), StoredValue(2.0)) << c.what;
        EXPECT_FALSE(fs::exists(dir / "Rec.xml.tmp")) << c.what;
    }
}

TEST_F(StorageFixture, ARecordThatDoesNotParseIsKeptAsDamagedUnderTheFirstFreeName) {
    // The closing record tag is left out, so a case that adds only a cut value stays malformed,
    // while the last case completes the record.
    const std::string good = R"(<record name="Rec"><value key="currentLevel" type="number">4</value>)";
    struct Case {
        const char* what;
        std::string text;
        std::vector<const char*> taken;  // names beside the record that something else holds
        const char* keptAs;              // "" when the record stays where it is
        bool keepsLevel;
    } cases[] = {
        {"cut off", good + R"(<value key="soun)", {}, "Rec.xml.damaged", true},
        {"not XML", "\x01\x02garbage", {}, "Rec.xml.damaged", false},
        {"XML but no record", "<progress level=\"4\"/>", {}, "Rec.xml.damaged", false},
        {"empty", "", {}, "Rec.xml.damaged", false},
        {"its name taken twice", "\x01\x02garbage", {"Rec.xml.damaged", "Rec.xml.damaged.1"}, "Rec.xml.damaged.2",
         false},
        {"a bad value in a sound record", good + R"(<value key="soundOn" type="number">yes</value></record>)", {}, "",
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(c.text);
        // Each taken name holds a text of its own, checked after the flush, so a move that
        // overwrote one would show.
        for (const char* name : c.taken) std::ofstream(dir / name) << "taken";
        FileKeyValueStore store(dir, "Rec");
        EXPECT_EQ(store.get("currentLevel").has_value(), c.keepsLevel);
        store.set("soundOn", true);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(FileKeyValueStore(dir, "Rec").get("soundOn"), StoredValue(true));
        for (const char* name : c.taken) EXPECT_EQ(fileText(dir / name), "taken") << name;
        // A bad value in a record that parses to its end costs only that value: no trouble is
        // reported and nothing is set aside.
        if (!*c.keptAs) {
            EXPECT_FALSE(store.trouble());
            EXPECT_FALSE(fs::exists(dir / "Rec.xml.damaged"));
            continue;
        }
        ASSERT_TRUE(store.trouble());
        EXPECT_EQ(store.trouble()->kind, RecordTrouble::Kind::Damaged);
        EXPECT_EQ(store.trouble()->what.rfind("damaged (", 0), 0u) << store.trouble()->what;
        EXPECT_EQ(store.trouble()->keptAs, dir / c.keptAs);
        EXPECT_EQ(fileText(dir / c.keptAs), c.text) << "kept byte for byte, past the first write";
    }
}

// A name too long to take the mark is a move that fails for root as well.
TEST_F(StorageFixture, ARecordThatCannotBeMovedAsideIsNeitherWrittenOverNorLost) {
    // With .xml the name has 251 characters. The temporary file's .tmp makes 255, which Linux file
    // systems commonly still take, but .damaged would make 259. So only the move aside fails, and
    // the refused write below is a choice of the store, not a limit of the file system.
    const std::string name(247, 'R');
    const fs::path file = dir / (name + ".xml");
    // An unfinished tag does not parse, so opening the store tries to set the file aside.
    std::ofstream(file) << "<record";
    FileKeyValueStore store(dir, name);
    ASSERT_TRUE(store.trouble());
    // An empty keptAs means that the file is still in its place, and notMoved then says why.
    EXPECT_EQ(store.trouble()->keptAs, fs::path());
    EXPECT_EQ(store.trouble()->notMoved, "file name too long");
    EXPECT_EQ(troubleLine(*store.trouble(), "starting afresh"),
              "frostwheel: " + file.string() + ": " + store.trouble()->what +
                  "; left as it is and not saved over (it cannot be moved aside: file name too long), starting afresh");
    store.set("currentLevel", 2.0);
    EXPECT_FALSE(store.flush());
    // Both messages carry the same two reasons, what is wrong with the file and why it cannot
    // move, but this one explains a write that was refused.
    EXPECT_EQ(store.lastWriteProblem(),
              file.string() + ": " + store.trouble()->what +
                  "; it cannot be moved aside (file name too long), so it is not written over");
    EXPECT_EQ(fileText(file), "<record");
    EXPECT_FALSE(fs::exists(store.tempPath()));
    // Once the player has taken it away, the record is written again.
    fs::rename(file, dir / "short.xml");
    // No value is set again: the one whose save was refused is still held, and flush() looks at
    // the folder afresh instead of repeating its earlier refusal.
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(FileKeyValueStore(dir, name).get("currentLevel"), StoredValue(2.0));
    EXPECT_EQ(fileText(dir / "short.xml"), "<record");
}

TEST_F(StorageFixture, AnUnreadableRecordIsKeptAsideOnceTheFolderAllowsIt) {
    write(R"(<record name="Rec"><value key="currentLevel" type="number">4</value></record>)");
    // Mode 0 denies reading even to the file's owner, but not to root, which is why the access is
    // narrowed below.
    ASSERT_EQ(::chmod(record().c_str(), 0), 0);
    // The folder and the file are the player's, who may change their permissions.
    constexpr unsigned PLAYER = testing::OrdinaryFileAccess::NOBODY;
    // Only root needs this step: for an ordinary user the folder and the file are already their
    // own. It has to come before the access is narrowed, since giving files away takes root's
    // rights.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.c_str(), PLAYER, PLAYER), 0);
        ASSERT_EQ(::chown(record().c_str(), PLAYER, PLAYER), 0);
    }
    testing::OrdinaryFileAccess asPlayer;
    // With root's access the permission bits would stop nothing, and the checks below would fail
    // without telling anything about the store.
    if (!asPlayer.active()) GTEST_SKIP() << "root's file access cannot be narrowed to an ordinary user's here";
    // Without write permission on the folder no file in it can be renamed, so the move aside
    // fails. It is taken away only now because the record had to be written first.
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    FileKeyValueStore store(dir, "Rec");
    EXPECT_EQ(store.loadProblem(), record().string() + ": not readable (permission denied)");
    ASSERT_TRUE(store.trouble());
    EXPECT_EQ(store.trouble()->kind, RecordTrouble::Kind::Unreadable);
    EXPECT_EQ(store.trouble()->notMoved, "permission denied") << "the folder is read-only";
    store.set("currentLevel", 1.0);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(fs::exists(record()));
    // A rename needs rights on the folder, not on the file. Once the folder is writable, the same
    // store can move the file aside although its mode is still 0, and then write the new record.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_TRUE(store.flush()) << store.lastWriteProblem();
    EXPECT_EQ(store.trouble()->keptAs, dir / "Rec.xml.unreadable");
    EXPECT_EQ(FileKeyValueStore(dir, "Rec").get("currentLevel"), StoredValue(1.0));
    // The file kept its mode of 0 through the move, so the right to read is given back before its
    // contents are compared.
    ASSERT_EQ(::chmod((dir / "Rec.xml.unreadable").c_str(), 0644), 0) << "the player's again";
    EXPECT_NE(fileText(dir / "Rec.xml.unreadable").find(">4</value>"), std::string::npos);
}

TEST_F(StorageFixture, ReadsARecordThroughALink) {
    std::ofstream(dir / "kept.xml") << R"(<record name="Rec"><value key="currentLevel" type="number">4</value>)"
                                     << "</record>";
    // A link is judged by what it points to: this one leads to a regular file and is read, while
    // links to a folder or a pipe are refused.
    fs::create_symlink(dir / "kept.xml", record());
    FileKeyValueStore store(dir, "Rec");
    EXPECT_EQ(store.loadProblem(), "");
    EXPECT_EQ(store.get("currentLevel"), StoredValue(4.0));
    store.set("currentLevel", 5.0);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(FileKeyValueStore(dir, "Rec").get("currentLevel"), StoredValue(5.0));
}

TEST_F(StorageFixture, AHugeRecordFileIsRefusedUnreadAndKeptAsideBeforeTheNextWrite) {
    // 60 times 1048576 is 62914560 bytes, the size in the expected message, against a limit of
    // 1048576.
    const std::uintmax_t size = 60u << 20;
    std::ofstream(record()) << R"(<record name="Rec"><value key="currentLevel" type="number">4</value>)";
    fs::resize_file(record(), size);  // sparse: the disk holds almost nothing
    FileKeyValueStore store(dir, "Rec");
    EXPECT_EQ(store.loadProblem(),
              record().string() + ": too large for a record (62914560 bytes, at most 1048576)");
    // The file starts with a well-formed level of 4, so finding no level shows that its beginning
    // was not used either.
    EXPECT_FALSE(store.get("currentLevel"));
    store.set("currentLevel", 2.0);
    ASSERT_TRUE(store.flush());
    EXPECT_LT(fs::file_size(record()), 1000u);
    // The full size shows that the whole file was kept, not a shortened copy.
    EXPECT_EQ(fs::file_size(dir / "Rec.xml.unreadable"), size);
}

TEST_F(StorageFixture, AWriteToAFolderThatCannotBeMadeFailsAndSaysWhy) {
    std::ofstream(dir / "plain") << "a file, not a folder";
    struct Case {
        fs::path folder;
        const char* reason;
    } cases[] = {
        {dir / "plain" / "frostwheel", "Not a directory"},
        {dir / "plain", "Not a directory"},
        {"/proc/fw-no-such-folder/frostwheel", "No such file or directory"},
        {"/proc", "temporary file Rec.xml.tmp: No such file or directory"},
    };
    // Opening under such a path counts as having no record yet, and the failure shows only when
    // flush() needs the folder. The folder /proc does exist, so there the write gets one step
    // further, and the message names the temporary file that could not be made.
    for (auto& c : cases) {
        FileKeyValueStore store(c.folder, "Rec");
        EXPECT_EQ(store.loadProblem(), "") << c.folder;  // nothing there: a first run
        EXPECT_EQ(store.lastWriteProblem(), "") << c.folder;
        store.set("currentLevel", 2.0);
        EXPECT_FALSE(store.flush()) << c.folder;
        EXPECT_EQ(store.lastWriteProblem(), (c.folder / "Rec.xml").string() + ": " + c.reason);
        // The value stays in memory for the rest of the run.
        EXPECT_EQ(store.get("currentLevel"), StoredValue(2.0)) << c.folder;
    }
    // A write that gets through again clears the complaint.
    FileKeyValueStore store(dir / "plain" / "frostwheel", "Rec");
    // No value was set on this store, yet flush() still tries to write and reports the failure.
    EXPECT_FALSE(store.flush());
    // The plain file was what stood in the way; without it flush() can create the missing folders
    // itself.
    fs::remove(dir / "plain");
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.lastWriteProblem(), "");
}

TEST_F(StorageFixture, KeepsOnlyTheKeysOfItsRecord) {
    // A value this long makes the file's size tell whether the dropped key is still written:
    // without it the record stays under 1000 bytes.
    const std::string blob(200000, 'x');
    struct Case {
        const char* how;
        std::function<std::unique_ptr<FileKeyValueStore>(const fs::path&)> open;
    } cases[] = {
        {"named when opened",
         [](auto& d) { return std::make_unique<FileKeyValueStore>(d, "Rec", std::vector<std::string>{"a", "b"}); }},
        {"named after opening",
         [](auto& d) {
             auto s = std::make_unique<FileKeyValueStore>(d, "Rec");
             // The store was opened without a list, so it has already read the whole record.
             // Naming the keys now must drop the other values, and no complaint about them may
             // remain.
             s->keepOnly({"a", "b"});
             return s;
         }},
    };
    for (auto& c : cases) {
        write(R"(<record name="Rec"><value key="a" type="number">1</value><value key="old" type="string">)" + blob +
              R"(</value><value key="odd" type="colour">red</value>)" +
              R"(<value key="b" type="boolean">true</value></record>)");
        auto store = c.open(dir);
        EXPECT_EQ(store->get("a"), StoredValue(1.0)) << c.how;
        EXPECT_EQ(store->get("b"), StoredValue(true)) << c.how;
        EXPECT_FALSE(store->get("old")) << c.how;
        // A value the record no longer holds is not a fault of the record, whatever its shape.
        EXPECT_EQ(store->loadProblem(), "") << c.how;
        // Setting a key outside the list raises no error, but the key must not reach the file.
        store->set("stray", std::string("ignored"));
        ASSERT_TRUE(store->flush());
        // Opened without a list, so that a key still left in the file would be seen.
        FileKeyValueStore everything(dir, "Rec");
        EXPECT_FALSE(everything.get("old")) << c.how;
        EXPECT_FALSE(everything.get("odd")) << c.how;
        EXPECT_FALSE(everything.get("stray")) << c.how;
        EXPECT_EQ(everything.get("a"), StoredValue(1.0)) << c.how;
        EXPECT_LT(fs::file_size(record()), 1000u) << c.how;
    }
}

TEST_F(StorageFixture, OpeningRemovesOnlyItsOwnLeftoverTemporaryFile) {
    write(R"(<record name="Rec"><value key="a" type="number">1</value></record>)");
    std::ofstream(dir / "Rec.xml.tmp") << "<record name=\"Rec\"><value key=\"a\" type=\"num";
    // These names come close to the store's own temporary file and would fall to a loose match:
    // another record's, one with a longer ending, one without .xml, and the same name one folder
    // down.
    const fs::path others[] = {dir / "Other.xml.tmp", dir / "Rec.xml.tmp.keep", dir / "Rec.tmp",
                               dir / "sub" / "Rec.xml.tmp"};
    fs::create_directories(dir / "sub");
    for (auto& p : others) std::ofstream(p) << "not the store's";
    FileKeyValueStore store(dir, "Rec");
    // No flush has run, so it is the opening alone that removed the leftover; the half-written
    // text in it must not replace the sound record either.
    EXPECT_FALSE(fs::exists(dir / "Rec.xml.tmp"));
    for (auto& p : others) EXPECT_EQ(fileText(p), "not the store's") << p;
    EXPECT_EQ(store.get("a"), StoredValue(1.0));
    // A folder under that name is not a leftover of a write: it stays.
    fs::create_directory(dir / "Rec.xml.tmp");
    FileKeyValueStore again(dir, "Rec");
    EXPECT_TRUE(fs::is_directory(dir / "Rec.xml.tmp"));
}

}  // namespace
}  // namespace fw
