/*
 * Builds small catalogues in a temporary folder and checks what Catalog makes of them. A test
 * writes its XML through the fixture, then constructs a Catalog, whose constructor reads the files
 * and throws an AssetError saying where the fault lies. Good catalogues are instantiated and their
 * clips inspected; bad ones come from tables that pair a piece of XML with the expected message.
 * The last test loads the shipped assets instead.
 */
#include "platform/display/Catalog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fw {
namespace {

namespace fs = std::filesystem;

struct CatalogFixture : ::testing::Test {
    // Named after the running test, so tests running side by side do not delete each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("fw-catalog-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "catalog");
        fs::create_directories(dir / "art");
        // The box is 20 by 10 with the origin at its centre; the width expected of a scaled button
        // comes from it.
        std::ofstream(dir / "art/box.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10 -5 20 10" width="20" height="10"><rect x="-10" y="-5" width="20" height="10"/></svg>)";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Art whose viewBox numbers can be parsed but are too large to use: one by its size, the other
    // by its x.
    void hugeArt() {
        std::ofstream(dir / "art/huge.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1e8 1e8" width="1e8" height="1e8"/>)";
        std::ofstream(dir / "art/far.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-1e308 0 10 10"/>)";
    }
    // A sound file that exists with no bytes, so it is refused for being empty and not for being
    // missing.
    void emptySound() {
        fs::create_directories(dir / "sounds");
        std::ofstream(dir / "sounds/empty.wav").close();
    }
    // Opening the file truncates it, so each call replaces the last catalogue. The temporary
    // stream closes before the return, so a Catalog built next reads the whole text.
    void catalog(const std::string& xml) { std::ofstream(dir / "catalog/a.xml") << "<catalog>" << xml << "</catalog>"; }
    // Gives the message of the refusal, or an empty string when the catalogue loads. Only
    // AssetError is caught; another exception type would end the test as a failure.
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
    // Frames 1 and 10 stop the clip, and the keys scale trick from 0.2 at frame 2 to 1 at frame 6.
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
    // Frame 1 is a stop, so playback is started beyond it. Two steps reach frame 4, halfway from 2
    // to 6: 0.2 + 0.5 * 0.8 = 0.6.
    banner->gotoAndPlay(2);
    for (int i = 0; i < 2; ++i) banner->advanceFrame();
    EXPECT_DOUBLE_EQ(trick->scaleX(), 0.6);  // frame 4 of a 2..6 key run
    // Ten more steps would pass frame 10, but the stop there holds the clip.
    for (int i = 0; i < 10; ++i) banner->advanceFrame();
    EXPECT_EQ(banner->currentFrame(), 10);
    EXPECT_FALSE(banner->isPlaying());
}

// Each message is a fragment searched for within the error, unlike the exact comparisons in the
// later tables. A catalogue that loads gives an empty string and so fails the search.
TEST_F(CatalogFixture, NamesWhatIsMissing) {
    struct Case {
        const char* xml;
        const char* message;
    } cases[] = {
        {R"(<class name="Win"><child name="time" class="Nope"/></class>)", "class 'Win' child 'time' is of unknown class 'Nope'"},
        {R"(<class name="Win"><art src="art/missing.svg"/></class>)", "class 'Win' names missing art file 'assets/art/missing.svg'"},
        {R"(<class name="Win"/><class name="Win"/>)", "class 'Win' is defined twice"},
        {R"(<sound name="Music" src="sounds/none.wav"/>)", "sound 'Music' names missing file"},
        {R"(<sound name="Jump" src="sounds/empty.wav"/>)",
         "assets/catalog/a.xml: sound 'Jump' file 'assets/sounds/empty.wav' is empty"},
        {R"(<class name="Win"><key frame="2" target="ghost"/></class>)", "unknown child 'ghost'"},
        {R"(<class name="A"><child name="b" class="B"/></class><class name="B"><child name="a" class="A"/></class>)",
         "contains itself through child"},
        {R"(<class name="Win"><art src="art/huge.svg"/></class>)", "has no usable viewBox"},
        {R"(<class name="Win"><art src="art/far.svg"/></class>)", "assets/art/far.svg: the <svg> has no usable viewBox"},
    };
    // These files must be there before the loop, or their cases would report missing files.
    hugeArt();
    emptySound();
    for (auto& c : cases) {
        catalog(c.xml);
        EXPECT_NE(errorOf().find(c.message), std::string::npos) << errorOf();
    }
}

// require runs on a catalogue that has already loaded, so well-formed files can still fail here
// for lacking what is asked of them.
TEST_F(CatalogFixture, RequirementsNameTheMissingChildAndFrames) {
    catalog(R"(<class name="Win"><child name="nextLevel" class="B"/></class><class name="B" frames="1"><art src="art/box.svg"/></class>)");
    Catalog c(dir);
    EXPECT_NO_THROW(c.require({{"Win", {"nextLevel"}}}));
    try {
        c.require({{"Win", {"nextLevel", "time"}}});
        // Reached only if require did not throw.
        FAIL();
    } catch (const AssetError& e) {
        // nextLevel exists and is passed over; the message names just the child that is missing.
        EXPECT_STREQ(e.what(), "assets/catalog/a.xml: class 'Win' has no child 'time'");
    }
    // B has one frame where two are asked for, and in the next line no class is called Lost.
    EXPECT_THROW(c.require({{"B", {}, 2}}), AssetError);
    EXPECT_THROW(c.require({{"Lost", {}}}), AssetError);
}

// A marker at NaN or 1e308 reaches the physics when the race starts; a button there can never be
// hit. Every number is refused where the catalogue is read, and so is anything that is not one.
TEST_F(CatalogFixture, RefusesNumbersItCannotUse) {
    const std::string at = "assets/catalog/a.xml: class 'Level3' ";
    // Text that does not read as the right kind of number gets the short message, while a readable
    // number outside its range is told the range too: "1e400" overflows double, but "1e308" fits
    // it and only exceeds 1000000.
    struct Case {
        const char* element;
        std::string message;
    } cases[] = {
        {R"(<child name="carPosition1" class="Mark" x="nan"/>)", "child 'carPosition1': x \"nan\" is not a usable number"},
        {R"(<child name="carPosition1" class="Mark" y="-inf"/>)", "child 'carPosition1': y \"-inf\" is not a usable number"},
        {R"(<child name="carPosition1" class="Mark" x="1e400"/>)", "child 'carPosition1': x \"1e400\" is not a usable number"},
        {R"(<child name="carPosition1" class="Mark" x="1e308"/>)",
         "child 'carPosition1': x \"1e308\" is not a usable number (allowed -1000000 to 1000000)"},
        {R"(<child name="carPosition1" class="Mark" x="12px"/>)", "child 'carPosition1': x \"12px\" is not a usable number"},
        {R"(<child name="carPosition1" class="Mark" y=""/>)", "child 'carPosition1': y \"\" is not a usable number"},
        {R"(<child name="carPosition1" class="Mark" x="0x10"/>)", "child 'carPosition1': x \"0x10\" is not a usable number"},
        {R"(<child name="playBtn" class="Mark" rotation="inf"/>)", "child 'playBtn': rotation \"inf\" is not a usable number"},
        {R"(<child name="playBtn" class="Mark" scale="nan"/>)", "child 'playBtn': scale \"nan\" is not a usable number"},
        {R"(<child name="playBtn" class="Mark" scaleX="5000"/>)",
         "child 'playBtn': scaleX \"5000\" is not a usable number (allowed -1000 to 1000)"},
        {R"(<child name="playBtn" class="Mark" scaleY="1e-400x"/>)", "child 'playBtn': scaleY \"1e-400x\" is not a usable number"},
        {R"(<child name="playBtn" class="Mark" alpha="90"/>)", "child 'playBtn': alpha \"90\" is not a usable number (allowed 0 to 1)"},
        {R"(<child name="playBtn" class="Mark" width="nan"/>)", "child 'playBtn': width \"nan\" is not a usable number"},
        {R"(<child name="playBtn" class="Mark" height="-20"/>)",
         "child 'playBtn': height \"-20\" is not a usable number (allowed 0 to 1000000)"},
        {R"(<child name="playBtn" class="Mark" frame="2.5"/>)", "child 'playBtn': frame \"2.5\" is not a usable number"},
        {R"(<art src="art/box.svg" x="inf"/>)", "art 'art/box.svg': x \"inf\" is not a usable number"},
        {R"(<text name="time" size="nan">0</text>)", "text 'time': size \"nan\" is not a usable number"},
        {R"(<text name="time" size="1e7">0</text>)", "text 'time': size \"1e7\" is not a usable number (allowed 1 to 1000)"},
        {R"(<text name="time" width="1e300">0</text>)",
         "text 'time': width \"1e300\" is not a usable number (allowed 0 to 1000000)"},
        {R"(<text name="time" color="#fff">0</text>)", "text 'time': color \"#fff\" is not a colour (#rrggbb)"},
        {R"(<label outline="huge">GO</label>)", "label 'GO': outline \"huge\" is not a usable number"},
        {R"(<label outlineColor="0e2340">GO</label>)", "label 'GO': outlineColor \"0e2340\" is not a colour (#rrggbb)"},
        {R"(<child name="trick" class="Mark"/><key frame="1" target="trick" x="nan"/>)",
         "key for 'trick': x \"nan\" is not a usable number"},
        {R"(<child name="trick" class="Mark"/><key frame="1" target="trick" alpha="-1"/>)",
         "key for 'trick': alpha \"-1\" is not a usable number (allowed 0 to 1)"},
        {R"(<child name="trick" class="Mark"/><key frame="one" target="trick"/>)",
         "key for 'trick': frame \"one\" is not a usable number"},
        {R"(<stop frame=""/>)", "stop: frame \"\" is not a usable number"},
    };
    for (auto& c : cases) {
        // Mark is defined alongside so that children of that class resolve, leaving the tested
        // value as the one thing wrong.
        catalog(std::string(R"(<class name="Mark" bounds="-10 -10 20 20"/><class name="Level3" frames="2">)") + c.element +
                "</class>");
        // The whole text is compared, so a reworded message has to be changed here too.
        EXPECT_EQ(errorOf(), at + c.message);
    }
}

TEST_F(CatalogFixture, RefusesBoundsThatAreNotFourUsableNumbers) {
    // A wrong number is named by its place, the third being width and the fourth height; three or
    // five numbers fail on the count instead.
    struct Case {
        const char* bounds;
        const char* message;
    } cases[] = {
        {"0 0 nan 10", "bounds \"0 0 nan 10\": width \"nan\" is not a usable number"},
        {"1e9 0 10 10", "bounds \"1e9 0 10 10\": x \"1e9\" is not a usable number (allowed -1000000 to 1000000)"},
        {"0 0 10 -1", "bounds \"0 0 10 -1\": height \"-1\" is not a usable number (allowed 0 to 1000000)"},
        {"0 0 10", "bounds \"0 0 10\" needs four numbers (x y width height)"},
        {"0 0 10 10 10", "bounds \"0 0 10 10 10\" needs four numbers (x y width height)"},
        {"0 0 10px 10", "bounds \"0 0 10px 10\": width \"10px\" is not a usable number"},
    };
    for (auto& c : cases) {
        // bounds belongs to the class itself, so the message goes straight from the class to the
        // fault with no element named between.
        catalog(std::string(R"(<class name="Win" bounds=")") + c.bounds + R"("/>)");
        EXPECT_EQ(errorOf(), std::string("assets/catalog/a.xml: class 'Win': ") + c.message);
    }
}

// Frame counts and frame numbers far beyond any art are refused before anything is built, so a
// damaged file cannot ask for billions of frames.
TEST_F(CatalogFixture, RefusesFramesBeyondTheLimit) {
    // There is no trailing space, since the messages go on with either a colon for the class
    // itself or a space and an element.
    const std::string at = "assets/catalog/a.xml: class 'Win'";
    // A class may have 10000 frames, so 10001 is the first number refused. A list such as "2-5" is
    // under that limit but must also fit the class, here 3 frames. The twenty nines exceed a
    // 64-bit integer, and the message still repeats them in full.
    struct Case {
        const char* xml;
        std::string message;
    } cases[] = {
        {R"(<class name="Win" frames="2000000000"/>)", ": frames \"2000000000\" is not a usable number (allowed 1 to 10000)"},
        {R"(<class name="Win" frames="10001"><art src="art/box.svg" frames="1-10001"/></class>)",
         ": frames \"10001\" is not a usable number (allowed 1 to 10000)"},
        {R"(<class name="Win" frames="0"/>)", ": frames \"0\" is not a usable number (allowed 1 to 10000)"},
        {R"(<class name="Win" frames="3"><art src="art/box.svg" frames="2,1-2000000000"/></class>)",
         " art 'art/box.svg': frames \"2,1-2000000000\": frame 2000000000 is beyond 10000, the most a class may have"},
        {R"(<class name="Win" frames="3"><art src="art/box.svg" frames="99999999999999999999"/></class>)",
         " art 'art/box.svg': frames \"99999999999999999999\": frame 99999999999999999999 is beyond 10000, the most a class "
         "may have"},
        {R"(<class name="Win" frames="3"><art src="art/box.svg" frames="2-5"/></class>)",
         " art 'art/box.svg': frames \"2-5\" goes outside frames 1 to 3"},
        {R"(<class name="Win" frames="3"><art src="art/box.svg" frames="1x-3"/></class>)",
         " art 'art/box.svg': frames \"1x-3\" is not a frame list (like 1, 2-5 or 1,3,7-9)"},
        {R"(<class name="Win" frames="3"><art src="art/box.svg" frames=""/></class>)",
         " art 'art/box.svg': frames \"\" is not a frame list (like 1, 2-5 or 1,3,7-9)"},
        {R"(<class name="Win"><stop frame="2000000000"/></class>)",
         " stop: frame \"2000000000\" is not a usable number (allowed 1 to 10000)"},
        {R"(<class name="Win"><child name="a" class="Win2" frame="10001"/></class><class name="Win2"/>)",
         " child 'a': frame \"10001\" is not a usable number (allowed 1 to 10000)"},
        {R"(<class name="Win"><child name="a" class="Win2"/><key frame="2000000000" target="a"/></class><class name="Win2"/>)",
         " key for 'a': frame \"2000000000\" is not a usable number (allowed 1 to 10000)"},
    };
    for (auto& c : cases) {
        catalog(c.xml);
        EXPECT_EQ(errorOf(), at + c.message);
    }
}

// The accepted side of the rules above: spaces around numbers, exponents, a bare leading point, a
// plus sign, a long fraction and values exactly on a limit.
TEST_F(CatalogFixture, ReadsEveryFormOfNumberRealArtUses) {
    catalog(R"(<class name="Mark" bounds=" -10 -10  20 20 "/>
               <class name="Level3" frames="10000">
                 <child name="a" class="Mark" x="-14.879999999999999" y="1e2" scale=".5" rotation="+30" alpha="0.9"/>
                 <child name="b" class="Mark" x="-1000000" y=" 1000000 " width="40" height="0" frame="10000"/>
                 <art src="art/box.svg" frames="1, 3,7-9,9990-10000"/>
                 <text name="t" size="1000" color="#FFD166" outline="3">x</text>
                 <key frame="10000" target="a" scaleX="-1000" alpha="0"/>
               </class>)");
    Catalog c(dir);
    auto level = c.make("Level3");
    auto a = level->child("a");
    EXPECT_DOUBLE_EQ(a->x(), -14.879999999999999);
    EXPECT_DOUBLE_EQ(a->y(), 100);
    EXPECT_DOUBLE_EQ(a->scaleY(), 0.5);
    EXPECT_DOUBLE_EQ(a->rotation(), 30);
    EXPECT_DOUBLE_EQ(level->child("b")->y(), 1000000);
    // The width asked for replaces the 20 of Mark's bounds.
    EXPECT_DOUBLE_EQ(level->child("b")->width(), 40);
    // Elements are indexed in document order: a, b, the art, the text. The list holds 1 and 3,
    // three frames from 7-9 and eleven from 9990-10000: 2 + 3 + 11 = 16.
    EXPECT_EQ(c.clipClass("Level3")->elements[2].frames->size(), 16u);
    // The six hex digits become one number with red in the highest place.
    EXPECT_EQ(c.clipClass("Level3")->elements[3].style.color, 0xFFD166u);
}

// Only loads, with no instance made: a fault in the shipped files that the constructor refuses
// shows up here.
TEST(Catalog, LoadsTheShippedCatalogue) { EXPECT_NO_THROW(Catalog{FROSTWHEEL_ASSETS_DIR}); }

}  // namespace
}  // namespace fw
