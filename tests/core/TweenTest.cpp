/*
 * Steps a Tweener by hand and checks where clips stand: to() takes its duration in seconds,
 * advance() in milliseconds.
 */
#include "platform/Tween.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(Tween, LinearAndEasedCurvesLandOnTheTarget) {
    struct Case {
        Ease ease;
        // Eased in and out, a quarter of the time gives 2 × 0.25² = 0.125 of the way, so 12.5 of
        // 100.
        double atQuarter;
    } cases[] = {{Ease::Linear, 25}, {Ease::QuadInOut, 12.5}};
    for (auto& c : cases) {
        Tweener tweens;
        auto clip = Clip::create();
        tweens.to(clip, TweenProperty::X, 100, 1.0, c.ease);
        tweens.advance(250);
        EXPECT_NEAR(clip->x(), c.atQuarter, 1e-9);
        tweens.advance(800);
        EXPECT_DOUBLE_EQ(clip->x(), 100);
        EXPECT_EQ(tweens.running(), 0u);
    }
}

TEST(Tween, ANewTweenOfTheSamePropertyStartsFromWhereTheValueIs) {
    Tweener tweens;
    auto marker = Clip::create();
    tweens.to(marker, TweenProperty::X, 157.65, 0.2, Ease::Linear);
    tweens.advance(100);
    double midway = marker->x();
    tweens.to(marker, TweenProperty::X, 12.65, 0.2, Ease::Linear);
    EXPECT_EQ(tweens.running(), 1u);
    tweens.advance(100);
    // The first tween is at 78.825 when replaced, so halfway through the second is 45.7375.
    EXPECT_NEAR(marker->x(), (midway + 12.65) / 2, 1e-9);
    tweens.advance(100);
    EXPECT_DOUBLE_EQ(marker->x(), 12.65);
}

TEST(Tween, AClipThatIsGoneEndsItsTween) {
    Tweener tweens;
    auto clip = Clip::create();
    tweens.to(clip, TweenProperty::Alpha, 0, 1.0, Ease::Linear);
    clip.reset();
    // Only 10 of 1000 ms pass, so the tween cannot have ended by running out.
    tweens.advance(10);
    EXPECT_EQ(tweens.running(), 0u);
}

}  // namespace
}  // namespace fw
