#include "tools/ridesearch/RaceProbe.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "app/shared/SimRunner.h"
#include "code/Bike.h"
#include "code/Main.h"

namespace fw::ridesearch {

namespace {
// Frames from a fresh game to the title, as a script's opening `tick 210`.
constexpr int TITLE_FRAMES = 210;
// The results take over 30 ticks after the deciding contact; a little slack on top.
constexpr int HAND_OFF_LIMIT = 40;
}  // namespace

RaceProbe::RaceProbe(int level, const std::filesystem::path& assetsDir, const std::filesystem::path& dataDir)
    : m_level(level) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    SimOptions options;
    options.assetsDir = assetsDir;
    options.dataDir = dataDir;
    // Every level is ridden, so the online gate stands open.
    options.cannedFeed = EMPTY_FEED;
    m_runner = std::make_unique<SimRunner>(options);
    for (int i = 0; i < TITLE_FRAMES; ++i) m_runner->frame();
    if (m_runner->game().rootFrame() != 3) throw std::runtime_error("the game did not reach its title");
}

RaceProbe::~RaceProbe() = default;

void RaceProbe::startRace() {
    std::ostringstream sink;
    // The race start resets the game's key flags; the probe's own record must follow.
    if (m_raced) m_runner->game().resetLevel();
    m_held = 0;
    std::string err = m_runner->command("start " + std::to_string(m_level), sink);
    if (!err.empty()) throw std::runtime_error("start failed: " + err);
    m_raced = true;
}

void RaceProbe::setKeys(std::uint8_t keys) {
    std::ostringstream sink;
    for (int bit = 0; bit < static_cast<int>(RIDE_KEY_NAMES.size()); ++bit) {
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
        if ((m_held & mask) == (keys & mask)) continue;
        m_runner->command(std::string("key ") + ((keys & mask) ? "down " : "up ") + RIDE_KEY_NAMES[bit], sink);
    }
    m_held = keys;
}

bool RaceProbe::frame() {
    m_runner->frame();
    ++m_ticksRun;
    const MainShared& s = m_runner->game().shared();
    return !s.raceFlags.gameOver && !s.raceFlags.levelPass;
}

RideOutcome RaceProbe::ride(const Ride& ride) {
    startRace();
    Main& game = m_runner->game();
    RideOutcome out;
    auto sample = [&] {
        if (Bike* bike = game.shared().race.masina) {
            physics::Vec2 p = bike->bodyB->position();
            physics::Vec2 v = bike->bodyB->linearVelocity();
            out.x = p.x;
            out.y = p.y;
            out.angle = bike->bodyB->angle();
            out.vx = v.x;
            out.vy = v.y;
            out.spin = bike->bodyB->angularVelocity();
            out.maxX = std::max(out.maxX, out.x);
        }
    };
    sample();
    out.maxX = out.x;

    bool decided = false;
    for (const RideSegment& segment : ride) {
        setKeys(RIDE_ACTIONS[segment.action].keys);
        for (int i = 0; i < segment.ticks && !decided; ++i) {
            decided = !frame();
            ++out.ticks;
            sample();
        }
        if (decided) break;
    }
    if (decided && !game.shared().raceFlags.levelPass) {
        // A crash before the finish: whatever the countdown does, this ride did not finish.
        out.status = RideStatus::Lost;
    } else if (decided) {
        out.finishTick = out.ticks;
        // The ride's keys no longer reach the bike; only the countdown is left to run.
        for (int i = 0; i < HAND_OFF_LIMIT && game.raceRunning(); ++i) {
            frame();
            ++out.ticks;
            if (game.raceRunning()) sample();
        }
        if (!game.raceRunning()) out.handOffTick = out.ticks;
        out.crashAfterFinish = game.shared().raceFlags.gameOver;
        out.status = game.outcome.result == "win" && !game.raceRunning() ? RideStatus::Won : RideStatus::Lost;
    }
    out.gameTime = game.raceState.gameTime;
    return out;
}

}  // namespace fw::ridesearch
