// libFuzzer entry point for the ride file: the whole input is a stored ride, read as the game
// reads one. Besides crashes and sanitizer reports, it stops on a reading that breaks the reader's
// promises: a ride it takes is exactly what its bytes say (it encodes back to them, byte for byte)
// and its runs hold its ticks; a file it refuses comes with a one-line reason and no ride.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "code/RideFile.h"
#include "platform/core/Sha256.h"

namespace {

// The game's twenty levels, the first three with a hash (the corpus's rides of those levels
// carry the hash of "level N"), the others unchecked.
const fw::RideExpectations& expectations() {
    static const fw::RideExpectations expect = [] {
        fw::RideExpectations e;
        e.levels = 20;
        for (const char* text : {"level 1", "level 2", "level 3"}) e.levelHashes.push_back(fw::sha256(text));
        return e;
    }();
    return expect;
}

void checkTaken(const fw::Ride& ride, std::string_view input) {
    if (fw::encodeRide(ride) != input) std::abort();
    std::uint64_t sum = 0;
    for (const fw::RideRun& run : ride.runs) sum += run.ticks;
    if (sum != ride.ticks) std::abort();

    fw::RidePlayer player(ride);
    std::uint32_t tick = 0;
    for (const fw::RideRun& run : ride.runs) {
        if (ride.flagsAt(tick) != run.flags) std::abort();
        for (std::uint32_t i = 0; i < run.ticks; ++i)
            if (player.next() != run.flags) std::abort();
        tick += run.ticks;
    }
    if (player.next() || player.played() != ride.ticks) std::abort();

    // Asking for its own level changes nothing; asking for another refuses it for that.
    fw::RideExpectations asking = expectations();
    asking.level = ride.level;
    if (fw::readRide(input, asking).problem != fw::RideProblem::None) std::abort();
    asking.level = ride.level % asking.levels + 1;
    if (fw::readRide(input, asking).problem != fw::RideProblem::OtherLevel) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fw::RideReading reading = fw::readRide(input, expectations());
    if (reading.problem == fw::RideProblem::None) {
        if (!reading.ride || !reading.reason.empty()) std::abort();
        checkTaken(*reading.ride, input);
    } else {
        if (reading.ride || reading.reason.empty()) std::abort();
        if (reading.reason.find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
