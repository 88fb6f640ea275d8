#include "code/Main.h"

namespace fw {

void Main::fireRedraw() {
    ClickEvent e{m_shared.pausedRecipient.get(), m_shared.pausedRecipient.get(), {}};
    m_shared.pausedRecipient->clicked.emit(e);
}

void Main::doPause(ClickEvent*) {
    // Like every button, the pause toggle ignores clicks while the application is inactive;
    // otherwise its resume branch would clear the pause that the deactivation set.
    if (!lifecycle.stageFocus) return;
    // A replay asks for no ad.
    if (!lifecycle.pauseGame) {
        if (!m_replay) m_ads.addAds();
        lifecycle.pauseGame = true;
        screens.pauseScreen = addStage("Pauza");
        subscribePauseScreen();
        if (m_shared.soundOn) {
            stopMusic();
            m_platform.sound.stopAll();
        }
        fireRedraw();
        return;
    }
    if (!m_replay) m_ads.addAds();
    m_platform.host.setFrameRate(FRAME_RATE);
    if (screens.pauseScreen) m_buttons.unsubscribe(*screens.pauseScreen);
    raceState.initialTime = clockMs();
    lifecycle.pauseGame = false;
    playButtonSound();
    if (m_shared.soundOn) {
        playMusic();
        resumeEngineSounds(0);
    }
    if (screens.pauseScreen) screens.pauseScreen->removeFromParent();
}

void Main::subscribePauseScreen() {
    if (auto b = screens.pauseScreen->child("restarted"))
        m_buttons.add(screens.pauseScreen, *b, [this](ClickEvent& e) { doPause(&e); });
    subscribeButtons(screens.pauseScreen, {"meniu", "moreg"});
}

void Main::onDeactivate() {
    if (!lifecycle.stageFocus || lifecycle.pauseGame) return;
    lifecycle.stageFocus = false;
    lifecycle.pauseGame = true;
    if (m_shared.soundOn) {
        stopMusic();
        m_platform.sound.stopAll();
    }
    m_platform.host.setFrameRate(0);
    fireRedraw();
}

void Main::onActivate() {
    if (lifecycle.stageFocus || !lifecycle.pauseGame) return;
    m_platform.host.setFrameRate(FRAME_RATE);
    lifecycle.stageFocus = true;
    m_platform.host.setKeyboardFocus();
    lifecycle.pauseGame = false;
    raceState.initialTime = clockMs();
    if (m_shared.soundOn) {
        playMusic();
        resumeEngineSounds(80);
    }
}

void Main::onBackBtn(KeyEvent& e) {
    if (e.key != Key::Back) return;
    e.preventDefault();
    e.stopPropagation();
    if (lifecycle.exitScreenPop) return;
    // Back on the name screen is its NOT NOW, as on any popup the player can put aside.
    if (nameEntryOpen()) {
        declineNameEntry();
        return;
    }
    // The promotion panel lies above every screen: open, it would hide the popup, and a tap on
    // its picture would land on the popup's hidden buttons.
    if (PromotionPanel* panel = promotionPanel()) panel->closeIfOpen();
    if (!m_replay) m_ads.adStepForPopup();
    screens.exitScreen = addStage("ExitPopup");
    lifecycle.exitScreenPop = true;
    // The popup must be answered: nothing beneath it takes a click meanwhile.
    m_platform.stage.setModal(screens.exitScreen.get());
    subscribeButtons(screens.exitScreen, {"yesBtn", "noBtn"});
    m_platform.host.setKeyboardFocus();
    fireRedraw();
}

void Main::exitYes() {
    if (screens.exitScreen) m_buttons.unsubscribe(*screens.exitScreen);
    if (m_shared.soundOn) {
        stopMusic();
        m_platform.sound.stopAll();
    }
    m_platform.host.quit();
}

void Main::exitNo() {
    if (!m_replay) m_ads.adStepForPopupClosed();
    m_platform.host.setFrameRate(FRAME_RATE);
    lifecycle.exitScreenPop = false;
    raceState.initialTime = clockMs();
    if (screens.exitScreen) {
        m_buttons.unsubscribe(*screens.exitScreen);
        screens.exitScreen->removeFromParent();
    }
    m_platform.stage.setModal(nullptr);
    m_platform.host.setKeyboardFocus();
}

}  // namespace fw
