/*
 * Judges a submitted ride file by riding its inputs again and turns the outcome into a verdict.
 * The file is first read against the levels and physics version of this server, then ridden, and
 * only a win with an acceptable tick count is accepted. Refusals carry the HTTP status and error
 * code that the API sends on.
 */
#include "server/RideChecks.h"

#include "app/shared/RideRider.h"
#include "code/RideFile.h"

namespace fw::server {

namespace {

// `ok` stays false and level, ticks and time stay 0, so a refusal carries no result that could be
// mistaken for a ride's.
RideVerdict refusal(int status, std::string error, std::string reason) {
    RideVerdict v;
    v.status = status;
    v.error = std::move(error);
    v.reason = std::move(reason);
    v.physics = PHYSICS_VERSION;
    return v;
}

}  // namespace

RideVerdict checkRideFile(RideRider& rider, std::string_view bytes) {
    if (bytes.size() > MAX_RIDE_BYTES) return refusal(413, "too-large", "a ride file is at most 64 KB");
    RideExpectations expect;
    expect.physicsVersion = PHYSICS_VERSION;
    // The known levels are taken from the rider's own game, so the file is matched against the
    // very levels it would be ridden on.
    expect.levelHashes = rider.levelHashes();
    expect.levels = static_cast<int>(expect.levelHashes.size());
    const RideReading reading = readRide(bytes, expect);
    if (!reading.ride) {
        switch (reading.problem) {
        case RideProblem::OtherPhysics:
            return refusal(409, "physics-version",
                           "the ride was ridden under physics version " + std::to_string(reading.physicsVersion) +
                               "; this server rides version " + std::to_string(PHYSICS_VERSION));
        // A level number or hash that does not match shares one code; the reader's reason keeps
        // the cases apart.
        case RideProblem::UnknownLevel:
        case RideProblem::OtherLevel:
        case RideProblem::OtherLevelHash:
            return refusal(422, "level-unknown", reading.reason);
        default:
            return refusal(422, "ride-invalid", reading.reason);
        }
    }
    const RideCheck check = rider.check(*reading.ride);
    if (check.result != RideResult::Win)
        return refusal(422, "ride-lost",
                       check.problem.empty() ? "the ride, ridden again, does not reach the finish"
                                             : "the ride, ridden again, does not reach the finish: " + check.problem);
    if (check.ticks == 0 || check.ticks > Ride::MAX_TICKS)
        return refusal(422, "ride-invalid", "the ride, ridden again, is over ten minutes long");
    RideVerdict v;
    v.ok = true;
    v.status = 201;
    v.level = reading.ride->level;
    v.ticks = check.ticks;
    // 30 ticks make a second. The division drops the fraction, so 100 ticks give 3333 ms, and
    // widening first keeps the product from overflowing 32 bits.
    v.timeMs = static_cast<std::int64_t>(check.ticks) * 1000 / 30;
    v.physics = PHYSICS_VERSION;
    return v;
}

}  // namespace fw::server
