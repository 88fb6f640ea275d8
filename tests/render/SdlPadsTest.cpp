// SDL's game controllers as the game hears them: a virtual controller (SDL's own, no device
// needed) plugged in, moved and pulled out reaches the stage as pad reports.

#include "platform/sdl/SdlPads.h"

#include <gtest/gtest.h>

#include <vector>

namespace fw {
namespace {

// Brings up only SDL's event subsystem and gives each test its own Stage. Events travel from SDL's
// queue through pump() into SdlPads, which reports on stage.pad, so a test must pump after each
// change before it looks at what was heard.
struct SdlPadsFixture : ::testing::Test {
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
    /// Every event SDL has queued, through the pads.
    void pump(SdlPads& pads) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.handle(e, stage);
    }
    Stage stage;
};

TEST_F(SdlPadsFixture, AVirtualControllerIsOpenedMovedAndClosedAsItComesAndGoes) {
    SdlPads pads;
    std::vector<PadEvent> heard;
    // Connected before the device is attached, so the Added report is caught; declared after
    // `heard`, so the connection ends before the vector its callback fills.
    ScopedConnection c = stage.pad.connect([&](const PadEvent& e) { heard.push_back(e); });
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    pump(pads);
    ASSERT_EQ(pads.connected(), 1);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().kind, PadEvent::Kind::Added);
    // This is SDL's instance id, as the lookup below needs; `device` is the device index, which
    // detaching takes.
    const int id = heard.back().pad;

    SDL_Joystick* stick = SDL_JoystickFromInstanceID(id);
    ASSERT_TRUE(stick);
    heard.clear();
    // The setters only store the virtual state; the joystick update below turns it into events
    // that pump() can read.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    pump(pads);
    // Flags gathered over the whole list let the three reports come in any order, among others.
    bool a = false, trigger = false, lean = false;
    for (const PadEvent& e : heard) {
        EXPECT_EQ(e.pad, id);
        a = a || (e.kind == PadEvent::Kind::ButtonDown && e.button == PadButton::A);
        trigger = trigger || (e.kind == PadEvent::Kind::Axis && e.axis == PadAxis::RightTrigger && e.value == 1);
        lean = lean || (e.kind == PadEvent::Kind::Axis && e.axis == PadAxis::LeftX && e.value == -1);
    }
    EXPECT_TRUE(a);
    EXPECT_TRUE(trigger);
    EXPECT_TRUE(lean);

    heard.clear();
    SDL_JoystickDetachVirtual(device);
    pump(pads);
    EXPECT_EQ(pads.connected(), 0);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().kind, PadEvent::Kind::Removed);
    EXPECT_EQ(heard.back().pad, id);
}

TEST(SdlPadAxis, RawValuesReadAsTheGameReadsThem) {
    EXPECT_EQ(padAxisValue(32767), 1);
    EXPECT_EQ(padAxisValue(-32768), -1);  // the one raw value beyond -32767 is held at -1
    EXPECT_EQ(padAxisValue(0), 0);
    // 16384 / 32767 is about 0.500015, hence the tolerance; the ends and the centre must be exact.
    EXPECT_NEAR(padAxisValue(16384), 0.5, 0.001);
}

}  // namespace
}  // namespace fw
