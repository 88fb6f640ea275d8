// The stored form of a ride: its exact bytes, whole rides back and forth, the refusal of every
// kind of broken file, and the ways of reading the flags back out.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "code/RideFile.h"
#include "platform/core/Sha256.h"

namespace fw {

// GoogleTest finds this through the namespace of RideProblem, so it has to stay in fw and outside
// the unnamed namespace. The names are picked by the enum's value without a range check: a new
// problem needs its name at the same position.
void PrintTo(RideProblem problem, std::ostream* out) {
    static const char* const NAMES[] = {"None",         "Truncated",      "BadMagic",     "BadFormatVersion",
                                        "OtherPhysics", "UnknownLevel",   "OtherLevel",   "OtherLevelHash",
                                        "BadResult",    "TooLong",        "BadRunCount",  "BadFlags",
                                        "BadRun",       "RunOverflow",    "CountMismatch", "TrailingBytes"};
    *out << NAMES[static_cast<int>(problem)];
}

namespace {

using namespace rideflags;

// The text hashed does not matter as long as each level gives a different one.
LevelHash hashOfLevel(int level) { return sha256("level " + std::to_string(level)); }

/// What the game would expect: twenty levels, each with its hash.
RideExpectations gameExpectations() {
    RideExpectations expect;
    // The list starts with level 1, so the hash of a level stands at index level - 1. The number
    // of levels is the default of RideExpectations.
    for (int level = 1; level <= expect.levels; ++level) expect.levelHashes.push_back(hashOfLevel(level));
    return expect;
}

Ride rideOf(int level, RideResult result, const std::vector<RideRun>& runs) {
    Ride ride;
    ride.level = level;
    ride.levelHash = hashOfLevel(level);
    ride.result = result;
    ride.runs = runs;
    // The total is added up from the runs, so the header and the runs of a ride made here agree.
    for (const RideRun& run : runs) ride.ticks += run.ticks;
    return ride;
}

/// Twenty seconds of a level as a player rides it: throttle held, with twenty changes of keys to
/// lean, brake and let go.
const std::vector<RideRun> TWENTY_SECONDS = {
    {RIGHT, 40}, {RIGHT | UP, 10}, {RIGHT, 35}, {LEFT, 6},        {RIGHT, 50},  {RIGHT | UP, 14}, {0, 9},
    {RIGHT, 44}, {RIGHT | LEFT, 5}, {RIGHT, 38}, {UP, 7},          {RIGHT, 33},  {RIGHT | DOWN, 12},
    {RIGHT, 41}, {LEFT, 8},         {RIGHT, 36}, {RIGHT | UP, 11}, {RIGHT, 47},  {0, 10},
    {RIGHT, 39}, {RIGHT | UP, 105},
};

/// The same ride tick by tick, as the race would hand its flags over.
std::vector<std::uint8_t> ticksOf(const std::vector<RideRun>& runs) {
    std::vector<std::uint8_t> flags;
    // Spreads each run into as many equal entries as it has ticks: {RIGHT, 3} becomes RIGHT three
    // times.
    for (const RideRun& run : runs) flags.insert(flags.end(), run.ticks, run.flags);
    return flags;
}

TEST(RideFile, EncodesTheHeaderAndRunsByteByByte) {
    Ride ride;
    ride.level = 0x0102;  // two different bytes, to show their order
    // Bytes 0 to 31 in order, so a byte lost or moved within the hash would show.
    for (std::size_t i = 0; i < ride.levelHash.size(); ++i) ride.levelHash[i] = static_cast<std::uint8_t>(i);
    ride.result = RideResult::Win;
    ride.ticks = 300;
    ride.runs = {{UP, 1}, {0, 299}};
    std::string hash;
    for (std::size_t i = 0; i < 32; ++i) hash += static_cast<char>(i);
    // The lengths are given because the parts hold zero bytes. Numbers stand low byte first: level
    // 0x0102 is 02 01 and 300 ticks are 2c 01 00 00. The header takes 10 + 32 + 7 = 49 bytes. A
    // run is its flags and then its length in groups of seven bits, lowest first, with the top bit
    // set while more follow: 299 is 2 * 128 + 43, which gives ab 02.
    const std::string expected = std::string("FWRD\x01\x00\x01\x00\x02\x01", 10) + hash +
                                 std::string("\x01\x2c\x01\x00\x00\x02\x00", 7) +
                                 std::string("\x01\x01\x00\xab\x02", 5);
    EXPECT_EQ(encodeRide(ride), expected);

    RideExpectations expect;
    // Level 0x0102 is 258, beyond the default number of levels, so the reader must be told of
    // more. No hashes are listed, so the made-up hash is not checked.
    expect.levels = 300;
    const RideReading reading = readRide(expected, expect);
    ASSERT_EQ(reading.problem, RideProblem::None) << reading.reason;
    EXPECT_EQ(*reading.ride, ride);
    EXPECT_EQ(reading.reason, "");
    EXPECT_EQ(reading.physicsVersion, PHYSICS_VERSION);
    EXPECT_EQ(reading.level, 0x0102);
}

TEST(RideFile, RoundTripsRidesWithRunLengthsOfOneTwoAndThreeBytes) {
    struct Case {
        const char* name;
        Ride ride;
        // The 49 bytes of the header, then for each run one byte of flags and one to three bytes
        // of length.
        std::size_t size;
    };
    // Two of the rides also reach the longest ride allowed: 127 + 128 + 16383 + 1362 and 16384 +
    // 1616 both make 18000 ticks. In the twenty seconds each run is shorter than 128 ticks, so its
    // 21 runs take two bytes apiece.
    const Case cases[] = {
        {"one tick", rideOf(1, RideResult::Lost, {{0, 1}}), 49 + 2},
        {"every flag", rideOf(20, RideResult::Win, {{ALL, 3}, {SPACE | CONTROL, 2}, {ALL, 1}}), 49 + 6},
        // 127 and 16383 are the longest of one and two bytes, 128 and 16384 the shortest of two and three.
        {"length edges", rideOf(7, RideResult::Win, {{RIGHT, 127}, {0, 128}, {RIGHT, 16383}, {UP, 1362}}),
         49 + 4 + 1 + 2 + 2 + 2},
        {"ten minutes", rideOf(7, RideResult::Lost, {{RIGHT, 16384}, {0, 1616}}), 49 + 2 + 3 + 2},
        {"twenty seconds", rideOf(12, RideResult::Win, TWENTY_SECONDS), 49 + 2 * 21},
    };
    const RideExpectations expect = gameExpectations();
    for (const Case& c : cases) {
        const std::string bytes = encodeRide(c.ride);
        EXPECT_EQ(bytes.size(), c.size) << c.name;
        const RideReading reading = readRide(bytes, expect);
        ASSERT_EQ(reading.problem, RideProblem::None) << c.name << ": " << reading.reason;
        // Compares whole rides, so a field lost on the way out or back would show even where the
        // size is right.
        EXPECT_EQ(*reading.ride, c.ride) << c.name;
        EXPECT_EQ(reading.level, c.ride.level) << c.name;
    }
}

TEST(RideFile, KeepsARealisticTwentySecondRideUnder300Bytes) {
    const Ride ride = rideOf(5, RideResult::Win, TWENTY_SECONDS);
    // These two lines guard the sample itself: 600 ticks at 30 a second are twenty seconds, and 21
    // runs are twenty changes of keys. The encoded ride takes 49 + 42 = 91 bytes, well below the
    // limit.
    ASSERT_EQ(ride.ticks, 600u);
    ASSERT_EQ(ride.runs.size(), 21u);
    EXPECT_LT(encodeRide(ride).size(), 300u);
}

TEST(RideFile, ChecksTheHashOnlyOfLevelsItKnowsAndTheLevelOnlyWhenAsked) {
    Ride ride = rideOf(4, RideResult::Win, {{RIGHT, 90}});
    // Differs from what hashOfLevel(4) gives, so the ride is refused as soon as there is a hash
    // for level 4 to compare with.
    ride.levelHash = sha256("a level built otherwise");
    RideExpectations expect;
    expect.levelHashes = {hashOfLevel(1), hashOfLevel(2), hashOfLevel(3)};
    EXPECT_EQ(readRide(encodeRide(ride), expect).problem, RideProblem::None) << "level 4 has no hash to check";
    expect.levelHashes.push_back(hashOfLevel(4));
    EXPECT_EQ(readRide(encodeRide(ride), expect).problem, RideProblem::OtherLevelHash);

    ride.levelHash = hashOfLevel(4);
    // Asking for the very level of the ride must not refuse it; the case of another level is in
    // the table of refusals.
    expect.level = 4;
    EXPECT_EQ(readRide(encodeRide(ride), expect).problem, RideProblem::None);
}

TEST(RideFile, AddTickMergesEqualNeighbours) {
    Ride ride;
    // The casts are needed because | on two bytes gives an int, and the list must hold a single
    // type.
    for (std::uint8_t flags : {RIGHT, RIGHT, RIGHT, std::uint8_t(RIGHT | UP), RIGHT, RIGHT, std::uint8_t(0)})
        ride.addTick(flags);
    EXPECT_EQ(ride.ticks, 7u);
    // Only the run just before is compared. RIGHT comes back after RIGHT | UP as a run of its own
    // and is not added to the first.
    EXPECT_EQ(ride.runs, (std::vector<RideRun>{{RIGHT, 3}, {RIGHT | UP, 1}, {RIGHT, 2}, {0, 1}}));

    Ride built;
    // Feeding the ticks one at a time must give back the very runs they came from, which holds
    // because no two neighbours in the sample have equal flags.
    for (std::uint8_t flags : ticksOf(TWENTY_SECONDS)) built.addTick(flags);
    EXPECT_EQ(built.runs, TWENTY_SECONDS);
    EXPECT_EQ(built.ticks, 600u);
}

TEST(RideFile, FlagsAtAndThePlayerAgreeTickByTick) {
    const Ride ride = rideOf(5, RideResult::Win, TWENTY_SECONDS);
    const std::vector<std::uint8_t> expected = ticksOf(TWENTY_SECONDS);
    // The same flags are read in two ways: flagsAt() looks a tick up by its number, while the
    // player steps forward by one with each next().
    RidePlayer player(ride);
    for (std::uint32_t tick = 0; tick < expected.size(); ++tick) {
        ASSERT_EQ(ride.flagsAt(tick), expected[tick]) << "tick " << tick;
        ASSERT_EQ(player.next(), expected[tick]) << "tick " << tick;
    }
    EXPECT_EQ(player.played(), 600u);
    EXPECT_EQ(player.next(), std::nullopt);
    EXPECT_EQ(player.next(), std::nullopt) << "the player stays at the end";
    // Asking past the end must not count as a tick played.
    EXPECT_EQ(player.played(), 600u);

    const Ride empty;
    // A ride without runs is at its end from the start.
    EXPECT_EQ(RidePlayer(empty).next(), std::nullopt);
}

TEST(RideFile, IsWorthItsTicksInThirtiethsOfASecondRoundedDown) {
    // Ticks * 1000 / 30 without the remainder: 2 ticks are 66.67 ms and count as 66, and 17999 are
    // 599966.67 and count as 599966. Full seconds come out exact, up to the longest ride.
    const std::pair<std::uint32_t, std::int64_t> times[] = {{1, 33}, {2, 66}, {3, 100}, {600, 20000}, {17999, 599966},
                                                            {Ride::MAX_TICKS, 600000}};
    for (const auto& [ticks, ms] : times) {
        Ride ride;
        ride.ticks = ticks;
        EXPECT_EQ(ride.timeMs(), ms) << ticks << " ticks";
    }
}

// The refusals, each a valid file changed in one place. The file: level 3 won in 250 ticks as
// three runs, the first of a two-byte length. Its bytes from 49 on:
//   49 flags 08 | 50 length c8 01 (200) | 52 flags 09 | 53 length 1e (30) | 54 flags 00 | 55 length 14 (20)
std::string validFile() { return encodeRide(rideOf(3, RideResult::Win, {{RIGHT, 200}, {RIGHT | UP, 30}, {0, 20}})); }

void setU16(std::string& bytes, std::size_t at, std::uint16_t value) {
    // Low byte first, as the header has it. The bytes are changed in place, so both must already
    // lie inside the string.
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void setU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    // Takes eight bits at a time from the low end: 18001 is 0x4651 and becomes 51 46 00 00.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

struct Refusal {
    const char* name;
    // Receives both the bytes and the expectations, because a refusal can come from what the game
    // asks for as well as from the file.
    std::function<void(std::string& bytes, RideExpectations& expect)> change;
    RideProblem problem;
    // A part of the reason that is enough to tell the case, usually with the numbers the reader
    // must name. It need not be the whole sentence.
    const char* reasonHolds;
    /// The physics version and level the reading tells, 0 where it stopped before them.
    int physicsVersion;
    int level;
};

// Without this GoogleTest would print the parameter as raw bytes in a failure.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// One row for each way to break the valid file. The table is built at the first call and then
// shared by the parameterised test and by the check that no problem was left out. A row changes
// one thing only, so that no second fault can answer in its place.
const std::vector<Refusal>& refusals() {
    using E = RideExpectations;
    // The rows rest on the byte positions listed above validFile(). "FWR" counts as cut short but
    // "FWX" as bad magic, since even a short file is compared as far as it goes. 1e and 9e 00 both
    // mean 30, and only the first is the shortest form. The last run made 21 or 19 instead of 20
    // gives 251 or 249 ticks against the header's 250. A ride of other physics still tells its
    // level, while a wrong format version leaves both numbers at 0.
    static const std::vector<Refusal> table = {
        {"EmptyFile", [](std::string& b, E&) { b.clear(); }, RideProblem::Truncated, "0 bytes, shorter than the 49",
         0, 0},
        {"MagicAloneIsCutShort", [](std::string& b, E&) { b = "FWR"; }, RideProblem::Truncated, "3 bytes", 0, 0},
        {"HeaderCutShort", [](std::string& b, E&) { b.resize(48); }, RideProblem::Truncated, "48 bytes", 0, 0},
        {"JunkShorterThanMagic", [](std::string& b, E&) { b = "FWX"; }, RideProblem::BadMagic, "0x46 0x57 0x58",
         0, 0},
        {"WrongMagic", [](std::string& b, E&) { b[3] = 'X'; }, RideProblem::BadMagic, "not a ride file", 0, 0},
        {"FormatVersion2", [](std::string& b, E&) { setU16(b, 4, 2); }, RideProblem::BadFormatVersion,
         "format version 2; this game reads version 1", 0, 0},
        {"OtherPhysics", [](std::string& b, E&) { setU16(b, 6, 3); }, RideProblem::OtherPhysics,
         "recorded with physics version 3; this game rides version 1", 3, 3},
        {"LevelZero", [](std::string& b, E&) { setU16(b, 8, 0); }, RideProblem::UnknownLevel,
         "level 0 is not one of this game's levels 1 to 20", 1, 0},
        {"LevelPastTheLast", [](std::string& b, E&) { setU16(b, 8, 21); }, RideProblem::UnknownLevel, "level 21 ",
         1, 21},
        {"NotTheLevelAsked", [](std::string&, E& e) { e.level = 4; }, RideProblem::OtherLevel,
         "a ride of level 3, not of level 4", 1, 3},
        {"OtherLevelHash", [](std::string& b, E&) { b[10] ^= 1; }, RideProblem::OtherLevelHash,
         "is not that of level 3", 1, 3},
        {"ResultNeitherLostNorWin", [](std::string& b, E&) { b[42] = 2; }, RideProblem::BadResult, "result byte 2",
         1, 3},
        {"NoTicks", [](std::string& b, E&) { setU32(b, 43, 0); }, RideProblem::TooLong, "a ride of 0 ticks", 1, 3},
        {"PastTenMinutes", [](std::string& b, E&) { setU32(b, 43, 18001); }, RideProblem::TooLong,
         "a ride of 18001 ticks; a ride holds 1 to 18000", 1, 3},
        {"NoRuns", [](std::string& b, E&) { setU16(b, 47, 0); }, RideProblem::BadRunCount, "run count 0 for 250",
         1, 3},
        {"MoreRunsThanTicks", [](std::string& b, E&) { setU16(b, 47, 251); }, RideProblem::BadRunCount,
         "run count 251", 1, 3},
        {"CutBeforeARun", [](std::string& b, E&) { b.resize(54); }, RideProblem::Truncated, "inside run 3 of 3",
         1, 3},
        {"CutInsideALength", [](std::string& b, E&) { b.resize(51); }, RideProblem::Truncated, "inside run 1 of 3",
         1, 3},
        {"FlagsOutsideTheSix", [](std::string& b, E&) { b[52] |= 0x40; }, RideProblem::BadFlags,
         "run 2 has flags 0x49", 1, 3},
        {"LengthOfFourBytes", [](std::string& b, E&) { b.replace(50, 2, "\xc8\x81\x80\x00", 4); },
         RideProblem::BadRun, "run 1's length runs to more than 3 bytes", 1, 3},
        {"LengthNotShortest", [](std::string& b, E&) { b.replace(53, 1, "\x9e\x00", 2); }, RideProblem::BadRun,
         "run 2's length is not in its shortest form", 1, 3},
        {"RunOfNoTicks", [](std::string& b, E&) { b[55] = 0; }, RideProblem::BadRun, "run 3 holds no ticks", 1, 3},
        {"SameFlagsAsTheRunBefore", [](std::string& b, E&) { b[52] = RIGHT; }, RideProblem::BadRun,
         "run 2 has the same flags (0x08)", 1, 3},
        {"RunsPastTheTicks", [](std::string& b, E&) { b[55] = 21; }, RideProblem::RunOverflow,
         "the runs hold 251 ticks by run 3; the header says 250", 1, 3},
        {"RunsShortOfTheTicks", [](std::string& b, E&) { b[55] = 19; }, RideProblem::CountMismatch,
         "the runs hold 249 ticks; the header says 250", 1, 3},
        {"BytesAfterTheLastRun", [](std::string& b, E&) { b += "junk"; }, RideProblem::TrailingBytes,
         "4 bytes after the last run", 1, 3},
    };
    return table;
}

class RideRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(RideRefusal, NamesTheProblemInItsReason) {
    const Refusal& refusal = GetParam();
    std::string bytes = validFile();
    RideExpectations expect = gameExpectations();
    // The unchanged file must read well first; otherwise a refusal below could come from something
    // other than the row's change.
    ASSERT_EQ(readRide(bytes, expect).problem, RideProblem::None);
    refusal.change(bytes, expect);

    const RideReading reading = readRide(bytes, expect);
    EXPECT_EQ(reading.problem, refusal.problem) << reading.reason;
    // Looks for the part anywhere in the reason, so the words around it may change without
    // breaking the row.
    EXPECT_NE(reading.reason.find(refusal.reasonHolds), std::string::npos) << reading.reason;
    // The reason has to stay on one line.
    EXPECT_EQ(reading.reason.find('\n'), std::string::npos) << reading.reason;
    // A refused file gives no ride at all, not even the part that was read before the fault.
    EXPECT_EQ(reading.ride, std::nullopt);
    // These are filled as far as the reader got, so they also pin down the order of its checks: a
    // physics version that is told with a level of 0 or 21 was accepted before the level was
    // looked at.
    EXPECT_EQ(reading.physicsVersion, refusal.physicsVersion);
    EXPECT_EQ(reading.level, refusal.level);
}

// The row's name becomes part of the test's name. GoogleTest allows only letters, digits and
// underscores there, and no two rows may share a name.
INSTANTIATE_TEST_SUITE_P(Refusals, RideRefusal, ::testing::ValuesIn(refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(RideFile, RefusalTableHoldsEveryProblem) {
    std::set<RideProblem> seen;
    // A set, because several rows may lead to the same problem; one is enough.
    for (const Refusal& refusal : refusals()) seen.insert(refusal.problem);
    const int last = static_cast<int>(RideProblem::TrailingBytes);
    // Walks the enum by number from the first refusal to the last. A new problem placed between
    // them fails here until it has a row, but one added after TrailingBytes is only covered once
    // `last` is moved.
    for (int problem = static_cast<int>(RideProblem::Truncated); problem <= last; ++problem)
        EXPECT_EQ(seen.count(static_cast<RideProblem>(problem)), 1u) << "no refusal of problem " << problem;
}

}  // namespace
}  // namespace fw
