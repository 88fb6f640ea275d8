// A crash in a real race is seen: the contact rules free a wheel or throw the rider off, and the
// effect shows over the bike at once, while the race ends as it always has.

#include <gtest/gtest.h>

#include <string>

#include "code/Bike.h"
#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

const Clip* findNamed(const Clip& clip, const std::string& name) {
    if (clip.name() == name) return &clip;
    for (const Clip::Ptr& c : clip.children())
        if (const Clip* found = findNamed(*c, name)) return found;
    return nullptr;
}

int shownOf(const Clip& layer, const std::string& className) {
    int n = 0;
    for (const Clip::Ptr& c : layer.children()) n += c->className() == className && c->visible() && c->alpha() > 0;
    return n;
}

TEST(CrashEffectsRace, AFreedWheelAndAThrownRiderAreSeenTheMomentTheyHappen) {
    struct Case {
        const char* what;
        const char* script;  ///< from the title into the crash
        bool (*crashed)(const Bike&);
        const char* effect;
    } cases[] = {
        // Level 3 on the throttle alone lands on a spike bed after about 12.7 s.
        {"a wheel on spikes", "start 3\nkey down Up\n", [](const Bike& b) { return b.isDead1 || b.isDead2; }, "FxShard"},
        // Level 1 on the throttle, leaning back and hopping, goes over backwards.
        {"the rider thrown off", "start 1\nkey down Up\nkey down Left\nkey down Space\n",
         [](const Bike& b) { return b.isDead; }, "FxPuff"},
    };
    for (const Case& c : cases) {
        SimGame g;
        g.toTitle();
        g.run(c.script);
        int ticks = 0;
        while (g.game().raceRunning() && !c.crashed(*g.shared().race.masina) && ticks < 30 * 20) {
            g.frames(1);
            ++ticks;
        }
        ASSERT_TRUE(g.game().raceRunning()) << c.what;
        ASSERT_TRUE(c.crashed(*g.shared().race.masina)) << c.what << ": no crash in 20 s";
        const Clip* layer = findNamed(g.game().root(), "crashEffects");
        ASSERT_NE(layer, nullptr) << c.what;
        EXPECT_GT(shownOf(*layer, c.effect), 0) << c.what;
        // The effect changes nothing of the race's end.
        g.frames(31);
        EXPECT_TRUE(g.showing("Lost")) << c.what;
    }
}

}  // namespace
}  // namespace fw
