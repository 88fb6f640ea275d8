/*
 * Drives PictureBudget by hand, without a network or a decoder, to pin down which pictures it
 * admits. Each request is announced with made, gets its body with arrived, and has its verdict
 * drained by takeTurns; after that handOut or forget tells the budget what became of it. Costs are
 * width x height x 4 bytes, so 10x10 counts 400. The order of these calls is what the tests vary,
 * because a verdict depends on what was held when the request was made.
 */
#include "platform/net/PictureBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/net/TestPng.h"

namespace fw {
namespace {

/// A PNG's first chunks: enough for its declared size, which is all a budget reads.
std::string declaring(int width, int height) { return testing::pngFile(width, height, 8, 6, false, ""); }

// Its pixel buffer has the full size for its dimensions, 900 bytes for 15x15, so that a handed-out
// picture can weigh less than its file declared.
PicturePtr pictureOf(int width, int height) {
    auto p = std::make_shared<Picture>();
    p->width = width;
    p->height = height;
    p->rgba.resize(std::size_t(width) * height * 4);
    return p;
}

struct Verdict {
    PictureBudget::RequestId id;
    bool admitted;
    // Lets whole vectors of verdicts be compared, which checks their order as well as their
    // values.
    bool operator==(const Verdict&) const = default;
};

// Drains the turns that are ready and stops at the first request still without its body. Turns are
// used up by this, so a second call gives nothing new.
std::vector<Verdict> takeTurns(PictureBudget& budget) {
    std::vector<Verdict> verdicts;
    while (auto turn = budget.nextTurn()) verdicts.push_back({turn->id, turn->admitted});
    return verdicts;
}

TEST(PictureBudget, RefusesTheFirstInRequestOrderThatPassesItWhateverArrivesFirst) {
    // 400 + 1600 bytes fit, the third (1600 more) passes the budget, the fourth (100) fits again.
    const std::string bodies[] = {declaring(10, 10), declaring(20, 20), declaring(20, 20), declaring(5, 5)};
    const std::vector<Verdict> expected = {{1, true}, {2, true}, {3, false}, {4, true}};
    // With 4, 3, 2, 1 the first three arrivals yield no verdict and the last releases all four.
    // With 3, 4, 1, 2 the arrival of 1 releases one verdict, and that of 2 the other three.
    const std::vector<std::vector<int>> arrivals = {{1, 2, 3, 4}, {4, 3, 2, 1}, {3, 4, 1, 2}, {2, 4, 3, 1}};
    for (const std::vector<int>& order : arrivals) {
        SCOPED_TRACE(::testing::PrintToString(order));
        // 2150 bytes: the first two take 2000, the third would make 3600 and is refused without
        // being charged, and the fourth makes 2100.
        PictureBudget budget(400 + 1600 + 100 + 50);
        for (PictureBudget::RequestId id = 1; id <= 4; ++id) budget.made(id);
        std::vector<Verdict> verdicts;
        for (int id : order) {
            budget.arrived(id, bodies[id - 1]);
            for (const Verdict& v : takeTurns(budget)) verdicts.push_back(v);
        }
        EXPECT_EQ(verdicts, expected);
        EXPECT_EQ(budget.waiting(), 0u);
    }
}

TEST(PictureBudget, ARequestThatEndsWithoutABodyTakesNoTurnAndHoldsUpNone) {
    PictureBudget budget(1000);
    budget.made(1);
    budget.made(2);
    budget.arrived(2, declaring(10, 10));
    EXPECT_FALSE(budget.nextTurn()) << "the second waits for the first";
    // Just the body that has arrived is counted, not the first request, which has none yet.
    EXPECT_EQ(budget.waiting(), 1u);
    budget.forget(1);  // it failed, or was cancelled, before its body came
    EXPECT_EQ(takeTurns(budget), (std::vector<Verdict>{{2, true}}));
}

TEST(PictureBudget, AnEarlierPictureCountsAsItStoodWhenTheLaterRequestWasMade) {
    // Budget 1000; the first picture declares 900 (15x15), the second 800 (10x20).
    enum class Then { HeldWhole, HeldScaled, HandleGone, DidNotDecode, Cancelled };
    // A first picture counted at its declared 900 bytes refuses the second, as 900 + 800 passes
    // 1000. Scaled to 100 bytes it leaves room, 100 + 800, but only for a request made after the
    // hand-out.
    struct Case {
        const char* name;
        Then then;
        bool secondMadeAfter;  ///< made after what happened to the first, or before it
        bool secondAdmitted;
    } cases[] = {
        {"held whole, made after", Then::HeldWhole, true, false},
        {"held scaled to 100 bytes, made after", Then::HeldScaled, true, true},
        {"held scaled to 100 bytes, made before", Then::HeldScaled, false, false},
        {"handle gone, made after", Then::HandleGone, true, true},
        {"handle gone, made before", Then::HandleGone, false, false},
        {"did not decode, made after", Then::DidNotDecode, true, true},
        {"did not decode, made before", Then::DidNotDecode, false, false},
        {"cancelled, made after", Then::Cancelled, true, true},
        {"cancelled, made before", Then::Cancelled, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureBudget budget(1000);
        budget.made(1);
        budget.arrived(1, declaring(15, 15));
        ASSERT_EQ(takeTurns(budget), (std::vector<Verdict>{{1, true}}));
        if (!c.secondMadeAfter) budget.made(2);
        // Keeps the handed-out picture alive until the second verdict. The HandleGone case drops
        // handOut's result instead, so its picture is released at once.
        DecodedPicture shown;
        switch (c.then) {
            case Then::HeldWhole: shown = budget.handOut(1, {PictureContent::Raster, pictureOf(15, 15)}); break;
            case Then::HeldScaled: shown = budget.handOut(1, {PictureContent::Raster, pictureOf(5, 5)}); break;
            case Then::HandleGone: budget.handOut(1, {PictureContent::Raster, pictureOf(15, 15)}); break;
            case Then::DidNotDecode: budget.handOut(1, {PictureContent::CannotDecode, nullptr}); break;
            case Then::Cancelled: budget.forget(1); break;
        }
        if (c.secondMadeAfter) budget.made(2);
        budget.arrived(2, declaring(10, 20));
        EXPECT_EQ(takeTurns(budget), (std::vector<Verdict>{{2, c.secondAdmitted}}));
    }
}

TEST(PictureBudget, AHandedOutPictureCountsWhileAnyCopyOfItLives) {
    // On the heap, so that it can be destroyed while a picture it handed out is still alive.
    auto budget = std::make_unique<PictureBudget>(1000);
    budget->made(1);
    budget->arrived(1, declaring(15, 15));
    takeTurns(*budget);
    // This handle lives to the end of the test, yet the third request is admitted. What counts is
    // the handle from handOut and its copies, not other owners of the same picture.
    const PicturePtr original = pictureOf(15, 15);
    DecodedPicture shown = budget->handOut(1, {PictureContent::Raster, original});
    EXPECT_EQ(shown.picture.get(), original.get()) << "the game gets the very picture";
    PicturePtr copy = shown.picture;
    shown.picture.reset();
    budget->made(2);
    budget->arrived(2, declaring(10, 20));
    EXPECT_EQ(takeTurns(*budget), (std::vector<Verdict>{{2, false}})) << "a copy still holds the picture";
    copy.reset();
    budget->made(3);
    budget->arrived(3, declaring(10, 20));
    EXPECT_EQ(takeTurns(*budget), (std::vector<Verdict>{{3, true}}));

    // The third request's 800 bytes were admitted and not handed out, so a tiny picture of 4 bytes
    // is used here to fit beside them.
    budget->made(4);
    budget->arrived(4, declaring(1, 1));
    takeTurns(*budget);
    PicturePtr outliving = budget->handOut(4, {PictureContent::Raster, pictureOf(1, 1)}).picture;
    budget.reset();
    outliving.reset();  // nothing left to tell: nothing happens
}

}  // namespace
}  // namespace fw
