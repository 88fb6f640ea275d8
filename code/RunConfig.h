#pragma once
// What is fixed for the whole run: the stage's sizes and offsets (worked out once from the display
// at start-up), the device and the category the game is built for, where its promotions and
// outbound links lead, and the praise texts. Read everywhere, written only at start-up.

#include <array>
#include <string>

namespace fw {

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

struct RunConfig {
    static constexpr int STAGEWIDTH = 700;
    static constexpr int STAGEHEIGHT = 525;
    /// The visible stage at the display's shape: as high as the design, as wide as the display
    /// allows; STAGEOFFSETTO0 is where the visible left edge lies in stage units.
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
    /// The device is played by touch (a phone or a tablet): the screens lead with the touch
    /// controls and keep their words large enough for a phone held at arm's length.
    bool touchDevice = false;
    std::string TRACK_ID = "136";
    PromotionSettings promotion;
    std::array<std::string, 8> textArray{"Nice",    "Excelent",  "Good",      "Well done",
                                         "Awesome", "Fantastic", "Ice Cold!", "Cool"};
    /// The menus' click sound, by class name.
    std::string buttonSnd;
};

}  // namespace fw
