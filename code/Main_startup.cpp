#include <cmath>

#include "code/Main.h"
#include "code/custom_contact_listener.h"

namespace fw {

void Main::resize() {
    ScreenSize screen = m_platform.host.fullScreenSize();
    double W = std::max(screen.width, screen.height);
    double H = std::min(screen.width, screen.height);
    if (H <= 0) {  // a display that reports no size: take the design stage's
        W = MainShared::STAGEWIDTH;
        H = MainShared::STAGEHEIGHT;
    }
    auto& host = m_platform.host;
    if (s.TYPE_DEVICE == MainShared::ANDROID_DEVICE && host.immersiveAvailable() && host.immersiveSupported()) {
        host.enterImmersive();
        ScreenSize im = host.immersiveSize();
        W = std::max(im.width, im.height);
        H = std::min(im.width, im.height);
    }
    s.STAGEHEIGHTScale = static_cast<int>(H);
    s.rescaleRatio = W / H;
    s.STAGEWIDTHScale = static_cast<int>(525 * s.rescaleRatio);
    s.STAGEOFFSETTO0 = static_cast<int>(-((s.STAGEWIDTHScale - 700) / 2.0));
}

void Main::startPreloader() {
    m_rootPlaying = false;
    timeP = 7;
    fpsP = 30;
    loadingTime = 0;
    percent.reset();
    m_preloader = m_platform.catalog.make("preloaderScreen");
    m_preloader->setName("preloaderScreen");
    m_root->addChild(m_preloader);
    m_preloaderTick = m_platform.stage.enterFrame.connect([this] { updatePreloader(); });
}

void Main::onProgress(double bytesLoaded, double bytesTotal) {
    if (!m_preloaderTick.connected() || bytesTotal <= 0) return;
    percent = std::floor(bytesLoaded / bytesTotal * 100 + 0.5);
}

void Main::updatePreloader() {
    loadingTime += 100 / (timeP * fpsP);
    double position = (percent && *percent < loadingTime) ? *percent : std::ceil(loadingTime);
    Clip::Ptr bar = m_preloader ? m_preloader->child("preloaderBar") : nullptr;
    int frame = static_cast<int>(std::max(1.0, position));
    if (bar) bar->gotoAndStop(frame);
    if (frame >= 99) {
        m_preloaderTick.disconnect();
        m_rootPlaying = true;
    }
}

void Main::showTitle(bool first) {
    m_rootPlaying = false;
    titleScreen = addStage("TitleScreen");
    if (first && !m_initiatedOnce) {
        m_initiatedOnce = true;
        initiateOnce();
        s.bigAdContainer = m_platform.catalog.make("mobileBigAd");
        s.bigAdContainer->setName("mobileBigAd");
        m_platform.stage.root().addChild(s.bigAdContainer);
        auto& st = m_platform.stage;
        m_appConnections.emplace_back(s.pausedRecipient->clicked.connect([this](ClickEvent&) {
            m_platform.host.requestRedraw();
        }));
        m_appConnections.emplace_back(st.activated.connect([this] { onActivate(); }));
        m_appConnections.emplace_back(st.deactivated.connect([this] { onDeactivate(); }));
        m_appConnections.emplace_back(st.keyDown.connect([this](KeyEvent& e) { onBackBtn(e); }));
        m_appConnections.emplace_back(st.networkChanged.connect([this] { onNetworkChange(); }));
    }
    if (s.soundOn) playMusic();
    addAds();
    subscribeButtons(*titleScreen, {"playTitle", "moreg"});
}

void Main::initiateOnce() {
    // Ad-service set-up comes first; the desktop build has no ad service.
    idleSndIsPlaying = false;
    result = "undef";
    done = false;
    s.soundOn = true;
    pauseGame = false;
    musicSnd = "Music";
    idleSnd = "Idle";
    accSnd = "Acc";
    s.buttonSnd = "ButtonS";
    stageFocus = true;
    s.contact_listener = std::make_unique<custom_contact_listener>(s);
    s.currentLevel = 1;
    selectableLevel = 1;
    s.difficultyMod = 0;
    totalLevels = 20;
    timeStep = 1.0 / 30.0;
    velocityIterations = 8;
    positionIterations = 3;
    s.currentCar = 0;
    pauseMusicPosition = 0;
    soundisplaying = false;
    playerSpeed = {17, 28, 38, 38};
    interstitialTime = 0;
    nointernetscreenStartLevel = std::floor(totalLevels / 4);
    Load();
}

}  // namespace fw
