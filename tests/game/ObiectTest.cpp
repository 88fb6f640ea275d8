#include "code/Obiect.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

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
