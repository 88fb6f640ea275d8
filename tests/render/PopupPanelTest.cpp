// The boxes of the pause screen and of the exit popup hide what lies beneath them: the race's
// clock or the lost screen's words must not read through a question the player has to answer.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/sdl/SvgArt.h"
#include "tests/support/AssetText.h"

namespace fw {
namespace {

std::string asset(const std::string& name) { return testing::assetText(name); }

TEST(PopupPanels, TheirBoxesAreAtLeastNinetyFivePercentOpaque) {
    const struct {
        const char* art;
        Rect viewBox;
        Rect body;  ///< the box inside its rounded corners, in the picture's units
    } panels[] = {
        {"art/screens/panel_pause.svg", {-4, -6, 368, 344}, {22, 22, 316, 286}},
        {"art/screens/panel_popup.svg", {-4, -6, 448, 214}, {22, 22, 396, 156}},
    };
    for (const auto& p : panels) {
        SvgArt art(asset(p.art));
        ASSERT_TRUE(art.usable()) << p.art;
        const int w = static_cast<int>(p.viewBox.width), h = static_cast<int>(p.viewBox.height);
        SDL_Surface* s = art.rasterise(p.viewBox, w, h);
        ASSERT_NE(s, nullptr) << p.art;
        int least = 255;
        for (int y = static_cast<int>(p.body.y - p.viewBox.y); y < p.body.y + p.body.height - p.viewBox.y; ++y) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            for (int x = static_cast<int>(p.body.x - p.viewBox.x); x < p.body.x + p.body.width - p.viewBox.x; ++x)
                least = std::min<int>(least, row[x * 4 + 3]);
        }
        SDL_FreeSurface(s);
        EXPECT_GE(least, 0.95 * 255) << p.art << ": the thinnest part of the box";
    }
}

}  // namespace
}  // namespace fw
