// The text faces are checked when a renderer is made, as the catalogue checks the art: without
// them the game stops at start-up with a message, instead of showing screens without a word.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/display/Catalog.h"
#include "platform/display/Stage.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlRenderer.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Points FROSTWHEEL_FONTS at `dir` (or clears it) for its lifetime.
class FontsVariable {
public:
    explicit FontsVariable(const std::optional<fs::path>& dir) {
        // Copied into a string because the pointer from getenv may not survive the setenv below.
        // An empty optional means the variable was unset, which differs from being set to nothing.
        if (const char* old = std::getenv("FROSTWHEEL_FONTS")) m_old = old;
        if (dir)
            setenv("FROSTWHEEL_FONTS", dir->c_str(), 1);
        else
            unsetenv("FROSTWHEEL_FONTS");
    }
    // Puts the earlier state back, so nested uses unwind correctly as long as they end in reverse
    // order, as locals do.
    ~FontsVariable() {
        if (m_old)
            setenv("FROSTWHEEL_FONTS", m_old->c_str(), 1);
        else
            unsetenv("FROSTWHEEL_FONTS");
    }

private:
    std::optional<std::string> m_old;
};

// A software renderer drawing into a picture: no window, no video driver.
struct Canvas {
    // Declared before the renderer because members are initialised in that order and the renderer
    // needs the surface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 350, 262, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Canvas() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

struct FontCheck : ::testing::Test {
    // Carries the test's name, so tests of this fixture do not share a folder.
    fs::path dir = fs::temp_directory_path() /
                   ("fw-fonts-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::path installed(bool bold) {
        // Clears the variable for the length of the call, so the answer is the face found without
        // it and not one in the test's own folder.
        FontsVariable configured(std::nullopt);
        return SdlRenderer::fontFile(bold);
    }
    void SetUp() override {
        // Removes what an interrupted earlier run may have left, since the tests rely on starting
        // without faces.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string errorOf() {
        FontsVariable fonts(dir);
        Canvas canvas;
        try {
            // The check happens in the constructor, so nothing needs drawing. An empty return
            // means the renderer was made; exceptions other than AssetError pass through and fail
            // the test.
            SdlRenderer draw(canvas.renderer, dir);
        } catch (const AssetError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(FontCheck, AMissingOrBrokenFaceStopsTheRendererNamingIt) {
    const std::string regular = (dir / "DejaVuSans.ttf").string(), bold = (dir / "DejaVuSans-Bold.ttf").string();
    struct Case {
        bool regularFace, boldFace, emptyRegular;
        std::string message;  ///< how the message starts; the font library says the rest
    } cases[] = {
        {false, false, false, "fonts: cannot open " + regular + ": No such file or directory"},
        {true, false, false, "fonts: cannot open " + bold + ": No such file or directory"},
        {false, true, false, "fonts: cannot open " + regular + ": No such file or directory"},
        {false, true, true, "fonts: " + regular + " is not a usable font: "},
    };
    for (auto& c : cases) {
        // Each row starts from an empty folder, or faces copied for the row before would hide a
        // missing one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.regularFace) fs::copy_file(installed(false), regular);
        if (c.boldFace) fs::copy_file(installed(true), bold);
        // The file opens but holds no font, which gives a different message from a missing file.
        if (c.emptyRegular) std::ofstream(regular).close();
        std::string error = errorOf();
        // Compares only the beginning. With both faces missing the regular one is named, so it is
        // checked first.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
    }
}

TEST_F(FontCheck, TextIsDrawnWithTheFacesOfTheFolder) {
    fs::copy_file(installed(false), dir / "DejaVuSans.ttf");
    fs::copy_file(installed(true), dir / "DejaVuSans-Bold.ttf");
    FontsVariable fonts(dir);
    Canvas canvas;
    Stage stage;
    TextStyle style;
    style.size = 60;
    stage.root().addChild(Clip::createText("word", "WWW", style));
    {
        SdlRenderer draw(canvas.renderer, dir);
        draw.draw(stage, canvas.surface->w, canvas.surface->h, 1.0);
        // Carries out the queued drawing, so the surface holds the text before its pixels are read
        // below.
        SDL_RenderPresent(canvas.renderer);
    }
    // The stage is dark blue; white letters make red bright somewhere.
    const auto* px = static_cast<const Uint8*>(canvas.surface->pixels);
    bool lettered = false;
    // In RGBA32 the first of a pixel's four bytes is red. Rows are stepped by pitch, which may
    // exceed four times the width.
    for (int y = 0; y < canvas.surface->h; ++y)
        for (int x = 0; x < canvas.surface->w; ++x) lettered |= px[y * canvas.surface->pitch + 4 * x] > 0x80;
    EXPECT_TRUE(lettered);
}

TEST_F(FontCheck, TheRunnersShotStopsWithoutTheFaces) {
    FontsVariable fonts(dir);
    Stage stage;
    // SetUp left the folder without faces. A result of 0 from rfind at position 0 means that the
    // returned message starts with this text.
    EXPECT_EQ(writeScreenshot(stage, dir, 64, 48, dir / "shot.png").rfind("fonts: cannot open ", 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
}

}  // namespace
}  // namespace fw
