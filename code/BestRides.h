#pragma once
// Best times, medals, kept rides and ghosts: the record of every level's best time, the ride of
// the moment as it is recorded, the best ride of each level kept as a ride file (the authority
// for its best time), its ghost riding along, and what the results and the level select show of
// them. Owned by the game root for the run; it needs no root to work.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/BestTimes.h"
#include "code/Ghost.h"
#include "code/RideRecorder.h"
#include "platform/SettingsRecord.h"
#include "platform/Storage.h"
#include "platform/core/JsonWriter.h"
#include "platform/display/Catalog.h"
#include "platform/display/Stage.h"

namespace fw {

class Bike;

/// What a level's kept ride file holds, as far as this game can use it.
enum class KeptRideState {
    None,          ///< no ride kept (or one that could not be read, set aside)
    Ready,         ///< a winning ride of this game's physics and of the level as it is built
    OtherVersion,  ///< recorded with another physics version or on another build of the level
};

class BestRides {
public:
    /// Hears each new best's ride file (its level and bytes) as it is taken, before it is kept
    /// on disk.
    std::function<void(int level, const std::string& rideBytes)> onNewBestRide;

    using BlobOpener = std::function<std::unique_ptr<BlobStore>(const std::string& recordName)>;

    /// Opens the best times of levels 1 to `levels` from `bestsStore`. Best rides are kept as
    /// "<gameName>Ride<level>.fwr" through `openBlob` (none without one); `levelHashes` are
    /// those of the levels as this game builds them. Every kept ride is read once here and ridden
    /// whole by `shadows.check`: one that cannot be read, or rides otherwise than it says, is set
    /// aside by its store (see RecordTrouble); a usable one is its level's best, whatever the best
    /// times say. Ghosts ride in `shadows`; whether they do is `settings`' choice.
    BestRides(std::unique_ptr<KeyValueStore> bestsStore, int levels, BlobOpener openBlob, std::string gameName,
              SettingsRecord& settings, const Catalog& catalog, std::vector<LevelHash> levelHashes,
              RideShadows shadows = {});
    ~BestRides();
    BestRides(const BestRides&) = delete;
    BestRides& operator=(const BestRides&) = delete;

    /// The level select is up: when a ghost may ride in a race started from it, its game is
    /// made now, on a frame that is already a new screen's, rather than at the race's start.
    void prepareGhosts() const;

    /// A race start: a fresh recording and, when ghosts ride (`withGhost`) and the level's best
    /// ride is kept, its ghost inside `levelContainer` just beneath the bike. A `rival` (the
    /// world record's ride of the level) rides instead of the player's own best, whatever the
    /// ghost switch says, in the record's warm colours ("Record" + each part's class, where the
    /// catalogue has it).
    void startRace(const Bike& bike, int level, Clip& levelContainer, bool withGhost, const Ride* rival = nullptr);
    /// Every unfrozen race tick, before the bike reads its controls: the flags it reads.
    void recordFlags(std::uint8_t flags) { m_recorder.tick(flags); }
    /// Every race tick that was not frozen, after the display sync: the chassis's path, and the
    /// ghost at the same count of unfrozen ticks, so pauses keep the two in step.
    void recordTick(const Bike& bike);
    /// The hand-off to the results: the recorded ride is complete.
    void finishRide(RideResult result) { m_recorder.finish(result); }
    /// The race's teardown: the ghost goes; the ride recorded stays for the results.
    void endRace();
    /// A won race of `level`: when its ride's time is the level's new best, the ride is kept
    /// (written first, so a kill between the two writes leaves the ride, the authority) and then
    /// the best; a failure to keep the ride is said once on stderr. A kept ride that cannot be
    /// read is set aside, never replaced. A win whose ride ran over ten minutes keeps no ride and
    /// counts `clockMs`, the race's clock, when given. Returns whether it was a new best.
    bool keepWin(int level, std::optional<double> clockMs = std::nullopt);
    /// The time of the last race's ride in milliseconds, if it was recorded whole.
    std::optional<double> lastRideMs() const;

    /// The ride of the last race (the one running, once it has handed off), for saving.
    const std::optional<Ride>& lastRide() const { return m_recorder.ride(); }
    const RideRecorder& recorder() const { return m_recorder; }
    /// The level's kept ride and whether it can be watched.
    KeptRideState keptRideState(int level) const;
    const Ride* keptRide(int level) const;
    /// What a ride file is checked against in this game.
    RideExpectations expectations() const;

    /// A results screen's "best", "newBest" and "medal": the medal of `rideTimeMs`, or with
    /// `medalOfBest` the medal of the level's best, each time as shown (shownMedal). A screen with
    /// a "next" ("NextMedal") shows there the next medal's target above the best; once gold is
    /// held it hides it and the best and "New best!" move up into its line.
    void showBestOn(Clip& screen, int level, bool newBest, bool medalOfBest, double rideTimeMs) const;
    /// The level select's "next" (the next medal's target) above its "best" ("Level 3 best:
    /// 00:15.30", "Level 3: not won yet") for `level`; both empty for a locked level (above
    /// `openLevels`).
    void showLevelOn(Clip& selectScreen, int level, int openLevels) const;
    /// Keeps those lines on the level whose tile the focus frame of a game controller is drawn
    /// around, else on `currentLevel`: looked at now and at every tick while the screen is on the
    /// stage, redrawn only when the level changes.
    void followSelectFocus(Stage& stage, Clip& selectScreen, int currentLevel, int openLevels);
    /// The medal of each open tile's best (levels 1 to `openLevels`) in its corner.
    void showTileMedals(Clip& selectScreen, int openLevels) const;
    /// The level select's ghost switch shows the choice (frame 1 on, 2 off)...
    void showGhostSwitch(Clip& selectScreen) const;
    /// ...and a click on it turns it over and writes it.
    void switchGhosts(Clip* button);
    /// The dump's fields: the choice, `level`'s best and medal, the ghost on show, the record.
    void writeState(JsonWriter& json, int level) const;

    const BestTimes& times() const { return m_times; }
    /// The ghost riding along in the race of the moment, or nullptr.
    const GhostRider* ghost() const { return m_ghost.get(); }
    /// The ghost of the moment rides the world record's ride rather than the player's best.
    bool ghostIsRival() const { return m_ghost && m_ghostIsRival; }
    /// The line that told the player the last best ride could not be kept, or "".
    const std::string& rideProblem() const { return m_rideProblem; }
    /// The start-up lines of the best times' record and of each kept ride that could not be read
    /// whole: what was wrong, what became of the file and what the game goes on with.
    std::vector<std::string> loadReport() const;

private:
    struct Kept {
        KeptRideState state = KeptRideState::None;
        std::optional<Ride> ride;
    };
    std::unique_ptr<BlobStore> openRide(int level) const;
    /// Reads a level's ride file into `m_kept`; a damaged one is set aside and, at start-up, told.
    void readKept(int level, BlobStore& blob, bool atStartUp);
    void reportTrouble(int level, const BlobStore& blob);

    BestTimes m_times;
    BlobOpener m_openBlob;
    std::string m_gameName;
    SettingsRecord& m_settings;
    const Catalog& m_catalog;
    std::vector<LevelHash> m_levelHashes;
    std::vector<Kept> m_kept;
    RideRecorder m_recorder;
    RideShadows m_shadows;
    std::uint32_t m_unfrozenTicks = 0;
    std::unique_ptr<GhostRider> m_ghost;
    bool m_ghostIsRival = false;
    std::string m_rideProblem;
    std::vector<std::string> m_rideReports;
    /// The level select's look at the focus, while it is up.
    ScopedConnection m_selectFocus;
};

}  // namespace fw
