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

/// A kept ghost read whole, or nullopt; bytes that do not decode are set aside by their store.
std::optional<GhostRide> readGhost(BlobStore& blob) {
    auto bytes = blob.read();
    if (!bytes) return std::nullopt;
    std::string problem;
    auto ride = GhostRide::decode(*bytes, &problem);
    if (!ride) blob.setAsideDamaged(problem);
    return ride;
}

}  // namespace

BestRides::BestRides(std::unique_ptr<KeyValueStore> bestsStore, int levels, BlobOpener openBlob,
                     std::string gameName, SettingsRecord& settings, const Catalog& catalog)
    : m_times(std::move(bestsStore), levels),
      m_openBlob(std::move(openBlob)),
      m_gameName(std::move(gameName)),
      m_settings(settings),
      m_catalog(catalog) {
    for (int level = 1; level <= levels; ++level) {
        auto blob = openGhost(level);
        if (!blob) break;
        auto ride = readGhost(*blob);
        if (auto trouble = blob->trouble()) {
            m_ghostReports.push_back(
                troubleLine(*trouble, "level " + std::to_string(level) + " has no ghost until its next best"));
        } else if (ride) {
            m_times.takeGhostTime(level, ride->timeMs);
        }
    }
}

BestRides::~BestRides() = default;

std::unique_ptr<BlobStore> BestRides::openGhost(int level) const {
    if (!m_openBlob) return nullptr;
    return m_openBlob(m_gameName + "Ghost" + std::to_string(level));
}

void BestRides::startRace(const Bike& bike, int level, Clip& levelContainer) {
    m_rideSoFar = {};
    // A good ride takes 11 to 19 seconds: room for 40 keeps the ticks from allocating.
    m_rideSoFar.reserve(40 * 30);
    m_unfrozenTicks = 0;
    const physics::Body* parts[GhostRide::PARTS] = {bike.frontWheel, bike.backWheel, bike.bodyB,
                                                    bike.fork,       bike.swingArm,  bike.bodyB3};
    std::array<std::string, GhostRide::PARTS> classes;
    for (std::size_t i = 0; i < GhostRide::PARTS; ++i) {
        const BodyTag* tag = parts[i] ? BodyTag::of(parts[i]) : nullptr;
        if (!tag || !tag->graphic) return;
        m_parts[i] = tag->graphic;
        classes[i] = tag->graphic->className();
    }

    auto best = m_times.best(level);
    if (!m_settings.ghostsOn() || !best) return;
    auto blob = openGhost(level);
    auto ride = blob ? readGhost(*blob) : std::nullopt;
    // A ghost of another time than the best is one whose newer ride could not be written: it is
    // not the best ride, so it does not ride.
    if (!ride || ride->timeMs != *best) return;
    m_ghost = std::make_unique<GhostRider>(std::move(*ride), m_catalog, levelContainer, m_parts[0].get(), classes);
}

void BestRides::recordTick() {
    if (!m_parts[0]) return;
    ++m_unfrozenTicks;
    GhostRide::Tick tick;
    for (std::size_t i = 0; i < GhostRide::PARTS; ++i) {
        const Clip& part = *m_parts[i];
        tick[i] = {static_cast<float>(part.x()), static_cast<float>(part.y()), static_cast<float>(part.rotation())};
    }
    m_rideSoFar.add(tick);
    if (m_ghost) m_ghost->show(m_unfrozenTicks);
}

void BestRides::endRace() {
    m_parts = {};
    m_ghost.reset();
}

bool BestRides::keepWin(int level, double time) {
    GhostRide ride = std::move(m_rideSoFar);
    m_rideSoFar = {};
    if (!m_times.recordWin(level, time)) return false;
    auto blob = openGhost(level);
    if (!blob) return true;
    // The slower ride's ghost is read first: one that cannot be read or decoded is set aside
    // rather than written over (and while it cannot be, its store refuses the write).
    readGhost(*blob);
    ride.timeMs = time;
    // A ride over ten minutes keeps no ghost; the slower ride's ghost goes with its best.
    const bool kept = ride.tooLong() || ride.ticks() == 0 ? blob->remove() : blob->write(ride.encode());
    if (kept) {
        m_ghostProblem.clear();
    } else {
        bool told = !m_ghostProblem.empty();
        m_ghostProblem = oneLine("frostwheel: cannot keep the best ride's ghost: " + blob->problem());
        if (!told) std::cerr << m_ghostProblem << '\n';
    }
    return true;
}

std::vector<std::string> BestRides::loadReport() const {
    std::vector<std::string> lines;
    if (std::string bests = m_times.loadReport(); !bests.empty()) lines.push_back(bests);
    lines.insert(lines.end(), m_ghostReports.begin(), m_ghostReports.end());
    return lines;
}

void BestRides::showBestOn(Clip& screen, int level, bool newBest, bool medalOfBest, double raceTimeMs) const {
    auto best = m_times.best(level);
    Clip::Ptr bestLine = screen.child("best"), newBestLine = screen.child("newBest");
    if (bestLine) bestLine->setText(best ? "Best: " + bestTimeText(*best) : "");
    if (newBestLine) newBestLine->setText(newBest ? "New best!" : "");
    if (auto medal = screen.child("medal")) {
        const double time = medalOfBest && best ? *best : raceTimeMs;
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
        j.field("tick", static_cast<double>(ghost->shownTick() + 1));
        j.field("ticks", static_cast<double>(ghost->ride().ticks()));
        j.field("timeMs", ghost->ride().timeMs);
        j.endObject();
    }
    j.key("bests").beginObject();
    for (auto& [key, v] : m_times.storedValues()) {
        j.key(key);
        if (auto* b = std::get_if<bool>(&v)) j.value(*b);
        else if (auto* d = std::get_if<double>(&v)) j.value(*d);
        else j.value(std::get<std::string>(v));
    }
    j.endObject();
    j.field("bestsProblem", m_times.writeProblem());
    j.field("ghostProblem", m_ghostProblem);
}

}  // namespace fw
