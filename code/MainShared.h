#pragma once
// Class-level state of the game root: one instance for the whole run, reached from every class
// that needs it. A plain struct, so a test can build it fresh.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sound.h"
#include "platform/display/Clip.h"
#include "platform/physics/Physics.h"

namespace fw {

class Bike;
class custom_contact_listener;

struct MainShared {
    static constexpr int STAGEWIDTH = 700;
    static constexpr int STAGEHEIGHT = 525;
    int STAGEWIDTHScale = 700;
    int STAGEHEIGHTScale = 525;
    int STAGEOFFSETTO0 = 0;
    double rescaleRatio = 0;
    std::string gameName = "Frostwheel";
    static constexpr const char* ANDROID_DEVICE = "android";
    static constexpr const char* iOS_DEVICE = "ios";
    std::string TYPE_DEVICE = ANDROID_DEVICE;
    static constexpr const char* CATEGORY_0 = "strategy";
    static constexpr const char* CATEGORY_1 = "hunting-shooting";
    static constexpr const char* CATEGORY_2 = "car-bike";
    static constexpr const char* CATEGORY_3 = "platformer";
    std::string TYPE_CATEGORY = CATEGORY_2;
    std::string TRACK_ID = "136";

    bool soundOn = false;
    double currentLevel = 1;
    double difficultyMod = 0;
    bool gameStarted = false;
    bool gameOver = false;
    bool levelPass = false;
    bool isUp = false, isDown = false, isLeft = false, isRight = false, spacePress = false;
    std::vector<physics::Body*> dinamicObjects;
    std::unique_ptr<custom_contact_listener> contact_listener;
    Bike* masina = nullptr;
    double currentCar = 0;
    double fallNr = 1;
    bool showInstr = false;
    Clip::Ptr bigAdContainer;
    bool bigAdContainerOn = false;
    double bgDifference = 0;
    std::array<std::string, 8> textArray{"Nice",    "Excelent",  "Good",      "Well done",
                                         "Awesome", "Fantastic", "Ice Cold!", "Cool"};
    Clip::Ptr interfata;
    std::string buttonSnd;
    std::shared_ptr<SoundChannel> sfxCh;
    Clip::Ptr pausedRecipient = Clip::create("pausedRecipient");

    MainShared();
    ~MainShared();
};

}  // namespace fw
