/*
 * Puts up the menu and result screens and acts on their buttons. A screen is made by addStage, has
 * its buttons subscribed by name and its texts filled in; buttonClick then picks the next step
 * from the clicked control's name. Since addStage only adds to the root, the old screen has to be
 * removed before the next one is shown. After a won race showResults stores the figures in
 * m_shownResults, so that the result screen can be drawn again once a replay is over.
 */
#include "code/Main.h"

namespace fw {

// The clip is named after its class. Clearing the root first is left to the caller, and keyboard
// focus is asked for again with each new screen.
Clip::Ptr Main::addStage(const std::string& className) {
    // A popup that is no longer shown cannot hold the game frozen: whatever took it away, the
    // next screen lets go of it.
    if (lifecycle.exitScreenPop && !(screens.exitScreen && screens.exitScreen->onStage())) {
        lifecycle.exitScreenPop = false;
        if (screens.exitScreen) m_buttons.unsubscribe(*screens.exitScreen);
        m_platform.stage.setModal(nullptr);
    }
    Clip::Ptr clip = m_platform.catalog.make(className);
    clip->setName(className);
    m_root->addChild(clip);
    m_platform.host.setKeyboardFocus();
    return clip;
}

void Main::removeAllChilds(Clip& container) {
    // A screen can be left without its own way out (a level tapped in the grid leaves the level
    // select): its buttons' subscriptions end as it leaves the stage all the same.
    while (container.numChildren() > 0) container.removeChildAt(0);
}

// The fromMenu flag goes straight on to initiateGame: buttonClick passes true from the level
// select and false when a lost race is restarted.
void Main::playGame(double level, bool fromMenu) {
    removeAllChilds(*m_root);
    initiateGame(level, fromMenu);
}

void Main::showInstructions() {
    screens.instructionScreen = addStage("Instructions");
    // Its second frame leads with the touch controls, in words a phone's screen shows large enough.
    if (m_shared.run.touchDevice) screens.instructionScreen->gotoAndStop(2);
    subscribeButtons(screens.instructionScreen, {"playInstr", "moreg"});
}

void Main::selectLevel() { selectLevelScreen(true); }

// A replay coming back here passes false, so its return asks for no ads. Dropping m_recordRival
// means that nothing it held carries over into a race started from this screen.
void Main::selectLevelScreen(bool askForAds) {
    if (askForAds) m_ads.addAds();
    m_recordRival.reset();
    screens.selectLevelScreen = addStage("SelectLevel");
    subscribeButtons(screens.selectLevelScreen,
                     {"playSelectLvl", "moreg", "ghostBtn", "watchBtn", "raceRecordBtn", "watchRecordBtn", "nameBtn"});
    showWatchButton(*screens.selectLevelScreen, static_cast<int>(m_shared.currentLevel));
    const int open = static_cast<int>(progress.selectableLevel);
    m_bestRides->showTileMedals(*screens.selectLevelScreen, open);
    m_bestRides->followSelectFocus(m_platform.stage, *screens.selectLevelScreen, static_cast<int>(m_shared.currentLevel),
                                   open);
    m_bestRides->showGhostSwitch(*screens.selectLevelScreen);
    m_bestRides->prepareGhosts();
    layTileRecords(*screens.selectLevelScreen);
    m_records->refreshRecords();
    updateRecords();
}

// The level is reset before the result screen goes up. The race time, the outcome and the last
// ride's time are read after that, so resetLevel must leave them as they are.
void Main::showResults() {
    resetLevel();
    MainShared& s = m_shared;
    const double totalLevels = settings.totalLevels;
    if (outcome.result == "win") {
        const int level = static_cast<int>(s.currentLevel);
        // The time of the ride, which riding its flags again gives, is what bests and medals
        // count; the screen shows the race's own clock as ever.
        m_shownResults = {level, raceState.gameTime, m_bestRides->lastRideMs(),
                          m_bestRides->keepWin(level, raceState.gameTime)};
        // The congratulations take the place of the win screen only while done is false. A later
        // win on the last level shows the ordinary win screen and leaves currentLevel alone.
        if (s.currentLevel == totalLevels && !progress.done) {
            showCongratulations(m_shownResults);
            s.currentLevel = 1;
            progress.done = true;
        } else {
            showWinScreen(m_shownResults);
            // Only a win on the highest open level opens another. With 5 open, winning 5 opens 6
            // while winning 3 changes nothing, and the last level cannot push the count past
            // totalLevels.
            double& unlocked = progress.selectableLevel;
            if (s.currentLevel == unlocked && unlocked < totalLevels) unlocked += 1;
        }
        // Comes after the changes to done and the open level, so that the save is made from the
        // new progress.
        Save();
        m_ads.adStepForWin();
    } else {
        screens.lostScreen = addStage("Lost");
        subscribeButtons(screens.lostScreen, {"restart", "moreg"});
        if (auto t = screens.lostScreen->child("mesaj")) t->setText(outcome.mesaj);
        m_ads.adStepForLoss();
    }
}

// The figures come from the argument and not from the race state, which lets returnTo draw the
// screen after a replay. The text shows the race clock, while the best is compared by ride time,
// or by the race clock when there is no ride time.
void Main::showWinScreen(const ShownResults& shown) {
    m_recordRival.reset();
    screens.winScreen = addStage("Win");
    subscribeButtons(screens.winScreen, {"nextLevel", "moreg", "watchBtn", "raceRecordBtn", "watchRecordBtn"});
    if (auto t = screens.winScreen->child("time")) t->setText("Time: " + raceTime(shown.raceTimeMs));
    m_bestRides->showBestOn(*screens.winScreen, shown.level, shown.newBest, false,
                            shown.rideTimeMs.value_or(shown.raceTimeMs));
    showWatchButton(*screens.winScreen, shown.level);
    askRecordsFor(shown.level);
}

// Uses shown.level throughout, because currentLevel goes back to 1 right after the first showing
// and a return from a replay comes later still.
void Main::showCongratulations(const ShownResults& shown) {
    m_recordRival.reset();
    screens.congraScreen = addStage("Congratulations");
    subscribeButtons(screens.congraScreen, {"playAgain", "moreg", "watchBtn", "raceRecordBtn", "watchRecordBtn"});
    m_bestRides->showBestOn(*screens.congraScreen, shown.level, shown.newBest, true,
                            shown.rideTimeMs.value_or(shown.raceTimeMs));
    showWatchButton(*screens.congraScreen, shown.level);
    askRecordsFor(shown.level);
}

// The title without showTitle's first-time setup, music and ads. Leaving a paused race and ending
// a replay begun at the title both lead here.
void Main::showTitleScreen() {
    m_recordRival.reset();
    screens.titleScreen = addStage("TitleScreen");
    subscribeButtons(screens.titleScreen, {"playTitle", "moreg"});
}

// Clicks are dropped while the game is out of focus. A click without a control gets an empty name,
// which plays the button sound but matches no branch.
void Main::buttonClick(ClickEvent& e) {
    if (!lifecycle.stageFocus) return;
    MainShared& s = m_shared;
    Clip* control = e.currentTarget;
    const std::string name = control ? control->name() : "";
    if (name != "reset") playButtonSound();
    auto unsubscribe = [this](const Clip::Ptr& screen) {
        if (screen) m_buttons.unsubscribe(*screen);
    };

    if (name == "playTitle") {
        unsubscribe(screens.titleScreen);
        removeAllChilds(*m_root);
        showInstructions();
    } else if (name == "playInstr") {
        unsubscribe(screens.instructionScreen);
        removeAllChilds(*m_root);
        selectLevel();
    } else if (name == "playSelectLvl") {
        unsubscribe(screens.selectLevelScreen);
        Save();
        playGame(s.currentLevel, true);
    } else if (name == "restart") {
        unsubscribe(screens.lostScreen);
        playGame(s.currentLevel, false);
    } else if (name == "nextLevel") {
        unsubscribe(screens.winScreen);
        m_ads.addAds();
        // On the last level the number stays put, so the level select opens with that level still
        // chosen.
        if (s.currentLevel < settings.totalLevels) s.currentLevel += 1;
        removeAllChilds(*m_root);
        selectLevel();
    } else if (name == "playAgain") {
        unsubscribe(screens.congraScreen);
        removeAllChilds(*m_root);
        if (s.soundOn) {
            // stopMusic has to run as well as stopAll, because it clears soundisplaying. With that
            // flag still set, the playMusic call in showTitle would return at once and the title
            // would stay silent.
            stopMusic();
            m_platform.sound.stopAll();
        }
        showTitle(false);
    } else if (name == "meniu") {
        unsubscribe(screens.pauseScreen);
        lifecycle.pauseGame = false;
        // Leaving a replay ends it back on the screen it came from.
        if (m_replay) {
            // endReplay resets the level and shows the next screen itself, so the title steps
            // below must not run after it.
            endReplay();
            if (s.soundOn) playMusic();
            return;
        }
        resetLevel();
        if (s.soundOn) playMusic();
        showTitleScreen();
    } else if (name == "watchBtn") {
        onWatch(control);
    } else if (name == "raceRecordBtn" || name == "watchRecordBtn") {
        onRecordRide(control, name == "raceRecordBtn");
    } else if (name == "nameBtn") {
        if (!nameEntryOpen()) openNameEntry(m_records->playerName());
    } else if (name == "nameOk") {
        submitName();
    } else if (name == "nameNotNow") {
        declineNameEntry();
    } else if (name == "ghostBtn") {
        m_bestRides->switchGhosts(control);
    } else if (name == "moreg") {
        // The store opens outside the game; the screen stays.
        openLink(storeLink());
    } else if (name == "yesBtn") {
        exitYes();
    } else if (name == "noBtn") {
        exitNo();
    } else if (name == "reset" && m_replay) {
        // Tested before the plain reset, which would ask for ads and start currentLevel as an
        // ordinary race.
        restartReplay();
    } else if (name == "reset") {
        m_ads.addAds();
        stopEngineSounds();
        resetLevel();
        initiateGame(s.currentLevel, false);
    }
}

void Main::buttonClickNoInternet(ClickEvent&) {
    // Disconnected first, so that this handler does not answer another click once the level select
    // is up.
    m_noInternetConn.disconnect();
    removeAllChilds(*m_root);
    selectLevel();
}

}  // namespace fw
