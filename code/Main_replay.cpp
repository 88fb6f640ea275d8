/*
 * Plays a recorded ride through the same start as a race, then brings the player back to the
 * screen it was chosen from. A ride comes from a file's bytes or from the rides kept for a level,
 * and ends up as a Replay held in m_replay. That object also carries the level and instruction
 * choice from before the ride, which are put back when the ride ends or its start is refused.
 * Ending and restarting both stop the engine sounds and reset the level before anything else is
 * started or shown.
 */
#include "code/Main.h"

namespace fw {

namespace {
/// The deliberate texts of watching rides.
constexpr const char* OTHER_VERSION_TEXT = "This ride was recorded with another version of the game";
constexpr const char* UNREADABLE_TEXT = "This ride file cannot be played";
constexpr const char* IN_A_RACE_TEXT = "a race is under way";
constexpr const char* IN_THE_BACKGROUND_TEXT = "the game is in the background";
}  // namespace

// True only when the ride's race is running afterwards. The Replay takes currentLevel and
// showInstr before initiateGame runs, because these are the values put back later.
bool Main::watchRide(const Ride& ride, WatchOrigin from) {
    if (raceRunning()) {
        stopEngineSounds();
        resetLevel();
    }
    removeAllChilds(*m_root);
    startReplay(std::make_unique<Replay>(ride, from, m_shared.currentLevel, m_shared.showInstr));
    return replaying();
}

// m_replay is filled before initiateGame, so the race start already finds the replay in place.
// Whether the start was refused is read from raceRunning() afterwards.
void Main::startReplay(std::unique_ptr<Replay> replay) {
    m_replay = std::move(replay);
    initiateGame(m_replay->ride.level, false);
    if (raceRunning()) return;
    // Refused by the online gate, whose screen is up as for any race start: nothing plays, and
    // the menus' choices are as they were.
    m_shared.currentLevel = m_replay->levelBefore;
    m_shared.showInstr = m_replay->showInstrBefore;
    m_replay.reset();
}

// An empty string means the ride is playing; anything else is the reason it is not. Only a ride
// that fails to read also puts a message on the screen.
std::string Main::watchRideFile(std::string_view bytes) {
    // Before the title the records are not read and no race can start; in the background no
    // race starts either (it would start unpaused with no focus to come back to).
    if (m_rootFrame != 3 || !m_initiatedOnce) return "the game is still starting";
    if (!lifecycle.stageFocus) return IN_THE_BACKGROUND_TEXT;
    if (raceRunning()) return IN_A_RACE_TEXT;
    RideReading reading = readRide(bytes, m_bestRides->expectations());
    if (!reading.ride) {
        const bool otherVersion =
            reading.problem == RideProblem::OtherPhysics || reading.problem == RideProblem::OtherLevelHash;
        showRideMessage(otherVersion ? OTHER_VERSION_TEXT : UNREADABLE_TEXT);
        return reading.reason;
    }
    if (!watchRide(*reading.ride, WatchOrigin::LevelSelect))
        return "level " + std::to_string(reading.ride->level) + " starts only while the game is online";
    return "";
}

// Needs a replay in m_replay. The origin is copied out first because the reset destroys it, and
// returnTo comes last so that the level select is built with the restored level.
void Main::endReplay() {
    const WatchOrigin from = m_replay->from;
    stopEngineSounds();
    resetLevel();
    m_shared.currentLevel = m_replay->levelBefore;
    m_shared.showInstr = m_replay->showInstrBefore;
    m_replay.reset();
    // The flags the ride held are not the player's.
    resetKeys();
    controlPress = false;
    returnTo(from);
}

// The level and instruction choice come from the old replay, not from m_shared, so they stay those
// from before the first viewing. The copy is complete before startReplay lets go of the old
// object.
void Main::restartReplay() {
    auto replay = std::make_unique<Replay>(m_replay->ride, m_replay->from, m_replay->levelBefore,
                                           m_replay->showInstrBefore);
    stopEngineSounds();
    resetLevel();
    startReplay(std::move(replay));
}

// The two result screens are drawn again from m_shownResults. A replay ends in Update without
// reaching showResults, so these are still the figures of the race that was won.
void Main::returnTo(WatchOrigin from) {
    switch (from) {
        case WatchOrigin::Title: showTitleScreen(); break;
        case WatchOrigin::LevelSelect: selectLevelScreen(false); break;
        case WatchOrigin::Win: showWinScreen(m_shownResults); break;
        case WatchOrigin::Congratulations: showCongratulations(m_shownResults); break;
    }
}

void Main::showWatchButton(Clip& screen, int level) {
    // A ride of another version keeps the button visible too; tapping it then explains why the
    // ride does not play.
    if (auto b = screen.child("watchBtn")) b->setVisible(m_bestRides->keptRideState(level) != KeptRideState::None);
}

// Compares the control's direct parent with the known screens, so a button nested deeper finds
// none. Result screens give the level that was raced, because currentLevel may have moved on:
// after the congratulations it is already 1.
std::optional<std::pair<WatchOrigin, int>> Main::rideScreenOf(const Clip* control) const {
    const Clip* screen = control ? control->parent() : nullptr;
    if (!screen) return std::nullopt;
    if (screen == screens.winScreen.get()) return std::pair{WatchOrigin::Win, m_shownResults.level};
    if (screen == screens.congraScreen.get()) return std::pair{WatchOrigin::Congratulations, m_shownResults.level};
    if (screen == screens.selectLevelScreen.get())
        return std::pair{WatchOrigin::LevelSelect, static_cast<int>(m_shared.currentLevel)};
    return std::nullopt;
}

void Main::onWatch(Clip* control) {
    auto at = rideScreenOf(control);
    if (!at) return;
    const auto [from, level] = *at;
    switch (m_bestRides->keptRideState(level)) {
        case KeptRideState::Ready: watchRide(*m_bestRides->keptRide(level), from); break;
        case KeptRideState::OtherVersion: showRideMessage(OTHER_VERSION_TEXT); break;
        case KeptRideState::None: break;
    }
}

void Main::showRideMessage(const std::string& text) {
    // A message still on the root is used again, so a second one replaces the text instead of
    // lying over the first.
    Clip::Ptr message = m_root->child("RideMessage");
    if (!message) {
        message = m_platform.catalog.make("RideMessage");
        message->setName("RideMessage");
        message->setMouseEnabled(false);
        message->setMouseChildren(false);
        message->setPosition(350, 262);
        m_root->addChild(message);
    }
    if (auto t = message->child("text")) t->setText(text);
    // Read, then gone: it fades from full over a few seconds, and takes no click meanwhile.
    message->setAlpha(1);
    m_platform.tweens.to(message, TweenProperty::Alpha, 0, 6, Ease::QuadInOut);
}

std::string Main::rideMessage() const {
    Clip::Ptr message = m_root->child("RideMessage");
    // A faded message stays on the root with alpha 0, so it has to count as no message here.
    Clip::Ptr text = message && message->alpha() > 0 ? message->child("text") : nullptr;
    return text ? text->text() : "";
}

}  // namespace fw
