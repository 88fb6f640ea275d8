/*
 * Turns a ride into its stored bytes and reads such bytes back, refusing a file at the first rule
 * it breaks. A ride is built with addTick and written by encodeRide, which only asserts that it is
 * well formed. readRide checks the header through readHeader, then decodes the runs against the
 * tick total found there, both stages sharing one Bytes cursor. The ride is handed over only after
 * the last check. RidePlayer and flagsAt then turn the runs back into ticks.
 */
#include "code/RideFile.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <utility>

#include "platform/core/Sha256.h"

namespace fw {
namespace {

constexpr char MAGIC[4] = {'F', 'W', 'R', 'D'};
constexpr std::uint16_t FORMAT_VERSION = 1;
// Magic 4, format 2, physics version 2, level 2, level hash 32, result 1, ticks 4 and run count 2
// make 49. A field added to encodeRide must change this sum and readHeader together.
constexpr std::size_t HEADER_SIZE = 49;
// A run's length is at most three 7-bit groups: 2^21 - 1, far above Ride::MAX_TICKS.
constexpr int MOST_LENGTH_BYTES = 3;

// Low byte first whatever the machine's own order, as Bytes::u16 expects: 0x0102 is stored as 02
// 01.
void putU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Seven bits a byte, lowest group first, with the high bit set while more follow. 300 is 2 * 128 +
// 44, so it becomes ac 02; a run below 128 ticks takes one byte. The result is always the shortest
// form, the only one readRide accepts.
void putLength(std::string& out, std::uint32_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Four characters and the closing zero fill the buffer exactly.
std::string hexByte(std::uint8_t value) {
    char text[5];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

// Reads the bytes front to back; every read is checked against the end by its caller first.
struct Bytes {
    // A view of the caller's bytes, not a copy.
    std::string_view data;
    std::size_t at = 0;

    // Holds only while `at` has not passed the end; beyond it the unsigned subtraction would wrap
    // to a huge count.
    std::size_t left() const { return data.size() - at; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(data[at++]); }
    std::uint16_t u16() {
        // The low byte is read in its own statement because C++ does not fix which operand of | is
        // evaluated first; two reads in one expression could swap the bytes.
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | u8() << 8);
    }
    std::uint32_t u32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t{u8()} << (8 * i);
        return value;
    }
};

// Takes the reading by value, so the physics version and level already filled in travel with the
// refusal, while its ride stays empty.
RideReading refused(RideReading reading, RideProblem problem, std::string reason) {
    reading.problem = problem;
    reading.reason = std::move(reason);
    return reading;
}

// Checks what the header holds against the expectations, in the order of docs/ride-format.md.
// Leaves `bytes` at the first run and fills the ride's header fields and `runCount`.
RideReading readHeader(Bytes& bytes, const RideExpectations& expect, Ride& ride, std::uint16_t& runCount) {
    RideReading reading;
    // The magic comes first even in a short file, so that a few bytes of something else are
    // called what they are rather than a ride cut short.
    const std::size_t present = std::min(bytes.data.size(), sizeof MAGIC);
    // Only the bytes present are compared, so an empty file or a bare "FW" matches here and is
    // refused as Truncated below.
    if (!std::equal(MAGIC, MAGIC + present, bytes.data.begin())) {
        std::string start;
        for (std::size_t i = 0; i < present; ++i)
            start += (i > 0 ? " " : "") + hexByte(static_cast<std::uint8_t>(bytes.data[i]));
        return refused(reading, RideProblem::BadMagic,
                       "the file starts with " + start + ", not with \"FWRD\": not a ride file");
    }
    // This one check covers all the fixed-width reads below, which is why none of them looks at
    // left().
    if (bytes.data.size() < HEADER_SIZE)
        return refused(reading, RideProblem::Truncated,
                       "the file is " + std::to_string(bytes.data.size()) + " bytes, shorter than the " +
                           std::to_string(HEADER_SIZE) + "-byte header");
    bytes.at = sizeof MAGIC;

    const std::uint16_t format = bytes.u16();
    // Until the format is known, the bytes after it can't be given a meaning, so a refusal here
    // leaves the reading's physics version and level at 0.
    if (format != FORMAT_VERSION)
        return refused(reading, RideProblem::BadFormatVersion,
                       "format version " + std::to_string(format) + "; this game reads version " +
                           std::to_string(FORMAT_VERSION));

    // The physics version and the level are known from here on, whatever else is wrong, so that
    // a screen can say what ride it could not take.
    ride.physicsVersion = bytes.u16();
    ride.level = bytes.u16();
    reading.physicsVersion = ride.physicsVersion;
    reading.level = ride.level;
    if (ride.physicsVersion != expect.physicsVersion)
        return refused(reading, RideProblem::OtherPhysics,
                       "recorded with physics version " + std::to_string(ride.physicsVersion) +
                           "; this game rides version " + std::to_string(expect.physicsVersion));
    if (ride.level < 1 || ride.level > expect.levels)
        return refused(reading, RideProblem::UnknownLevel,
                       "level " + std::to_string(ride.level) + " is not one of this game's levels 1 to " +
                           std::to_string(expect.levels));
    if (expect.level && ride.level != *expect.level)
        return refused(reading, RideProblem::OtherLevel,
                       "a ride of level " + std::to_string(ride.level) + ", not of level " +
                           std::to_string(*expect.level) + " as asked");

    for (std::uint8_t& byte : ride.levelHash) byte = bytes.u8();
    const auto known = static_cast<std::size_t>(ride.level);
    // Level 1 or above was established earlier, so known - 1 cannot wrap. With three hashes given,
    // a ride of level 4 goes unchecked.
    if (known <= expect.levelHashes.size() && ride.levelHash != expect.levelHashes[known - 1])
        return refused(reading, RideProblem::OtherLevelHash,
                       "the level hash " + hexOf(ride.levelHash) + " is not that of level " +
                           std::to_string(ride.level) + " as this game builds it, " +
                           hexOf(expect.levelHashes[known - 1]));

    const std::uint8_t result = bytes.u8();
    // Checked before the cast, so the enum holds only Lost or Win.
    if (result > 1)
        return refused(reading, RideProblem::BadResult,
                       "result byte " + std::to_string(result) + " is neither 0 (lost) nor 1 (win)");
    ride.result = static_cast<RideResult>(result);

    ride.ticks = bytes.u32();
    if (ride.ticks == 0 || ride.ticks > Ride::MAX_TICKS)
        return refused(reading, RideProblem::TooLong,
                       "a ride of " + std::to_string(ride.ticks) + " ticks; a ride holds 1 to " +
                           std::to_string(Ride::MAX_TICKS));

    runCount = bytes.u16();
    // Every run holds at least one tick, so there can't be more runs than ticks.
    if (runCount == 0 || runCount > ride.ticks)
        return refused(reading, RideProblem::BadRunCount,
                       "run count " + std::to_string(runCount) + " for " + std::to_string(ride.ticks) +
                           " ticks; it must be 1 to the ticks");
    return reading;
}

}  // namespace

// Keeps neighbouring runs different and `ticks` equal to their sum. Flags 8, 8, 0 give the runs
// {8, 2} and {0, 1} and a total of 3. The ten-minute limit is not applied here; encodeRide asserts
// it.
void Ride::addTick(std::uint8_t flags) {
    assert((flags & ~rideflags::ALL) == 0);
    if (!runs.empty() && runs.back().flags == flags)
        ++runs.back().ticks;
    else
        runs.push_back({flags, 1});
    ++ticks;
}

// Takes each passed run's length off the index. With runs {8, 2} and {0, 1}, index 2 becomes 0 in
// the second run and gives flags 0. The walk restarts at each call, so its cost grows with the
// runs before the index.
std::uint8_t Ride::flagsAt(std::uint32_t index) const {
    for (const RideRun& run : runs) {
        if (index < run.ticks) return run.flags;
        index -= run.ticks;
    }
    assert(false && "flagsAt past the ride's last tick");
    return 0;
}

std::string encodeRide(const Ride& ride) {
    assert(ride.level >= 1 && ride.level <= 0xffff);
    assert(ride.ticks >= 1 && ride.ticks <= Ride::MAX_TICKS);
    assert(!ride.runs.empty() && ride.runs.size() <= ride.ticks);
    std::string out(MAGIC, sizeof MAGIC);
    // An estimate of one flags byte and two length bytes a run; a run of 16384 ticks or more needs
    // a third, and the string then grows if it must.
    out.reserve(HEADER_SIZE + ride.runs.size() * 3);
    putU16(out, FORMAT_VERSION);
    putU16(out, ride.physicsVersion);
    putU16(out, static_cast<std::uint16_t>(ride.level));
    out.append(reinterpret_cast<const char*>(ride.levelHash.data()), ride.levelHash.size());
    out += static_cast<char>(ride.result);
    putU32(out, ride.ticks);
    // Fits 16 bits because the runs number no more than the ticks, at most 18000.
    putU16(out, static_cast<std::uint16_t>(ride.runs.size()));
    // Read only by the assertion below, which vanishes when NDEBUG is defined.
    [[maybe_unused]] std::uint32_t sum = 0;
    for (std::size_t i = 0; i < ride.runs.size(); ++i) {
        const RideRun& run = ride.runs[i];
        assert((run.flags & ~rideflags::ALL) == 0 && run.ticks >= 1);
        assert(i == 0 || run.flags != ride.runs[i - 1].flags);
        sum += run.ticks;
        out += static_cast<char>(run.flags);
        putLength(out, run.ticks);
    }
    assert(sum == ride.ticks);
    return out;
}

RideReading readRide(std::string_view data, const RideExpectations& expect) {
    Bytes bytes{data};
    Ride ride;
    std::uint16_t runCount = 0;
    RideReading reading = readHeader(bytes, expect, ride, runCount);
    if (reading.problem != RideProblem::None) return reading;

    // Each run takes at least two bytes, so a run count the bytes cannot hold reserves no more
    // than they could.
    ride.runs.reserve(std::min<std::size_t>(runCount, bytes.left() / 2));
    const auto name = [](std::uint32_t index) { return "run " + std::to_string(index); };
    const auto ends = [&](std::uint32_t index) {
        return refused(reading, RideProblem::Truncated,
                       "the bytes end inside " + name(index) + " of " + std::to_string(runCount));
    };
    std::uint32_t sum = 0;
    for (std::uint32_t index = 1; index <= runCount; ++index) {
        if (bytes.left() == 0) return ends(index);
        RideRun run;
        run.flags = bytes.u8();
        if ((run.flags & ~rideflags::ALL) != 0)
            return refused(reading, RideProblem::BadFlags,
                           name(index) + " has flags " + hexByte(run.flags) + ", outside the six the game has (" +
                               hexByte(rideflags::ALL) + ")");
        // The reverse of putLength: ac 02 gives 44, then 2 << 7 is 256, together 300. A third byte
        // that still asks for more is refused, so the shift stays at 14 or less.
        for (int group = 0;; ++group) {
            if (bytes.left() == 0) return ends(index);
            const std::uint8_t byte = bytes.u8();
            run.ticks |= std::uint32_t{byte & 0x7fu} << (7 * group);
            if ((byte & 0x80) == 0) {
                // A last group of 0 adds nothing: the length had a shorter form, and the file
                // would not be the one its ride encodes to.
                if (group > 0 && byte == 0)
                    return refused(reading, RideProblem::BadRun, name(index) + "'s length is not in its shortest form");
                break;
            }
            if (group + 1 == MOST_LENGTH_BYTES)
                return refused(reading, RideProblem::BadRun,
                               name(index) + "'s length runs to more than " + std::to_string(MOST_LENGTH_BYTES) +
                                   " bytes");
        }
        // A length stored as the single byte 0 passes the shortest-form check, which looks only at
        // later groups, and is caught here.
        if (run.ticks == 0) return refused(reading, RideProblem::BadRun, name(index) + " holds no ticks");
        if (!ride.runs.empty() && ride.runs.back().flags == run.flags)
            return refused(reading, RideProblem::BadRun,
                           name(index) + " has the same flags (" + hexByte(run.flags) + ") as the run before");
        sum += run.ticks;
        // Compared after every run, so the sum stays within one run's length of the header's total
        // and cannot overflow 32 bits.
        if (sum > ride.ticks)
            return refused(reading, RideProblem::RunOverflow,
                           "the runs hold " + std::to_string(sum) + " ticks by " + name(index) +
                               "; the header says " + std::to_string(ride.ticks));
        ride.runs.push_back(run);
    }
    // Too many ticks were refused inside the loop, so only a shortfall is left to find.
    if (sum < ride.ticks)
        return refused(reading, RideProblem::CountMismatch,
                       "the runs hold " + std::to_string(sum) + " ticks; the header says " +
                           std::to_string(ride.ticks));
    if (bytes.left() > 0)
        return refused(reading, RideProblem::TrailingBytes,
                       std::to_string(bytes.left()) + " bytes after the last run");
    reading.ride = std::move(ride);
    return reading;
}

// m_inRun counts the ticks already given from the current run, and the step to the next run waits
// for the following call. Runs {8, 2} and {0, 1} give 8, 8, 0, then nullopt at every later call,
// with played() staying at 3. The ride is reached through a pointer, so it must outlive the
// player.
std::optional<std::uint8_t> RidePlayer::next() {
    const std::vector<RideRun>& runs = m_ride->runs;
    while (m_run < runs.size() && m_inRun >= runs[m_run].ticks) {
        ++m_run;
        m_inRun = 0;
    }
    if (m_run >= runs.size()) return std::nullopt;
    ++m_inRun;
    ++m_played;
    return runs[m_run].flags;
}

}  // namespace fw
