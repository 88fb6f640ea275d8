#pragma once
// Class-level state of the game root: one instance for the whole run. What is fixed for the run
// sits in `run`; the rest is the state of the menus and the race of the moment. The contexts
// hand each object only the parts it reads or writes. A plain struct, so a test can build it fresh.

#include <memory>

#include "code/RaceShared.h"
#include "code/RunConfig.h"
#include "platform/Sound.h"
#include "platform/display/Clip.h"

namespace fw {

struct MainShared {
    RunConfig run;

    bool soundOn = false;
    double currentLevel = 1;
    double difficultyMod = 0;
    ControlFlags controls;
    RaceFlags raceFlags;
    RaceShared race;
    double currentCar = 0;
    bool showInstr = false;
    double bgDifference = 0;
    std::shared_ptr<SoundChannel> sfxCh;
    Clip::Ptr pausedRecipient = Clip::create("pausedRecipient");
};

}  // namespace fw
