/*
 * Runs a private game through SimRunner and rides recorded rides in it, one frame of the runner to
 * a tick. start() hands the ride to the game, advance() steps it and copies the bike's poses, and
 * check() drives the same two to the end and compares the outcome with what the ride carries.
 * rideShadows() wraps a single rider for ghosts and checks alike. Since they share it, starting a
 * ghost or a check takes the rider away from whatever was riding before.
 */
#include "app/shared/RideRider.h"

#include <stdexcept>

#include "app/shared/SimRunner.h"
#include "code/Bike.h"
#include "code/BodyTag.h"
#include "code/Main.h"

namespace fw {

namespace {
/// Frames from a fresh game to its title, and one more for the feed that opens the online gate.
constexpr int TITLE_FRAMES = 212;
}  // namespace

// Blocks while the frames up to the title are run, and throws if the game is not on root frame 3
// by then. A change that makes the way to the title longer must raise TITLE_FRAMES too.
RideRider::RideRider(const std::filesystem::path& assetsDir) {
    SimOptions options;
    options.assetsDir = assetsDir;
    options.memoryRecords = true;
    // Every level is ridden: the online gate stands open.
    options.cannedFeed = EMPTY_FEED;
    m_runner = std::make_unique<SimRunner>(options);
    for (int i = 0; i < TITLE_FRAMES; ++i) m_runner->frame();
    Main& g = m_runner->game();
    if (g.rootFrame() != 3) throw std::runtime_error("the ride rider's game did not reach its title");
    // It rides in silence.
    g.stopMusic();
    g.shared().soundOn = false;
}

RideRider::~RideRider() = default;

Main& RideRider::game() { return m_runner->game(); }

const std::vector<LevelHash>& RideRider::levelHashes() const { return m_runner->game().levelHashes(); }

void RideRider::start(const Ride& ride) {
    m_ridden = 0;
    m_poses = {};
    game().watchRide(ride, WatchOrigin::Title);
    // The game may decline the ride; then this is false, and advance() returns false without
    // running a frame.
    m_riding = game().replaying();
}

// The tick that ends the ride is counted but takes no poses, so poses() still holds those of the
// tick before it.
bool RideRider::advance() {
    if (!m_riding) return false;
    m_runner->frame();
    ++m_ridden;
    m_riding = game().replaying();
    if (m_riding) takePoses();
    return m_riding;
}

// A part without a tag or graphic keeps its pose from an earlier tick, and with no bike all of
// them stay; start() is what clears them.
void RideRider::takePoses() {
    const Bike* bike = game().shared().race.masina;
    if (!bike) return;
    const auto parts = bike->shownParts();
    for (std::size_t i = 0; i < BIKE_PARTS; ++i) {
        const BodyTag* tag = parts[i] ? BodyTag::of(parts[i]) : nullptr;
        if (!tag || !tag->graphic) continue;
        const Clip& c = *tag->graphic;
        m_poses[i] = {static_cast<float>(c.x()), static_cast<float>(c.y()), static_cast<float>(c.rotation())};
    }
}

// Rides to the end within this call, then compares result and tick count. A ride carrying a win in
// 1800 ticks that now wins in 1790 returns asRecorded false, ticks 1790 and a problem naming both.
RideCheck RideRider::check(const Ride& ride) {
    RideCheck out;
    start(ride);
    if (!m_riding) {
        out.problem = "its race could not start";
        return out;
    }
    while (advance()) {
    }
    const BestRides& rides = game().bestRides();
    const std::optional<Ride>& ridden = rides.lastRide();
    out.fingerprint = rides.recorder().fingerprint();
    // Stands for the case with no results; otherwise the count of the ride just recorded replaces
    // it below.
    out.ticks = m_ridden;
    if (!ridden) {
        out.problem = "it did not hand off to the results by its last tick, " + std::to_string(ride.ticks);
        return out;
    }
    out.result = ridden->result;
    out.ticks = ridden->ticks;
    out.timeMs = ridden->timeMs();
    if (ridden->result != ride.result || ridden->ticks != ride.ticks) {
        out.problem = std::string("it rode to a ") + (ridden->result == RideResult::Win ? "win" : "loss") + " in " +
                      std::to_string(ridden->ticks) + " ticks, not the " +
                      (ride.result == RideResult::Win ? "win" : "loss") + " in " + std::to_string(ride.ticks) +
                      " it carries";
        return out;
    }
    out.asRecorded = true;
    return out;
}

namespace {

/// One ghost's ride in the shared rider.
class RiderShadow : public RideShadow {
public:
    // Starting here drops the ride of an earlier shadow on the same rider, whose poses() and
    // ridden() would then report this one.
    RiderShadow(std::shared_ptr<RideRider> rider, const Ride& ride) : m_rider(std::move(rider)) {
        m_rider->start(ride);
    }
    bool advance() override { return m_rider->advance(); }
    const GhostPoses& poses() const override { return m_rider->poses(); }
    std::uint32_t ridden() const override { return m_rider->ridden(); }

private:
    std::shared_ptr<RideRider> m_rider;
};

}  // namespace

// The three functions returned hold one Shared between them, so it and its rider live as long as
// any of them does. The first makes a ghost's shadow, or null without a rider; the second makes
// the rider ahead of need; the third checks a ride and returns its problem or "".
RideShadows rideShadows(std::filesystem::path assetsDir) {
    struct Shared {
        std::filesystem::path assetsDir;
        std::shared_ptr<RideRider> rider;
        bool failed = false;
        // Builds the rider on the first call, which costs the whole run to the title. Later calls
        // return the stored outcome, be it a rider or a failure.
        bool ready() {
            if (!rider && !failed) {
                try {
                    rider = std::make_shared<RideRider>(assetsDir);
                } catch (const std::exception&) {
                    failed = true;  // no ghosts this run, and no second try on every race
                }
            }
            return rider != nullptr;
        }
    };
    auto shared = std::make_shared<Shared>();
    shared->assetsDir = std::move(assetsDir);
    return {[shared](const Ride& ride) -> std::unique_ptr<RideShadow> {
                if (!shared->ready()) return nullptr;
                return std::make_unique<RiderShadow>(shared->rider, ride);
            },
            [shared] { shared->ready(); },
            [shared](const Ride& ride) -> std::string {
                if (!shared->ready()) return "";
                const RideCheck check = shared->rider->check(ride);
                return check.asRecorded ? "" : check.problem;
            }};
}

}  // namespace fw
