#include "platform/display/Catalog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fw {
namespace {

namespace fs = std::filesystem;

struct CatalogFixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fw-catalog-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "catalog");
        fs::create_directories(dir / "art");
        std::ofstream(dir / "art/box.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10 -5 20 10" width="20" height="10"><rect x="-10" y="-5" width="20" height="10"/></svg>)";
    }
    void TearDown() override { fs::remove_all(dir); }
    void hugeArt() {
        std::ofstream(dir / "art/huge.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1e8 1e8" width="1e8" height="1e8"/>)";
    }
    void catalog(const std::string& xml) { std::ofstream(dir / "catalog/a.xml") << "<catalog>" << xml << "</catalog>"; }
    std::string errorOf() {
        try {
            Catalog c(dir);
        } catch (const AssetError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(CatalogFixture, BuildsInstancesWithChildrenTextsAndTimeline) {
    catalog(R"(<class name="Button" button="true"><art src="art/box.svg"/></class>
               <class name="Banner" frames="10">
                 <child name="trick" class="Button" x="5" scale="0.2"/>
                 <text name="label" x="0" y="0" width="100" size="20">Nice</text>
                 <key frame="2" target="trick" scale="0.2"/><key frame="6" target="trick" scale="1"/>
                 <stop frame="1"/><stop frame="10"/>
               </class>)");
    Catalog c(dir);
    auto banner = c.make("Banner");
    EXPECT_EQ(banner->className(), "Banner");
    EXPECT_FALSE(banner->isPlaying());  // stops on frame 1
    auto trick = banner->child("trick");
    ASSERT_TRUE(trick);
    EXPECT_TRUE(trick->buttonMode());
    EXPECT_DOUBLE_EQ(trick->width(), 20 * 0.2);
    EXPECT_EQ(banner->child("label")->text(), "Nice");
    banner->gotoAndPlay(2);
    for (int i = 0; i < 2; ++i) banner->advanceFrame();
    EXPECT_DOUBLE_EQ(trick->scaleX(), 0.6);  // frame 4 of a 2..6 key run
    for (int i = 0; i < 10; ++i) banner->advanceFrame();
    EXPECT_EQ(banner->currentFrame(), 10);
    EXPECT_FALSE(banner->isPlaying());
}

TEST_F(CatalogFixture, NamesWhatIsMissing) {
    struct Case {
        const char* xml;
        const char* message;
    } cases[] = {
        {R"(<class name="Win"><child name="time" class="Nope"/></class>)", "class 'Win' child 'time' is of unknown class 'Nope'"},
        {R"(<class name="Win"><art src="art/missing.svg"/></class>)", "class 'Win' names missing art file 'assets/art/missing.svg'"},
        {R"(<class name="Win"/><class name="Win"/>)", "class 'Win' is defined twice"},
        {R"(<sound name="Music" src="sounds/none.wav"/>)", "sound 'Music' names missing file"},
        {R"(<class name="Win"><key frame="2" target="ghost"/></class>)", "unknown child 'ghost'"},
        {R"(<class name="A"><child name="b" class="B"/></class><class name="B"><child name="a" class="A"/></class>)",
         "contains itself through child"},
        {R"(<class name="Win" frames="3"><art src="art/box.svg" frames="2-2147483647"/></class>)",
         "goes outside frames 1 to 3"},
        {R"(<class name="Win"><art src="art/huge.svg"/></class>)", "has no usable viewBox"},
    };
    hugeArt();
    for (auto& c : cases) {
        catalog(c.xml);
        EXPECT_NE(errorOf().find(c.message), std::string::npos) << errorOf();
    }
}

TEST_F(CatalogFixture, RequirementsNameTheMissingChildAndFrames) {
    catalog(R"(<class name="Win"><child name="nextLevel" class="B"/></class><class name="B" frames="1"><art src="art/box.svg"/></class>)");
    Catalog c(dir);
    EXPECT_NO_THROW(c.require({{"Win", {"nextLevel"}}}));
    try {
        c.require({{"Win", {"nextLevel", "time"}}});
        FAIL();
    } catch (const AssetError& e) {
        EXPECT_STREQ(e.what(), "assets/catalog/a.xml: class 'Win' has no child 'time'");
    }
    EXPECT_THROW(c.require({{"B", {}, 2}}), AssetError);
    EXPECT_THROW(c.require({{"Lost", {}}}), AssetError);
}

}  // namespace
}  // namespace fw
