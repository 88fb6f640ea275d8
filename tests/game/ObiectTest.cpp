/*
 * Checks how a marker's name becomes a physics prop: first the name parser alone, then the bodies
 * built for levels 1 to 20. The second test recomputes each dynamic body's mass from the size,
 * shape and density kept on its prop, so a wrong extent or shape shows up as a mass difference.
 */
#include "code/Obiect.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// A fitting name is poz, a shape letter, two density digits for units and tenths, then the class
// name: pozB12Crate gives B, 1.2 and Crate. Any other name leaves both strings empty and the
// density 0.
TEST(Obiect, PropMarkerNamesAreReadCharacterByCharacter) {
    struct Case {
        const char* name;
        const char* shape;
        double density;
        const char* className;
    } cases[] = {
        {"pozC05Snowball", "C", 0.5, "Snowball"},
        {"pozB12Crate", "B", 1.2, "Crate"},
        {"pozc10Crate", "c", 1.0, "Crate"},  // lower-case c is a box, density digits 1 and 0 give 1.0
        {"pozD30IceBlock", "D", 3.0, "IceBlock"},
        {"pozC5xBall", "", 0, ""},           // density digits must be digits
        {"pozC05", "", 0, ""},               // no class name
        {"carPosition1", "", 0, ""},
    };
    for (auto& c : cases) {
        PropMarker m = PropMarker::parse(c.name);
        EXPECT_EQ(m.shape, c.shape) << c.name;
        EXPECT_DOUBLE_EQ(m.density, c.density) << c.name;
        EXPECT_EQ(m.className, c.className) << c.name;
    }
}

}  // namespace
}  // namespace fw

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

TEST(Obiect, EveryLevelBuildsItsMarkersIntoPropsAndCheckpoints) {
    testing::SimGame g;
    g.toTitle();
    int circles = 0, checkpoints = 0;
    for (int level = 1; level <= 20; ++level) {
        g.game().playGame(level, false);
        for (auto& prop : g.game().raceObjects().props) {
            const physics::Body& body = *prop->bodyB;
            // Each prop's graphic takes its marker's size and stands at the container's origin
            // until the first display sync.
            EXPECT_NEAR(prop->tag->graphic->width(), prop->bodyWidth, 1e-6);
            if (prop->bodyName == "checkPoint") {
                ++checkpoints;
                EXPECT_EQ(body.kind(), physics::BodyKind::Static);
                EXPECT_EQ(prop->tag->name, "checkPoint");
                EXPECT_FALSE(prop->tag->hit);
                continue;
            }
            EXPECT_EQ(prop->tag->name, "object");
            EXPECT_EQ(body.kind(), physics::BodyKind::Dynamic);
            // A box 60 by 30 has halves 1 and 0.5, so its area is 4 * 1 * 0.5 = 2 and its mass at
            // density 0.5 is 1. Only an upper-case C takes the circle's area.
            const double half = prop->bodyWidth / 2 / 30;
            const double area = prop->bodyShape == "C" ? M_PI * half * half
                                                       : 4 * half * (prop->bodyHeight / 2 / 30);
            circles += prop->bodyShape == "C";
            EXPECT_NEAR(body.mass(), prop->bodyDensity * area, 1e-3 * body.mass()) << prop->bodyName;
        }
        g.game().resetLevel();
    }
    // Without these floors the test would also pass if no level had built a prop.
    EXPECT_GE(checkpoints, 15);
    EXPECT_GT(circles, 0);
}

}  // namespace
}  // namespace fw
