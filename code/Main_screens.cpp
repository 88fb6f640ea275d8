#include "code/Main.h"

namespace fw {

Clip::Ptr Main::addStage(const std::string& className) {
    Clip::Ptr clip = m_platform.catalog.make(className);
    clip->setName(className);
    if (className == "ScreenControl") clip->setY(525);
    m_root->addChild(clip);
    m_platform.host.setKeyboardFocus();
    return clip;
}

void Main::removeAllChilds(Clip& container) {
    // A screen can be left without its own way out (a level tapped in the grid leaves the level
    // select): its buttons' subscriptions end with it all the same.
    for (const Clip::Ptr& child : container.children()) unsubscribeButtons(*child);
    while (container.numChildren() > 0) container.removeChildAt(0);
}

void Main::playGame(double level, bool fromMenu) {
    removeAllChilds(*m_root);
    initiateGame(level, fromMenu);
}

void Main::showInstructions() {
    instructionScreen = addStage("Instructions");
    subscribeButtons(*instructionScreen, {"playInstr", "moreg"});
}

void Main::selectLevel() {
    addAds();
    selectLevelScreen = addStage("SelectLevel");
    subscribeButtons(*selectLevelScreen, {"playSelectLvl", "moreg"});
}

void Main::showResults() {
    resetLevel();
    if (result == "win") {
        if (s.currentLevel == totalLevels && !done) {
            congraScreen = addStage("Congratulations");
            subscribeButtons(*congraScreen, {"playAgain", "moreg"});
            s.currentLevel = 1;
            done = true;
        } else {
            winScreen = addStage("Win");
            subscribeButtons(*winScreen, {"nextLevel", "moreg"});
            if (auto t = winScreen->child("time")) t->setText("Time: " + raceTime(gameTime));
            if (s.currentLevel == selectableLevel && selectableLevel < totalLevels) selectableLevel += 1;
        }
        Save();
        adStepForWin();
    } else {
        lostScreen = addStage("Lost");
        subscribeButtons(*lostScreen, {"restart", "moreg"});
        if (auto t = lostScreen->child("mesaj")) t->setText(mesaj);
        adStepForLoss();
    }
}

void Main::buttonClick(ClickEvent& e) {
    if (!stageFocus) return;
    Clip* control = e.currentTarget;
    const std::string name = control ? control->name() : "";
    if (name != "reset") playButtonSound();

    if (name == "playTitle") {
        if (titleScreen) unsubscribeButtons(*titleScreen);
        removeAllChilds(*m_root);
        showInstructions();
    } else if (name == "playInstr") {
        if (instructionScreen) unsubscribeButtons(*instructionScreen);
        removeAllChilds(*m_root);
        selectLevel();
    } else if (name == "playSelectLvl") {
        if (selectLevelScreen) unsubscribeButtons(*selectLevelScreen);
        Save();
        playGame(s.currentLevel, true);
    } else if (name == "restart") {
        if (lostScreen) unsubscribeButtons(*lostScreen);
        playGame(s.currentLevel, false);
    } else if (name == "nextLevel") {
        if (winScreen) unsubscribeButtons(*winScreen);
        addAds();
        if (s.currentLevel < totalLevels) s.currentLevel += 1;
        removeAllChilds(*m_root);
        selectLevel();
    } else if (name == "playAgain") {
        if (congraScreen) unsubscribeButtons(*congraScreen);
        removeAllChilds(*m_root);
        if (s.soundOn) {
            stopMusic();
            m_platform.sound.stopAll();
        }
        showTitle(false);
    } else if (name == "meniu") {
        if (pauseScreen) unsubscribeButtons(*pauseScreen);
        pauseGame = false;
        resetLevel();
        if (s.soundOn) playMusic();
        titleScreen = addStage("TitleScreen");
        subscribeButtons(*titleScreen, {"playTitle", "moreg"});
    } else if (name == "moreg") {
        // The store link opens outside the game; the screen stays.
    } else if (name == "yesBtn") {
        exitYes();
    } else if (name == "noBtn") {
        exitNo();
    } else if (name == "reset") {
        addAds();
        stopEngineSounds();
        resetLevel();
        initiateGame(s.currentLevel, false);
    }
}

void Main::buttonClickNoInternet(ClickEvent&) {
    m_noInternetConn.disconnect();
    removeAllChilds(*m_root);
    selectLevel();
}

}  // namespace fw
