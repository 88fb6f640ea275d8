// The crash effects on their own: clips over a level container, started at a crash and moved
// by the race tick until they are gone, the same in every race.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "code/CrashEffects.h"
#include "platform/display/Catalog.h"

namespace fw {
namespace {

constexpr double WORLD_SCALE = 30;

/// How many clips of each class the effects show at the moment.
std::map<std::string, int> shownClasses(const CrashEffects& fx) {
    std::map<std::string, int> out;
    for (const Clip::Ptr& c : fx.layer().children())
        if (c->visible() && c->alpha() > 0) ++out[c->className()];
    return out;
}

std::vector<ClipPose> poses(const CrashEffects& fx) {
    std::vector<ClipPose> out;
    for (const Clip::Ptr& c : fx.layer().children()) out.push_back(c->pose());
    return out;
}

TEST(CrashEffects, EachCrashShowsItsOwnEffectAndThenSettlesStill) {
    Catalog catalog{FROSTWHEEL_ASSETS_DIR};
    // Level 3: a spike bed at x 92.3 .. 93.1 on the ground at y 7.06, icicles at x 39.3 .. 44.9
    // with their tips at y 3.75, the kill floor's water from y 9.01 down.
    struct Case {
        const char* what;
        CrashPart part;
        physics::Vec2 at;
        const char* effect;  ///< the class that must show
        const char* notShown;
    } cases[] = {
        {"a wheel on the spike bed", CrashPart::FrontWheel, {92.7, 6.8}, "FxShard", "FxDrop"},
        {"a wheel under the icicles", CrashPart::RearWheel, {42.0, 4.0}, "FxShard", "FxDrop"},
        {"a wheel in the kill floor", CrashPart::RearWheel, {50.0, 9.0}, "FxDrop", "FxShard"},
        {"the rider on the ground", CrashPart::Rider, {20.0, 6.5}, "FxPuff", "FxShard"},
    };
    for (const Case& c : cases) {
        Clip::Ptr container = Clip::create("level");
        CrashEffects fx(catalog, container, 3, WORLD_SCALE);
        ASSERT_FALSE(fx.zones().empty()) << "level 3's hazard looks are in the catalogue";
        ASSERT_EQ(container->children().back().get(), &fx.layer()) << "drawn over the bike";
        EXPECT_TRUE(fx.settled());

        fx.show(c.part, c.at);
        auto shown = shownClasses(fx);
        EXPECT_GT(shown[c.effect], 0) << c.what;
        EXPECT_EQ(shown[c.notShown], 0) << c.what;
        EXPECT_FALSE(fx.settled()) << c.what;
        const auto started = poses(fx);
        fx.step();
        EXPECT_NE(poses(fx), started) << c.what << " moves";

        // Within the thirty ticks before the results take over, or soon after, it is gone...
        for (int i = 0; i < 40; ++i) fx.step();
        EXPECT_TRUE(fx.settled()) << c.what;
        EXPECT_TRUE(shownClasses(fx).empty()) << c.what;
        // ... and nothing of it moves any more.
        const auto still = poses(fx);
        for (int i = 0; i < 30; ++i) fx.step();
        EXPECT_EQ(poses(fx), still) << c.what;
    }
}

TEST(CrashEffects, TheSameCrashLooksTheSameInEveryRace) {
    Catalog catalog{FROSTWHEEL_ASSETS_DIR};
    auto ride = [&](int level) {
        Clip::Ptr container = Clip::create("level");
        CrashEffects fx(catalog, container, level, WORLD_SCALE);
        fx.show(CrashPart::FrontWheel, {92.7, 6.8});
        for (int i = 0; i < 8; ++i) fx.step();
        fx.show(CrashPart::Rider, {93.0, 6.0});
        for (int i = 0; i < 5; ++i) fx.step();
        return poses(fx);
    };
    EXPECT_EQ(ride(3), ride(3));
    EXPECT_NE(ride(3), ride(4));
}

}  // namespace
}  // namespace fw
