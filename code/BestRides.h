#pragma once
// Best times, medals and ghosts: the record of every level's best time, the ride of the moment as
// it is recorded, the best ride's ghost riding along, and what the results and the level select
// show of them. Owned by the game root for the run; it needs no root to work.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code/BestTimes.h"
#include "code/Ghost.h"
#include "platform/SettingsRecord.h"
#include "platform/Storage.h"
#include "platform/core/JsonWriter.h"
#include "platform/display/Catalog.h"
#include "platform/display/Stage.h"

namespace fw {

class Bike;

class BestRides {
public:
    using BlobOpener = std::function<std::unique_ptr<BlobStore>(const std::string& recordName)>;

    /// Opens the best times of levels 1 to `levels` from `bestsStore`. Ghosts are kept as
    /// "<gameName>Ghost<level>" through `openBlob` (none without one); whether they ride is
    /// `settings`' choice, which the ghost switch changes. Every kept ghost is read once here: one
    /// that cannot be read or decoded is set aside by its store (see RecordTrouble), and when the
    /// best times could not be read whole, an intact ghost's own time becomes its level's best.
    BestRides(std::unique_ptr<KeyValueStore> bestsStore, int levels, BlobOpener openBlob, std::string gameName,
              SettingsRecord& settings, const Catalog& catalog);
    ~BestRides();
    BestRides(const BestRides&) = delete;
    BestRides& operator=(const BestRides&) = delete;

    /// A race start: a fresh recording of the bike's shown parts and, when ghosts ride and the
    /// level's best ride is kept, its ghost inside `levelContainer` just beneath the bike.
    void startRace(const Bike& bike, int level, Clip& levelContainer);
    /// Every race tick that was not frozen, after the display sync: the poses as drawn, and the
    /// ghost at the same count of unfrozen ticks, so pauses keep the two in step.
    void recordTick();
    /// The race's teardown: the ghost and the recorded parts go; the ride recorded so far stays
    /// for the results.
    void endRace();
    /// A won race of `level` in `timeMs`: when it is the level's new best, the best is written and
    /// the ride is kept as its ghost (a failure to keep it is said once on stderr); a kept ghost
    /// that cannot be read or decoded is set aside, never replaced. Returns whether it was a new
    /// best. The ride recorded is used up either way.
    bool keepWin(int level, double timeMs);

    /// A results screen's "best", "newBest" and "medal": the medal of `raceTimeMs`, or with
    /// `medalOfBest` the medal of the level's best, each time as shown (shownMedal). A screen with
    /// a "next" ("NextMedal") shows there the next medal's target above the best; once gold is
    /// held it hides it and the best and "New best!" move up into its line.
    void showBestOn(Clip& screen, int level, bool newBest, bool medalOfBest, double raceTimeMs) const;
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
    /// The line that told the player the last best ride's ghost could not be kept, or "".
    const std::string& ghostProblem() const { return m_ghostProblem; }
    /// The start-up lines of the best times' record and of each ghost that could not be read
    /// whole: what was wrong, what became of the file and what the game goes on with.
    std::vector<std::string> loadReport() const;

private:
    std::unique_ptr<BlobStore> openGhost(int level) const;

    BestTimes m_times;
    BlobOpener m_openBlob;
    std::string m_gameName;
    SettingsRecord& m_settings;
    const Catalog& m_catalog;
    /// The race of the moment as it is ridden, kept past its teardown for the results.
    GhostRide m_rideSoFar;
    std::size_t m_unfrozenTicks = 0;
    /// The live bike's shown parts, in display order, whose poses the recording takes.
    std::array<Clip::Ptr, GhostRide::PARTS> m_parts;
    std::unique_ptr<GhostRider> m_ghost;
    std::string m_ghostProblem;
    std::vector<std::string> m_ghostReports;
    /// The level select's look at the focus, while it is up.
    ScopedConnection m_selectFocus;
};

}  // namespace fw
