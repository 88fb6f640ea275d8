/*
 * Exercises FileBlobStore on real files: each test has a folder named after it and writes, reads,
 * removes or sets aside a record there. Results are checked through return values, through
 * problem() and trouble(), and by looking into the folder directly. A record that cannot be read
 * or used is expected to move to a neighbouring name, which frees its own name for the next write.
 * When that move fails, the old bytes must stay where they are.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/Storage.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

struct BlobStoreTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fw-blob-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The folder has the same name at each run, so whatever a killed run left behind is cleared
    // first.
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(BlobStoreTest, BytesSurviveAReopenWholeAndRemovalLeavesNone) {
    // The length is given because a plain C string would end at the zero after "ride". 23 counts
    // the 22 characters and the literal's closing zero, so the record also ends in a zero byte.
    const std::string bytes("ride\0with\xff\x01 every byte", 23);
    {
        FileBlobStore blob(dir, "FrostwheelRide4.fwr");
        EXPECT_EQ(blob.read(), std::nullopt) << "nothing stored yet";
        EXPECT_EQ(blob.problem(), "");
        ASSERT_TRUE(blob.write(bytes));
        // The bytes reach the record by a rename, so a finished write leaves no temporary file.
        EXPECT_FALSE(fs::exists(blob.tempPath()));
    }
    FileBlobStore again(dir, "FrostwheelRide4.fwr");
    EXPECT_EQ(again.read(), bytes);
    EXPECT_TRUE(again.remove());
    EXPECT_EQ(again.read(), std::nullopt);
    EXPECT_TRUE(again.remove()) << "removing nothing leaves nothing";
}

TEST_F(BlobStoreTest, AFailedWriteKeepsTheOldBytesAndSaysWhy) {
    FileBlobStore blob(dir, "G.bin");
    ASSERT_TRUE(blob.write("old"));
    // A folder in the temporary file's place makes the write fail before the rename.
    fs::create_directories(blob.tempPath());
    EXPECT_FALSE(blob.write("new"));
    EXPECT_NE(blob.problem().find("G.bin"), std::string::npos) << blob.problem();
    EXPECT_EQ(blob.read(), "old");
    // With the blocking folder gone, only the size can make the next write fail.
    fs::remove(blob.tempPath());
    EXPECT_FALSE(blob.write(std::string(FileBlobStore::MAX_BYTES + 1, 'x')));
    EXPECT_NE(blob.problem().find("too large"), std::string::npos) << blob.problem();
    EXPECT_EQ(blob.read(), "old");
}

TEST_F(BlobStoreTest, ReadsUpToItsLimitWhateverTheFileSaysOfItsSize) {
    // Reads to the end of the stream without asking for a size, so it also gets the whole of a
    // file that reports none.
    const auto fileText = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string ride(20000, 'r'), atLimit(FileBlobStore::MAX_BYTES, 'r');
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> place;
        std::string bytes;  // what the read gives; unread when `problem` is set
        std::string problem;
    } cases[] = {
        {"a ride's size", [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << ride; }, ride, ""},
        {"exactly at the limit", [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << atLimit; }, atLimit, ""},
        {"one byte past it",
         [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << atLimit << 'r'; }, "",
         "too large for a record (2097153 bytes, at most 2097152)"},
        // The system gives this file's size as 0 and its bytes only as they are read: the read
        // must go on past the size it was told.
        {"more than its size says", [](const fs::path& f) { fs::create_symlink("/proc/self/cmdline", f); },
         fileText("/proc/self/cmdline"), ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        FileBlobStore blob(dir, "G.bin");
        // The file is placed after the store is opened, so the outcome is that of read() and not
        // of the constructor.
        c.place(blob.path());
        const std::optional<std::string> read = blob.read();
        EXPECT_EQ(blob.problem(), c.problem.empty() ? "" : blob.path().string() + ": " + c.problem);
        if (!c.problem.empty()) {
            EXPECT_EQ(read, std::nullopt);
            EXPECT_TRUE(fs::exists(dir / "G.bin.unreadable"));
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->empty());
        EXPECT_TRUE(*read == c.bytes) << read->size() << " bytes read of " << c.bytes.size();
        // Rides are read at start-up and at every race start: the bytes read hold no room for the
        // limit's worth.
        EXPECT_LT(read->capacity(), c.bytes.size() + FileBlobStore::MAX_BYTES / 4);
    }
}

TEST_F(BlobStoreTest, OnlyAFileIsReadTheRestMovesAsideAndAKilledWritesLeftoverGoes) {
    std::ofstream(dir / "G.bin.tmp") << "half a ride";
    // Opening the store is what clears the leftover: no read or write has run when the next line
    // looks for it.
    FileBlobStore blob(dir, "G.bin");
    EXPECT_FALSE(fs::exists(dir / "G.bin.tmp"));
    // The folder is given a child so that the last check can tell a move with its contents from an
    // empty folder made anew.
    fs::create_directories(dir / "G.bin" / "the player's");
    EXPECT_EQ(blob.read(), std::nullopt);
    EXPECT_NE(blob.problem().find("not a regular file"), std::string::npos) << blob.problem();
    ASSERT_TRUE(blob.trouble());
    EXPECT_EQ(blob.trouble()->kind, RecordTrouble::Kind::Unreadable);
    EXPECT_TRUE(blob.remove()) << "nothing is left in the record's place";
    EXPECT_TRUE(blob.write("ride"));
    EXPECT_TRUE(fs::is_directory(dir / "G.bin.unreadable" / "the player's")) << "the player's folder is kept whole";
}

TEST_F(BlobStoreTest, BytesTheirOwnerCannotUseAreKeptAsDamagedAndNeverReplaced) {
    struct Case {
        const char* what;
        std::string name;
        const char* keptAs;  // "" when the move cannot be made
    } cases[] = {
        {"beside themselves", "G.bin", "G.bin.damaged"},
        {"under a name too long to take the mark", std::string(247, 'G') + ".bin", ""},
    };
    // The long name has 247 + 4 = 251 characters. With .tmp it reaches 255, the usual limit for a
    // file name on Linux, so writes still work; with .damaged it would be 259, so the move fails.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileBlobStore blob(dir, c.name);
        ASSERT_TRUE(blob.write("old ride"));
        ASSERT_EQ(blob.read(), "old ride");
        // The store itself read these bytes without complaint; it is their user who finds them
        // unusable and passes the reason, which then appears in brackets in trouble().
        blob.setAsideDamaged("no ride header");
        ASSERT_TRUE(blob.trouble());
        EXPECT_EQ(blob.trouble()->what, "damaged (no ride header)");
        const bool moved = *c.keptAs != '\0';
        // Out of the way, the record takes new bytes; in the way, neither a write nor a removal
        // touches the old ones.
        EXPECT_EQ(blob.write("new ride"), moved);
        EXPECT_EQ(blob.problem().find("so it is not written over") != std::string::npos, !moved) << blob.problem();
        EXPECT_EQ(blob.read(), moved ? "new ride" : "old ride");
        EXPECT_EQ(blob.remove(), moved);
        // The old bytes are looked for where they ended up: under the new name after a move,
        // otherwise still in the record's place.
        std::ifstream kept(moved ? dir / c.keptAs : blob.path());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old ride");
    }
}

}  // namespace
}  // namespace fw
