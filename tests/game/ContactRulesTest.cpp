/*
 * Checks which race flags a contact between two tagged bodies sets, by handing contacts straight
 * to the listener, so no physics step or real overlap is needed. The fixture makes bodies whose
 * user data points at a tag, and the tests then read the result from the shared flags, the
 * listener's air flags and the tags themselves.
 */
#include "code/custom_contact_listener.h"

#include <gtest/gtest.h>

#include <map>

#include "code/BodyTag.h"

namespace fw {
namespace {

// Bodies tagged like the race's, in a world of their own; contacts are handed to the listener
// as the physics step would hand them.
struct ContactFixture : ::testing::Test {
    RaceFlags flags;
    RaceShared race;
    // The listener is built from flags and race, so both must be declared before it; a test resets
    // or reads flags directly to work with the listener's results.
    custom_contact_listener listener{flags, race};
    std::unique_ptr<physics::World> world = physics::createWorld({0, 9}, true);
    std::map<std::string, std::unique_ptr<BodyTag>> tags;

    physics::Body* body(const std::string& name, const std::string& nume = "") {
        auto tag = std::make_unique<BodyTag>();
        tag->graphic = Clip::create();
        tag->name = name;
        tag->nume = nume;
        physics::BodyDef d;
        d.userData = tag.get();
        // The body keeps a raw pointer to the tag, so the map owns it; moving the unique_ptr
        // leaves the tag's address unchanged. The size suffix keeps a second "terrain" from
        // replacing, and so freeing, the first one's tag.
        tags[name + "#" + std::to_string(tags.size())] = std::move(tag);
        return world->createBody(d);
    }
    physics::Body* tagged(const std::string& name) {
        if (name == "RoataF" || name == "RoataB") return body(name, "Roata");
        // This body has no tag at all, unlike the "null" row, whose body carries a tag with that
        // word as its name.
        if (name == "none") {
            physics::BodyDef d;
            return world->createBody(d);
        }
        return body(name);
    }
    void begin(physics::Body* a, physics::Body* b) {
        physics::Contact c{a, b};
        listener.BeginContact(c);
    }
    void end(physics::Body* a, physics::Body* b) {
        physics::Contact c{a, b};
        listener.EndContact(c);
    }
};

TEST_F(ContactFixture, EveryPairOfTagsHasItsEffectInBothDirections) {
    struct Case {
        const char* a;
        const char* b;
        bool gameOver, levelPass;
        double fallNrAdded;
        bool inAir;
    } cases[] = {
        {"Corp", "terrain", true, false, 0, true},    {"Corp", "object", true, false, 0, true},
        {"Corp", "death", false, false, 0, true},     {"Corp", "finish", false, false, 0, true},
        {"Corp", "checkPoint", false, false, 0, true}, {"RoataF", "terrain", false, false, 0, false},
        {"RoataB", "terrain", false, false, 0, false}, {"Masina", "terrain", false, false, 0, false},
        {"RoataF", "object", false, false, 0, false},  {"Air", "terrain", false, false, 0, false},
        {"Air", "object", false, false, 0, true},      {"Air", "death", false, false, 0, true},
        {"RoataF", "checkPoint", false, false, 1, true}, {"Masina", "checkPoint", false, false, 1, true},
        {"RoataF", "death", true, false, 0, true},     {"RoataB", "death", true, false, 0, true},
        {"Masina", "death", true, false, 0, true},     {"Masina", "finish", false, true, 0, true},
        {"RoataF", "finish", false, false, 0, true},   {"object", "terrain", false, false, 0, true},
        {"null", "terrain", false, false, 0, true},    {"none", "terrain", false, false, 0, true},
        {"none", "death", false, false, 0, true},
    };
    for (auto& c : cases) {
        for (bool swapped : {false, true}) {
            // The flags outlive each pass, so they are reset here. Starting fallNr at 1 makes a
            // checkpoint row expect 1 + 1 = 2, and starting every air flag true means a false
            // isInAir() can only come from this contact.
            flags.gameOver = flags.levelPass = false;
            flags.fallNr = 1;
            listener.inAirF = listener.inAirB = listener.inAirOF = listener.inAirOB = true;
            // Fresh bodies for each order matter because a checkpoint's tag remembers being hit:
            // reused in the swapped pass, it would add 0 where the row expects 1.
            physics::Body* a = tagged(c.a);
            physics::Body* b = tagged(c.b);
            if (swapped) std::swap(a, b);
            begin(a, b);
            std::string what = std::string(c.a) + " on " + c.b + (swapped ? " (swapped)" : "");
            EXPECT_EQ(flags.gameOver, c.gameOver) << what;
            EXPECT_EQ(flags.levelPass, c.levelPass) << what;
            EXPECT_EQ(flags.fallNr, 1 + c.fallNrAdded) << what;
            EXPECT_EQ(listener.isInAir(), c.inAir) << what;
        }
    }
}

TEST_F(ContactFixture, FlagsFollowTheLastBeginOrEndNotACount) {
    physics::Body* wheel = tagged("RoataF");
    physics::Body* boardA = tagged("terrain");
    physics::Body* boardB = tagged("terrain");
    begin(wheel, boardA);
    begin(wheel, boardB);
    EXPECT_FALSE(listener.isInAir());
    end(wheel, boardA);  // still on board B, yet the flag says airborne
    EXPECT_TRUE(listener.isInAir());
    physics::Body* sensor = tagged("Air");
    begin(sensor, boardB);
    // One sensor contact with terrain clears both of these flags, whereas the wheel's contacts
    // above are made by one wheel body.
    EXPECT_FALSE(listener.inAirOF);
    EXPECT_FALSE(listener.inAirOB);
    end(sensor, boardB);
    EXPECT_TRUE(listener.isInAir());
}

TEST_F(ContactFixture, ACheckpointCountsOnceAndTheFinishMarksTheChassis) {
    physics::Body* wheel = tagged("RoataB");
    physics::Body* checkpoint = tagged("checkPoint");
    begin(wheel, checkpoint);
    // The same pair begins again with its bodies exchanged, and the count is still expected to be
    // 2, with the hit mark on the checkpoint's own tag.
    begin(checkpoint, wheel);
    EXPECT_EQ(flags.fallNr, 2);
    EXPECT_TRUE(BodyTag::of(checkpoint)->hit);
    physics::Body* chassis = tagged("Masina");
    begin(tagged("finish"), chassis);
    EXPECT_TRUE(flags.levelPass);
    EXPECT_TRUE(BodyTag::of(chassis)->finished);
}

}  // namespace
}  // namespace fw
