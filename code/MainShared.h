#pragma once
// Class-level state of the game root: one instance for the whole run, handed to the classes that
// need it through their contexts. A plain struct, so a test can build it fresh.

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

/// The controls as the keys and the touch overlays hold them; a race start releases them all.
struct ControlFlags {
    bool isUp = false, isDown = false, isLeft = false, isRight = false, spacePress = false;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("isUp", isUp), v("isDown", isDown), v("isLeft", isLeft), v("isRight", isRight), v("spacePress", spacePress);
    }
};

/// The flags of the race of the moment; every race starts from fresh ones.
struct RaceFlags {
    bool gameStarted = false;
    bool gameOver = false;
    bool levelPass = false;
    double fallNr = 1;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("gameStarted", gameStarted), v("gameOver", gameOver), v("levelPass", levelPass), v("fallNr", fallNr);
    }
};

/// What the running race made that the bike, the props and the contact rules reach; the race's
/// teardown drops it whole.
struct RaceShared {
    std::vector<physics::Body*> dinamicObjects;
    Bike* masina = nullptr;
    Clip::Ptr interfata;
};

/// Where the game's promotions and outbound links lead: settings of the build.
struct PromotionSettings {
    /// The maker's web server; the feed's path is appended to it.
    std::string feedServer = "http://promo.frostwheel.example";
    static constexpr const char* FEED_PATH = "/reclm/mobilegames.xml";
    std::string androidStoreLink = "market://search?q=pub:Frostwheel%20Games";
    std::string iosStoreLink = "itms-apps://apps.frostwheel.example/developer/frostwheel-games/id1000000136";
    std::string socialPage = "https://social.frostwheel.example/frostwheelgames";
    std::string androidBannerId = "ca-app-pub-0000000000000136/1000000001";
    std::string androidInterstitialId = "ca-app-pub-0000000000000136/1000000002";
    std::string iosBannerId = "ca-app-pub-0000000000000136/2000000001";
    std::string iosInterstitialId = "ca-app-pub-0000000000000136/2000000002";

    std::string feedAddress() const { return feedServer + FEED_PATH; }
};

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
    PromotionSettings promotion;

    bool soundOn = false;
    double currentLevel = 1;
    double difficultyMod = 0;
    ControlFlags controls;
    RaceFlags raceFlags;
    RaceShared race;
    std::unique_ptr<custom_contact_listener> contact_listener;
    double currentCar = 0;
    bool showInstr = false;
    Clip::Ptr bigAdContainer;
    bool bigAdContainerOn = false;
    double bgDifference = 0;
    std::array<std::string, 8> textArray{"Nice",    "Excelent",  "Good",      "Well done",
                                         "Awesome", "Fantastic", "Ice Cold!", "Cool"};
    std::string buttonSnd;
    std::shared_ptr<SoundChannel> sfxCh;
    Clip::Ptr pausedRecipient = Clip::create("pausedRecipient");

    MainShared();
    ~MainShared();
};

}  // namespace fw
