#include "code/Main.h"

namespace fw {

void Main::fireRedraw() {
    ClickEvent e{s.pausedRecipient.get(), s.pausedRecipient.get(), {}};
    s.pausedRecipient->clicked.emit(e);
}

void Main::doPause(ClickEvent*) {
    // Like every button, the pause toggle ignores clicks while the application is inactive;
    // otherwise its resume branch would clear the pause that the deactivation set.
    if (!stageFocus) return;
    if (!pauseGame) {
        addAds();
        pauseGame = true;
        pauseScreen = addStage("Pauza");
        subscribePauseScreen();
        if (s.soundOn) {
            stopMusic();
            m_platform.sound.stopAll();
        }
        fireRedraw();
        return;
    }
    addAds();
    m_platform.host.setFrameRate(FRAME_RATE);
    if (pauseScreen) unsubscribeButtons(*pauseScreen);
    initialTime = clockMs();
    pauseGame = false;
    playButtonSound();
    if (s.soundOn) {
        playMusic();
        resumeEngineSounds(0);
    }
    if (pauseScreen) pauseScreen->removeFromParent();
}

void Main::subscribePauseScreen() {
    if (auto b = pauseScreen->child("restarted")) {
        b->setButtonMode(true);
        m_buttonConnections.emplace_back(pauseScreen.get(), b->clicked.connect([this](ClickEvent& e) { doPause(&e); }));
    }
    subscribeButtons(*pauseScreen, {"meniu", "moreg"});
}

void Main::onDeactivate() {
    if (!stageFocus || pauseGame) return;
    stageFocus = false;
    pauseGame = true;
    if (s.soundOn) {
        stopMusic();
        m_platform.sound.stopAll();
    }
    m_platform.host.setFrameRate(0);
    fireRedraw();
}

void Main::onActivate() {
    if (stageFocus || !pauseGame) return;
    m_platform.host.setFrameRate(FRAME_RATE);
    stageFocus = true;
    m_platform.host.setKeyboardFocus();
    pauseGame = false;
    initialTime = clockMs();
    if (s.soundOn) {
        playMusic();
        resumeEngineSounds(80);
    }
}

void Main::onBackBtn(KeyEvent& e) {
    if (e.key != Key::Back) return;
    e.preventDefault();
    e.stopPropagation();
    if (exitScreenPop) return;
    adStepForPopup();
    exitScreenPop = true;
    exitScreen = addStage("ExitPopup");
    subscribeExitPopup();
    m_platform.host.setKeyboardFocus();
    fireRedraw();
}

void Main::subscribeExitPopup() { subscribeButtons(*exitScreen, {"yesBtn", "noBtn"}); }

void Main::exitYes() {
    if (exitScreen) unsubscribeButtons(*exitScreen);
    if (s.soundOn) {
        stopMusic();
        m_platform.sound.stopAll();
    }
    m_platform.host.quit();
}

void Main::exitNo() {
    adStepForPopupClosed();
    m_platform.host.setFrameRate(FRAME_RATE);
    exitScreenPop = false;
    initialTime = clockMs();
    if (exitScreen) {
        unsubscribeButtons(*exitScreen);
        exitScreen->removeFromParent();
    }
    m_platform.host.setKeyboardFocus();
}

}  // namespace fw
