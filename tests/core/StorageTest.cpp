#include "platform/Storage.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fw {
namespace {

namespace fs = std::filesystem;

struct StorageFixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fw-storage-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& text) { std::ofstream(dir / "Rec.xml") << text; }
};

TEST_F(StorageFixture, KeepsTypedValuesAcrossARestart) {
    {
        FileKeyValueStore store(dir, "Rec");
        store.set("soundOn", false);
        store.set("currentLevel", 7.0);
        store.set("name", std::string("a<b&c"));
        ASSERT_TRUE(store.flush());
    }
    FileKeyValueStore again(dir, "Rec");
    EXPECT_EQ(again.get("soundOn"), StoredValue(false));
    EXPECT_EQ(again.get("currentLevel"), StoredValue(7.0));
    EXPECT_EQ(again.get("name"), StoredValue(std::string("a<b&c")));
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
        write(c.text);
        FileKeyValueStore store(dir, "Rec");
        EXPECT_NE(store.loadProblem(), "") << c.text;
        EXPECT_EQ(store.get("currentLevel").has_value(), c.hasLevel) << c.text;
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
    store.set("currentLevel", 9.0);
    EXPECT_FALSE(store.flush());
    fs::remove_all(dir / "Rec.xml.tmp");
    FileKeyValueStore again(dir, "Rec");
    EXPECT_EQ(again.get("currentLevel"), StoredValue(3.0));
}

}  // namespace
}  // namespace fw
