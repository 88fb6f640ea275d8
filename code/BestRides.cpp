#include "code/BestRides.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "code/Bike.h"
#include "code/Medals.h"
#include "platform/core/OneLine.h"

namespace fw {

namespace {
/// Where a tile's medal sits: its lower right corner, clear of the number, the padlock and the
/// current level's star.
constexpr double TILE_MEDAL_X = 26, TILE_MEDAL_Y = 20;
/// The frame a game controller's focus is drawn with, a child of the stage's own container
/// (app/shared/FocusNavigator): the game sees only where it is drawn.
constexpr const char* FOCUS_FRAME = "padFocus";

/// Shows the next medal to ride for on `level` (a "NextMedal" clip), or hides it once gold is
/// held. Returns whether it shows.
bool showNextMedal(Clip* next, int level, std::optional<double> best) {
    if (!next) return false;
    auto target = nextMedal(level, best);
    next->setVisible(target.has_value());
    if (!target) return false;
    next->gotoAndStop(medalFrame(target->medal));
    if (auto t = next->child("target")) t->setText(targetTimeText(target->timeMs));
    return true;
}

/// The level whose tile the focus frame is drawn around, or 0: the tile whose centre lies
/// inside the frame.
int focusedLevel(Stage& stage, const Clip& selectScreen) {
    Clip::Ptr frame = stage.root().child(FOCUS_FRAME);
    if (!frame || !frame->isShown()) return 0;
    const Rect around = frame->boundsIn(nullptr);
    for (int n = 1;; ++n) {
        Clip::Ptr tile = selectScreen.find("containerHolder.zone1.level" + std::to_string(n));
        if (!tile) return 0;
        if (!tile->isShown()) continue;
        const Rect r = tile->boundsIn(nullptr);
        if (around.contains({r.x + r.width / 2, r.y + r.height / 2})) return n;
    }
}

}  // namespace

BestRides::BestRides(std::unique_ptr<KeyValueStore> bestsStore, int levels, BlobOpener openBlob,
                     std::string gameName, SettingsRecord& settings, const Catalog& catalog,
                     std::vector<LevelHash> levelHashes, RideShadows shadows)
    : m_times(std::move(bestsStore), levels),
      m_openBlob(std::move(openBlob)),
      m_gameName(std::move(gameName)),
      m_settings(settings),
      m_catalog(catalog),
      m_levelHashes(std::move(levelHashes)),
      m_kept(static_cast<std::size_t>(std::max(levels, 0))),
      m_shadows(std::move(shadows)) {
    for (int level = 1; level <= levels; ++level) {
        auto blob = openRide(level);
        if (!blob) break;
        readKept(level, *blob, true);
        const Ride* ride = keptRide(level);
        if (!ride) continue;
        // A ride that rides otherwise than it says (damaged, or made by hand) is no authority.
        if (std::string why = m_shadows.check ? m_shadows.check(*ride) : ""; !why.empty()) {
            blob->setAsideDamaged("it does not ride as recorded: " + why);
            m_kept[level - 1] = {};
            reportTrouble(level, *blob);
            continue;
        }
        // The kept ride is the authority: a best-times record that says otherwise was cut short
        // between the two writes of a win, or lost.
        m_times.takeRideTime(level, static_cast<double>(ride->timeMs()));
    }
    m_times.writeTaken();
}

BestRides::~BestRides() = default;

std::unique_ptr<BlobStore> BestRides::openRide(int level) const {
    if (!m_openBlob) return nullptr;
    return m_openBlob(m_gameName + "Ride" + std::to_string(level) + ".fwr");
}

RideExpectations BestRides::expectations() const {
    RideExpectations e;
    e.levels = static_cast<int>(m_kept.size());
    e.levelHashes = m_levelHashes;
    return e;
}

void BestRides::readKept(int level, BlobStore& blob, bool atStartUp) {
    Kept& kept = m_kept[level - 1];
    kept = {};
    auto bytes = blob.read();
    if (bytes) {
        RideExpectations expect = expectations();
        expect.level = level;
        RideReading reading = readRide(*bytes, expect);
        if (reading.ride && reading.ride->result == RideResult::Win) {
            kept = {KeptRideState::Ready, std::move(reading.ride)};
        } else if (reading.problem == RideProblem::OtherPhysics || reading.problem == RideProblem::OtherLevelHash) {
            // Another version's ride stays as it is: neither watched nor taken as the best.
            kept = {KeptRideState::OtherVersion, std::nullopt};
        } else {
            blob.setAsideDamaged(reading.ride ? "not a winning ride" : reading.reason);
        }
    }
    if (atStartUp) reportTrouble(level, blob);
}

void BestRides::reportTrouble(int level, const BlobStore& blob) {
    if (auto trouble = blob.trouble())
        m_rideReports.push_back(
            troubleLine(*trouble, "level " + std::to_string(level) + " has no kept ride until its next best"));
}

KeptRideState BestRides::keptRideState(int level) const {
    if (level < 1 || level > static_cast<int>(m_kept.size())) return KeptRideState::None;
    return m_kept[level - 1].state;
}

const Ride* BestRides::keptRide(int level) const {
    if (keptRideState(level) != KeptRideState::Ready) return nullptr;
    return &*m_kept[level - 1].ride;
}

void BestRides::startRace(const Bike& bike, int level, Clip& levelContainer, bool withGhost, const Ride* rival) {
    const bool known = level >= 1 && level <= static_cast<int>(m_levelHashes.size());
    m_recorder.start(level, known ? m_levelHashes[level - 1] : LevelHash{});
    m_unfrozenTicks = 0;
    const auto parts = bike.shownParts();
    std::array<std::string, BIKE_PARTS> classes;
    for (std::size_t i = 0; i < BIKE_PARTS; ++i) {
        const BodyTag* tag = parts[i] ? BodyTag::of(parts[i]) : nullptr;
        if (!tag || !tag->graphic) return;
        classes[i] = tag->graphic->className();
        if (rival && m_catalog.hasClass("Record" + classes[i])) classes[i] = "Record" + classes[i];
    }
    const Ride* ride = rival ? rival : keptRide(level);
    if (!withGhost || (!rival && !m_settings.ghostsOn()) || !ride || !m_shadows.make) return;
    auto shadow = m_shadows.make(*ride);
    if (!shadow) return;
    const Clip* below = BodyTag::of(parts[0])->graphic.get();
    m_ghost = std::make_unique<GhostRider>(std::move(shadow), ride->ticks, m_catalog, levelContainer, below, classes);
    m_ghostIsRival = rival != nullptr;
}

void BestRides::prepareGhosts() const {
    if (!m_shadows.warmUp || !m_settings.ghostsOn()) return;
    for (const Kept& kept : m_kept) {
        if (kept.state != KeptRideState::Ready) continue;
        m_shadows.warmUp();
        return;
    }
}

void BestRides::recordTick(const Bike& bike) {
    ++m_unfrozenTicks;
    if (bike.bodyB) {
        const physics::Vec2 p = bike.bodyB->position();
        m_recorder.chassis(p.x, p.y, bike.bodyB->angle());
    }
    if (m_ghost) m_ghost->show(m_unfrozenTicks);
}

void BestRides::endRace() { m_ghost.reset(); }

std::optional<double> BestRides::lastRideMs() const {
    if (!m_recorder.ride()) return std::nullopt;
    return static_cast<double>(m_recorder.ride()->timeMs());
}

bool BestRides::keepWin(int level, std::optional<double> clockMs) {
    const std::optional<Ride>& ride = m_recorder.ride();
    // A win whose ride was not recorded whole (over ten minutes) has no time that can be checked:
    // it keeps no ride, and only the clock can count it.
    if (!ride) return clockMs && m_times.recordWin(level, *clockMs);
    if (ride->result != RideResult::Win || ride->level != level) return false;
    const double time = static_cast<double>(ride->timeMs());
    if (auto best = m_times.best(level); best && *best <= time) return false;
    std::string bytes = encodeRide(*ride);
    // The records' queue takes the ride before it is kept here, so that a kill between the two
    // writes, or a ride that cannot be kept, still sends it.
    if (onNewBestRide) onNewBestRide(level, bytes);
    if (auto blob = openRide(level)) {
        // The slower ride is read first: one that cannot be read is set aside rather than
        // written over (and while it cannot be, its store refuses the write).
        readKept(level, *blob, false);
        if (blob->write(bytes)) {
            m_kept[level - 1] = {KeptRideState::Ready, *ride};
            m_rideProblem.clear();
        } else {
            // The slower ride must not outlive a faster best as its authority.
            if (blob->remove()) m_kept[level - 1] = {};
            bool told = !m_rideProblem.empty();
            m_rideProblem = oneLine("frostwheel: cannot keep the best ride: " + blob->problem());
            if (!told) std::cerr << m_rideProblem << '\n';
        }
    }
    m_times.recordWin(level, time);
    return true;
}

std::vector<std::string> BestRides::loadReport() const {
    std::vector<std::string> lines;
    if (std::string bests = m_times.loadReport(); !bests.empty()) lines.push_back(bests);
    lines.insert(lines.end(), m_rideReports.begin(), m_rideReports.end());
    return lines;
}

void BestRides::showBestOn(Clip& screen, int level, bool newBest, bool medalOfBest, double rideTimeMs) const {
    auto best = m_times.best(level);
    Clip::Ptr bestLine = screen.child("best"), newBestLine = screen.child("newBest");
    if (bestLine) bestLine->setText(best ? "Best: " + bestTimeText(*best) : "");
    if (newBestLine) newBestLine->setText(newBest ? "New best!" : "");
    if (auto medal = screen.child("medal")) {
        const double time = medalOfBest && best ? *best : rideTimeMs;
        const Medal earned = shownMedal(level, time);
        medal->setVisible(earned != Medal::None);
        if (earned != Medal::None) medal->gotoAndStop(medalFrame(earned));
    }
    // Once gold is held there is nothing to ride for: the best and "New best!" move up into the
    // target's line rather than leave it empty above them.
    Clip::Ptr next = screen.child("next");
    if (!next) return;
    const double targetTop = next->boundsIn(&screen).y;
    if (showNextMedal(next.get(), level, best) || !bestLine) return;
    const double up = bestLine->y() - targetTop;
    for (const Clip::Ptr& line : {bestLine, newBestLine})
        if (line) line->setY(line->y() - up);
}

void BestRides::showLevelOn(Clip& selectScreen, int level, int openLevels) const {
    const bool open = level >= 1 && level <= openLevels;
    auto best = open ? m_times.best(level) : std::nullopt;
    if (auto next = selectScreen.child("next")) {
        if (open) showNextMedal(next.get(), level, best);
        else next->setVisible(false);
    }
    if (auto t = selectScreen.child("best")) {
        const std::string name = "Level " + std::to_string(level);
        t->setText(!open ? "" : best ? name + " best: " + bestTimeText(*best) : name + ": not won yet");
    }
}

void BestRides::followSelectFocus(Stage& stage, Clip& selectScreen, int currentLevel, int openLevels) {
    std::weak_ptr<Clip> screen = selectScreen.weak_from_this();
    auto shown = std::make_shared<int>(-1);
    auto look = [this, &stage, screen, shown, currentLevel, openLevels] {
        Clip::Ptr s = screen.lock();
        if (!s || !s->onStage()) {
            m_selectFocus.disconnect();
            return;
        }
        const int focused = focusedLevel(stage, *s);
        const int level = focused ? focused : currentLevel;
        if (level == *shown) return;
        *shown = level;
        showLevelOn(*s, level, openLevels);
    };
    look();
    m_selectFocus = stage.enterFrame.connect(look);
}

// Each open tile shows the medal of its best time in its corner, as a clip of its own laid over
// the tile's art; locked tiles show nothing new.
void BestRides::showTileMedals(Clip& selectScreen, int openLevels) const {
    for (int n = 1; n <= openLevels; ++n) {
        Clip::Ptr tile = selectScreen.find("containerHolder.zone1.level" + std::to_string(n));
        auto best = m_times.best(n);
        const Medal medal = best ? shownMedal(n, *best) : Medal::None;
        if (!tile || medal == Medal::None) continue;
        Clip::Ptr badge = m_catalog.make("TileMedal");
        badge->setName("medal");
        badge->gotoAndStop(medalFrame(medal));
        badge->setMouseEnabled(false);
        badge->setMouseChildren(false);
        badge->setPosition(TILE_MEDAL_X, TILE_MEDAL_Y);
        tile->addChild(badge);
    }
}

void BestRides::showGhostSwitch(Clip& selectScreen) const {
    if (auto b = selectScreen.child("ghostBtn")) b->gotoAndStop(m_settings.ghostsOn() ? 1 : 2);
}

void BestRides::switchGhosts(Clip* button) {
    m_settings.setGhostsOn(!m_settings.ghostsOn());
    if (button) button->gotoAndStop(m_settings.ghostsOn() ? 1 : 2);
}

void BestRides::writeState(JsonWriter& j, int level) const {
    auto best = m_times.best(level);
    j.field("ghostsOn", m_settings.ghostsOn());
    j.key("bestTime");
    if (best) j.value(*best);
    else j.null();
    j.key("medal");
    if (Medal m = best ? shownMedal(level, *best) : Medal::None; m != Medal::None) j.value(std::string(medalName(m)));
    else j.null();
    if (const GhostRider* ghost = m_ghost.get()) {
        const GhostPose& p = ghost->chassis();
        j.key("ghost").beginObject();
        j.field("x", static_cast<double>(p.x)).field("y", static_cast<double>(p.y));
        j.field("rotation", static_cast<double>(p.rotation));
        j.field("tick", static_cast<double>(ghost->shownTick()));
        j.field("ticks", static_cast<double>(ghost->rideTicks()));
        j.field("rides", std::string(m_ghostIsRival ? "record" : "best"));
        j.endObject();
    }
    j.key("keptRide");
    switch (keptRideState(level)) {
        case KeptRideState::None: j.null(); break;
        case KeptRideState::Ready: j.value(std::string("ready")); break;
        case KeptRideState::OtherVersion: j.value(std::string("otherVersion")); break;
    }
    j.key("ride").beginObject();
    j.field("recording", m_recorder.recording()).field("ticks", static_cast<double>(m_recorder.ticks()));
    if (const auto& last = m_recorder.ride()) {
        j.field("result", std::string(last->result == RideResult::Win ? "win" : "lost"));
        j.field("rideTicks", static_cast<double>(last->ticks)).field("timeMs", static_cast<double>(last->timeMs()));
        j.field("fingerprint", fingerprintText(m_recorder.fingerprint()));
    }
    j.endObject();
    j.key("bests").beginObject();
    for (auto& [key, v] : m_times.storedValues()) {
        j.key(key);
        if (auto* b = std::get_if<bool>(&v)) j.value(*b);
        else if (auto* d = std::get_if<double>(&v)) j.value(*d);
        else j.value(std::get<std::string>(v));
    }
    j.endObject();
    j.field("bestsProblem", m_times.writeProblem());
    j.field("rideProblem", m_rideProblem);
}

}  // namespace fw
