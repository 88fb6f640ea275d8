#include <cmath>
#include <cstdio>
#include <iostream>

#include "code/Bike.h"
#include "code/LevelStore.h"
#include "code/Main.h"
#include "code/Medals.h"
#include "platform/core/OneLine.h"

namespace fw {

namespace {
/// Where a tile's medal sits: its lower right corner, clear of the number, the padlock and the
/// current level's star.
constexpr double TILE_MEDAL_X = 26, TILE_MEDAL_Y = 20;

/// A best time as minutes, seconds and hundredths ("00:11.53"), cut, never rounded up, so a
/// shown time never looks better than the ride.
std::string bestTimeText(double ms) {
    const long hundredths = static_cast<long>(std::floor(ms / 10));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

}  // namespace

void Main::openBestRides() {
    // The level count is the run's setting, fixed before the records open.
    m_bestTimes = std::make_unique<BestTimes>(m_platform.openStore(BestTimes::NAME), LevelStore::LEVEL_COUNT);
}

std::unique_ptr<BlobStore> Main::openGhost(int level) const {
    if (!m_platform.openBlob) return nullptr;
    return m_platform.openBlob(m_shared.gameName + "Ghost" + std::to_string(level));
}

// A race start: a fresh recording of the bike's shown parts and, when ghosts ride and the level
// has a best ride kept, its ghost just beneath the bike.
void Main::startRideRecording() {
    m_rideSoFar = {};
    // A good ride takes 11 to 19 seconds: room for 40 keeps the ticks from allocating.
    m_rideSoFar.reserve(40 * 30);
    m_unfrozenTicks = 0;
    const Bike& bike = *m_shared.race.masina;
    const physics::Body* parts[GhostRide::PARTS] = {bike.frontWheel, bike.backWheel, bike.bodyB,
                                                    bike.fork,       bike.swingArm,  bike.bodyB3};
    std::array<std::string, GhostRide::PARTS> classes;
    for (std::size_t i = 0; i < GhostRide::PARTS; ++i) {
        const BodyTag* tag = parts[i] ? BodyTag::of(parts[i]) : nullptr;
        if (!tag || !tag->graphic) return;
        m_race.rideParts[i] = tag->graphic;
        classes[i] = tag->graphic->className();
    }

    const int level = static_cast<int>(m_shared.currentLevel);
    auto best = m_bestTimes->best(level);
    if (!settingsRecord().ghostsOn() || !best) return;
    auto blob = openGhost(level);
    auto bytes = blob ? blob->read() : std::nullopt;
    if (!bytes) return;
    auto ride = GhostRide::decode(*bytes);
    // A ghost of another time than the best is one whose newer ride could not be written: it is
    // not the best ride, so it does not ride.
    if (!ride || ride->timeMs != *best) return;
    m_race.ghost = std::make_unique<GhostRider>(std::move(*ride), m_platform.catalog, *m_race.levelContainer,
                                                m_race.rideParts[0].get(), classes);
}

// Every tick that was not frozen, after the display sync: the ride's poses as drawn, and the
// ghost at the same count of unfrozen ticks, so pauses keep the two in step.
void Main::recordRideTick() {
    if (!m_race.rideParts[0]) return;
    ++m_unfrozenTicks;
    GhostRide::Tick tick;
    for (std::size_t i = 0; i < GhostRide::PARTS; ++i) {
        const Clip& part = *m_race.rideParts[i];
        tick[i] = {static_cast<float>(part.x()), static_cast<float>(part.y()), static_cast<float>(part.rotation())};
    }
    m_rideSoFar.add(tick);
    if (m_race.ghost) m_race.ghost->show(m_unfrozenTicks);
}

bool Main::keepBestRide(int level) {
    GhostRide ride = std::move(m_rideSoFar);
    m_rideSoFar = {};
    const double time = raceState.gameTime;
    if (!m_bestTimes->recordWin(level, time)) return false;
    auto blob = openGhost(level);
    if (!blob) return true;
    ride.timeMs = time;
    // A ride over ten minutes keeps no ghost; the slower ride's ghost goes with its best.
    const bool kept = ride.tooLong() || ride.ticks() == 0 ? blob->remove() : blob->write(ride.encode());
    if (kept) {
        ghostProblem.clear();
    } else {
        bool told = !ghostProblem.empty();
        ghostProblem = oneLine("frostwheel: cannot keep the best ride's ghost: " + blob->problem());
        if (!told) std::cerr << ghostProblem << '\n';
    }
    return true;
}

// The results screen's best time, "New best!" and medal: the ride's own medal on the win screen,
// the level's best medal after the last level.
void Main::showBestOn(const Clip::Ptr& screen, int level, bool newBest, bool medalOfBest) {
    auto best = m_bestTimes->best(level);
    if (auto t = screen->child("best")) t->setText(best ? "Best: " + bestTimeText(*best) : "");
    if (auto t = screen->child("newBest")) t->setText(newBest ? "New best!" : "");
    if (auto medal = screen->child("medal")) {
        const double time = medalOfBest && best ? *best : raceState.gameTime;
        const Medal earned = medalFor(level, time);
        medal->setVisible(earned != Medal::None);
        if (earned != Medal::None) medal->gotoAndStop(medalFrame(earned));
    }
}

// Each open tile shows the medal of its best time in its corner, as a clip of its own laid over
// the tile's art; locked tiles show nothing new.
void Main::showTileMedals(Clip& selectScreen) {
    const int open = static_cast<int>(progress.selectableLevel);
    for (int n = 1; n <= open; ++n) {
        Clip::Ptr tile = selectScreen.find("containerHolder.zone1.level" + std::to_string(n));
        auto best = m_bestTimes->best(n);
        const Medal medal = best ? medalFor(n, *best) : Medal::None;
        if (!tile || medal == Medal::None) continue;
        Clip::Ptr badge = m_platform.catalog.make("TileMedal");
        badge->setName("medal");
        badge->gotoAndStop(medalFrame(medal));
        badge->setMouseEnabled(false);
        badge->setMouseChildren(false);
        badge->setPosition(TILE_MEDAL_X, TILE_MEDAL_Y);
        tile->addChild(badge);
    }
}

void Main::showGhostSwitch(Clip& selectScreen) {
    if (auto b = selectScreen.child("ghostBtn")) b->gotoAndStop(settingsRecord().ghostsOn() ? 1 : 2);
}

void Main::switchGhosts(Clip* button) {
    SettingsRecord& record = settingsRecord();
    record.setGhostsOn(!record.ghostsOn());
    if (button) button->gotoAndStop(record.ghostsOn() ? 1 : 2);
}

void Main::writeBests(JsonWriter& j) const {
    const int level = static_cast<int>(m_shared.currentLevel);
    auto best = m_bestTimes->best(level);
    j.field("ghostsOn", m_settingsRecord->ghostsOn());
    j.key("bestTime");
    if (best) j.value(*best);
    else j.null();
    j.key("medal");
    if (Medal m = best ? medalFor(level, *best) : Medal::None; m != Medal::None) j.value(std::string(medalName(m)));
    else j.null();
    if (const GhostRider* ghost = m_race.ghost.get()) {
        const GhostPose& p = ghost->chassis();
        j.key("ghost").beginObject();
        j.field("x", static_cast<double>(p.x)).field("y", static_cast<double>(p.y));
        j.field("rotation", static_cast<double>(p.rotation));
        j.field("tick", static_cast<double>(ghost->shownTick() + 1));
        j.field("ticks", static_cast<double>(ghost->ride().ticks()));
        j.field("timeMs", ghost->ride().timeMs);
        j.endObject();
    }
    j.key("bests").beginObject();
    for (auto& [key, v] : m_bestTimes->storedValues()) {
        j.key(key);
        if (auto* b = std::get_if<bool>(&v)) j.value(*b);
        else if (auto* d = std::get_if<double>(&v)) j.value(*d);
        else j.value(std::get<std::string>(v));
    }
    j.endObject();
    j.field("bestsProblem", m_bestTimes->writeProblem());
    j.field("ghostProblem", ghostProblem);
}

}  // namespace fw
