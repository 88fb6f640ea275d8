// The level art shows each hazard zone exactly where it kills: the drawing of a zone reaches all
// four of its edges and never goes past them, and the crash effects' list of zones is the
// level's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "code/LevelStore.h"

namespace {

using fw::LevelRecord;
using fw::LevelStore;

constexpr double PX = 30;  // level pixels per world unit

struct Box {
    double x1 = std::numeric_limits<double>::infinity(), y1 = x1;
    double x2 = -std::numeric_limits<double>::infinity(), y2 = x2;
    void add(double x, double y) {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
};

Box zoneOf(const LevelRecord& r) {
    // A hazard record stands at rotation 0 + pi/2: `width` is its vertical half-extent.
    return {(r.x - r.height) * PX, (r.y - r.width) * PX, (r.x + r.height) * PX, (r.y + r.width) * PX};
}

/// The reach of everything a group draws (its unfilled zone rectangle left out). A shape it
/// cannot bound fails the test: art must not reach further than it can be seen to.
Box drawnBounds(const pugi::xml_node& group, const std::string& where) {
    Box b;
    for (const pugi::xml_node& el : group.children()) {
        const std::string_view tag = el.name();
        if (std::string_view(el.attribute("fill").as_string()) == "none") continue;
        if (el.attribute("stroke")) ADD_FAILURE() << where << ": a stroked " << tag << " reaches past its points";
        if (tag == "rect") {
            const double x = el.attribute("x").as_double(), y = el.attribute("y").as_double();
            b.add(x, y);
            b.add(x + el.attribute("width").as_double(), y + el.attribute("height").as_double());
        } else if (tag == "polygon") {
            std::istringstream points(el.attribute("points").as_string());
            double x, y;
            char comma;
            while (points >> x >> comma >> y) b.add(x, y);
        } else if (tag == "circle") {
            const double cx = el.attribute("cx").as_double(), cy = el.attribute("cy").as_double();
            const double r = el.attribute("r").as_double();
            b.add(cx - r, cy - r);
            b.add(cx + r, cy + r);
        } else {
            ADD_FAILURE() << where << ": cannot bound a " << tag;
        }
    }
    return b;
}

TEST(HazardArt, EveryZoneIsDrawnToItsEdgesAndNoFurther) {
    // The art is written to 0.1 level pixel; a zone's drawing may fall short of an edge by less
    // than a screen pixel and must not pass one.
    constexpr double PAST = 0.11, SHORT = 0.6;
    int zones = 0;
    for (int n = 1; n <= LevelStore::LEVEL_COUNT; ++n) {
        const std::string file = std::string(FROSTWHEEL_ASSETS_DIR) + "/art/levels/level" + std::to_string(n) + ".svg";
        pugi::xml_document svg;
        ASSERT_TRUE(svg.load_file(file.c_str())) << file;
        std::map<std::string, pugi::xml_node> groups;
        for (const pugi::xml_node& g : svg.child("svg").children("g"))
            if (const char* id = g.attribute("id").as_string(); *id) groups[id] = g;

        auto records = LevelStore::byName("level" + std::to_string(n));
        for (std::size_t i = 0; i < records.size(); ++i) {
            const LevelRecord& r = records[i];
            if (std::string_view(r.name) != "death") continue;
            const std::string where = "level " + std::to_string(n) + " zone r" + std::to_string(i);
            auto g = groups.find("r" + std::to_string(i));
            ASSERT_NE(g, groups.end()) << where << " is not drawn";
            const Box want = zoneOf(r), got = drawnBounds(g->second, where);
            ++zones;
            EXPECT_NEAR(got.x1, want.x1 + SHORT / 2, SHORT / 2 + PAST) << where;
            EXPECT_NEAR(got.x2, want.x2 - SHORT / 2, SHORT / 2 + PAST) << where;
            if (want.y2 - want.y1 < 1) {
                // A zone without height is drawn as a line a screen pixel or two thick about it.
                EXPECT_LE(got.y2 - got.y1, 2.5) << where;
                EXPECT_NEAR((got.y1 + got.y2) / 2, (want.y1 + want.y2) / 2, PAST) << where;
            } else {
                EXPECT_NEAR(got.y1, want.y1 + SHORT / 2, SHORT / 2 + PAST) << where;
                EXPECT_NEAR(got.y2, want.y2 - SHORT / 2, SHORT / 2 + PAST) << where;
            }
        }
    }
    EXPECT_EQ(zones, 183);
}

TEST(HazardArt, TheCrashEffectsKnowEveryZoneThatCanFreeAWheel) {
    pugi::xml_document catalog;
    const std::string file = std::string(FROSTWHEEL_ASSETS_DIR) + "/catalog/levels.xml";
    ASSERT_TRUE(catalog.load_file(file.c_str())) << file;
    for (int n = 1; n <= LevelStore::LEVEL_COUNT; ++n) {
        const std::string name = "Level" + std::to_string(n) + "Hazards";
        pugi::xml_node looks = catalog.child("catalog").find_child_by_attribute("class", "name", name.c_str());
        ASSERT_TRUE(looks) << name;
        std::vector<Box> marked;
        for (const pugi::xml_node& m : looks.children("child")) {
            const std::string_view look = m.attribute("name").as_string();
            EXPECT_TRUE(look == "spikes" || look == "icicles" || look == "water") << name << ": " << look;
            const double x = m.attribute("x").as_double(), y = m.attribute("y").as_double();
            const double w = m.attribute("width").as_double(), h = m.attribute("height").as_double();
            marked.push_back({x - w / 2, y - h / 2, x + w / 2, y + h / 2});
        }
        std::size_t zones = 0;
        for (const LevelRecord& r : LevelStore::byName("level" + std::to_string(n))) {
            if (std::string_view(r.name) != "death" || r.width <= 0) continue;
            ++zones;
            const Box z = zoneOf(r);
            const bool found = std::any_of(marked.begin(), marked.end(), [&](const Box& m) {
                return std::fabs(m.x1 - z.x1) < 0.02 && std::fabs(m.x2 - z.x2) < 0.02 && std::fabs(m.y1 - z.y1) < 0.02 &&
                       std::fabs(m.y2 - z.y2) < 0.02;
            });
            EXPECT_TRUE(found) << name << ": no marker for the zone at x " << r.x << ", y " << r.y;
        }
        EXPECT_EQ(marked.size(), zones) << name;
    }
}

}  // namespace
