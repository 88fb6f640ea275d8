/*
 * Takes the game from launch to its title: fits the stage to the display, runs the loading bar and
 * makes the one-time setup. The bar advances on each frame until it reaches frame 99, then drops
 * its frame connection and sets m_rootPlaying, which showTitle clears again. The first showTitle
 * call sets the starting values through initiateOnce before it turns to music and ads, which rely
 * on them.
 */
#include <cmath>

#include "code/LevelStore.h"
#include "code/Main.h"
#include "code/custom_contact_listener.h"

namespace fw {

void Main::resize() {
    // In double and held to MAX_SIDE whatever the host reports (0, negative, INT_MAX), so the ratio
    // and the scaled widths below stay finite and far inside int, with room for the camera's sums.
    static constexpr double MAX_SIDE = 1 << 16;  // far beyond any display's side
    // Orders the sides by length, so portrait and landscape give the same result. A size with a
    // side of zero or less leaves both outputs untouched, which keeps the values set before.
    auto longAndShort = [](ScreenSize s, double& longSide, double& shortSide) {
        const double a = s.width, b = s.height;
        if (!(a > 0 && b > 0)) return false;
        longSide = std::min(std::max(a, b), MAX_SIDE);
        shortSide = std::min(std::min(a, b), MAX_SIDE);
        return true;
    };
    double W = RunConfig::STAGEWIDTH, H = RunConfig::STAGEHEIGHT;  // a display that reports no size
    longAndShort(m_platform.host.fullScreenSize(), W, H);
    auto& host = m_platform.host;
    if (m_shared.run.TYPE_DEVICE == RunConfig::ANDROID_DEVICE && host.immersiveAvailable() && host.immersiveSupported()) {
        host.enterImmersive();
        longAndShort(host.immersiveSize(), W, H);  // a size it cannot tell leaves the full screen's
    }
    m_shared.run.STAGEHEIGHTScale = static_cast<int>(H);
    m_shared.run.rescaleRatio = W / H;
    // For a 1920 by 1080 display the ratio is about 1.778, so the width becomes 933 and the offset
    // -116: half of the 233 beyond 700 is 116.5, and the cast cuts towards zero.
    m_shared.run.STAGEWIDTHScale = static_cast<int>(525 * m_shared.run.rescaleRatio);
    m_shared.run.STAGEOFFSETTO0 = static_cast<int>(-((m_shared.run.STAGEWIDTHScale - 700) / 2.0));
}

void Main::startPreloader() {
    m_rootPlaying = false;
    m_splash = {};
    m_splash.clip = m_platform.catalog.make("preloaderScreen");
    m_splash.clip->setName("preloaderScreen");
    m_root->addChild(m_splash.clip);
    m_splash.tick = m_platform.stage.enterFrame.connect([this] { updatePreloader(); });
}

// Reports are ignored once the bar has finished, and a total of zero or less is refused before the
// division. Adding 0.5 before the floor rounds to the nearest percent: 2 of 3 bytes give 67.
void Main::onProgress(double bytesLoaded, double bytesTotal) {
    if (!m_splash.tick.connected() || bytesTotal <= 0) return;
    m_splash.percent = std::floor(bytesLoaded / bytesTotal * 100 + 0.5);
}

void Main::updatePreloader() {
    Splash& splash = m_splash;
    splash.loadingTime += 100 / (splash.timeP * splash.fpsP);
    // The slower of time and loading leads. With loadingTime at 40, a reported 25 percent shows
    // frame 25 and a reported 80 shows frame 40; with no report, time alone moves the bar.
    double position = (splash.percent && *splash.percent < splash.loadingTime) ? *splash.percent
                                                                               : std::ceil(splash.loadingTime);
    Clip::Ptr bar = splash.clip ? splash.clip->child("preloaderBar") : nullptr;
    // Held to at least 1, so that a report of 0 percent still gives a valid frame.
    int frame = static_cast<int>(std::max(1.0, position));
    if (bar) bar->gotoAndStop(frame);
    if (frame >= 99) {
        splash.tick.disconnect();
        m_rootPlaying = true;
    }
}

void Main::showTitle(bool first) {
    m_rootPlaying = false;
    screens.titleScreen = addStage("TitleScreen");
    // m_initiatedOnce guards the setup even if first is passed again, since a second run would
    // connect each stage handler twice and put the progress back to its start.
    if (first && !m_initiatedOnce) {
        m_initiatedOnce = true;
        initiateOnce();
        m_promotionHolder = m_platform.catalog.make("mobileBigAd");
        m_promotionHolder->setName("mobileBigAd");
        // Added to the stage's root and not to m_root, which is emptied between screens.
        m_platform.stage.root().addChild(m_promotionHolder);
        auto& st = m_platform.stage;
        m_appConnections.emplace_back(m_shared.pausedRecipient->clicked.connect([this](ClickEvent&) {
            m_platform.host.requestRedraw();
        }));
        m_appConnections.emplace_back(st.activated.connect([this] { onActivate(); }));
        m_appConnections.emplace_back(st.deactivated.connect([this] { onDeactivate(); }));
        m_appConnections.emplace_back(st.keyDown.connect([this](KeyEvent& e) { onBackBtn(e); }));
        m_appConnections.emplace_back(st.networkChanged.connect([this] { onNetworkChange(); }));
    }
    if (m_shared.soundOn) playMusic();
    m_ads.addAds();
    subscribeButtons(screens.titleScreen, {"playTitle", "moreg"});
}

void Main::initiateOnce() {
    m_ads.setUpAds([this] { onInterstitialClosed(); });
    audio.idleSndIsPlaying = false;
    outcome.result = "undef";
    progress.done = false;
    m_shared.soundOn = true;
    lifecycle.pauseGame = false;
    audio.musicSnd = "Music";
    audio.idleSnd = "Idle";
    audio.accSnd = "Acc";
    m_shared.run.buttonSnd = "ButtonS";
    lifecycle.stageFocus = true;
    m_contactListener = std::make_unique<custom_contact_listener>(m_shared.raceFlags, m_shared.race);
    m_shared.currentLevel = 1;
    progress.selectableLevel = 1;
    m_shared.difficultyMod = 0;
    settings.totalLevels = LevelStore::LEVEL_COUNT;
    // Each unfrozen Update steps the world by this fixed amount, so the physics follows the number
    // of ticks and not the measured time.
    settings.timeStep = 1.0 / 30.0;
    settings.velocityIterations = 8;
    settings.positionIterations = 3;
    m_shared.currentCar = 0;
    audio.pauseMusicPosition = 0;
    audio.soundisplaying = false;
    settings.playerSpeed = {17, 28, 38, 38};
    m_ads.resetLossCount();
    // Rounded down to a whole level: a total of 22 would give 5.
    settings.nointernetscreenStartLevel = std::floor(settings.totalLevels / 4);
    // Must stay last, because the assignments above would overwrite anything it restores.
    Load();
}

}  // namespace fw
