/*
 * Turns a ride into script text and picks single values out of JSON lines by plain text search.
 * The script brings a fresh game to the race, plays the ride up to the finish, then lets go of the
 * keys and waits for the results.
 */
#include "tools/ridesearch/RideScript.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace fw::ridesearch {

// Both ticks count from the race start, and handOffTick must not be before finishTick, as their
// difference becomes a tick count.
std::string rideScript(int level, const Ride& ride, int finishTick, int handOffTick, const std::string& comment) {
    std::ostringstream out;
    std::istringstream lines(comment);
    for (std::string line; std::getline(lines, line);) out << "# " << line << '\n';
    out << "tick 210\n";
    out << "settle  # the promotion feed's answer: the levels above 5 start only online\n";
    out << "tick 1\n";
    out << "start " << level << '\n';

    std::uint8_t held = 0;
    auto setKeys = [&](std::uint8_t keys) {
        // Releases first, so a move never holds both of two opposite keys for an instant.
        for (bool down : {false, true})
            for (int bit = 0; bit < static_cast<int>(RIDE_KEY_NAMES.size()); ++bit) {
                const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
                const bool want = keys & mask;
                // Writes only keys that change, and only in the pass for their direction. From
                // lean back to lean forward under throttle, Left comes up, then Right goes down,
                // and Up stays held.
                if (((held & mask) != 0) == want || want != down) continue;
                out << "key " << (want ? "down " : "up ") << RIDE_KEY_NAMES[bit] << '\n';
            }
        held = keys;
    };
    int tick = 0;
    for (const RideSegment& s : mergeSegments(ride)) {
        if (tick >= finishTick) break;
        // With finishTick 100, segments of 60 and 70 ticks are written as 60 and 40.
        const int ticks = std::min(s.ticks, finishTick - tick);
        setKeys(RIDE_ACTIONS[s.action].keys);
        out << "tick " << ticks << "  # " << RIDE_ACTIONS[s.action].name << '\n';
        tick += ticks;
    }
    out << "# through the finish gate; the results take over " << handOffTick - finishTick << " ticks later\n";
    setKeys(0);
    out << "tick " << handOffTick - finishTick << '\n';
    out << "dump\n";
    return out.str();
}

// The pattern includes the opening quote, so a key whose value is a number gives "".
std::string jsonString(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":\"";
    std::size_t at = json.find(pattern);
    if (at == std::string::npos) return "";
    at += pattern.size();
    return json.substr(at, json.find('"', at) - at);
}

double jsonNumber(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":";
    std::size_t at = json.find(pattern);
    if (at == std::string::npos) return std::nan("");
    const char* start = json.c_str() + at + pattern.size();
    char* end = nullptr;
    double v = std::strtod(start, &end);
    // strtod leaves end at start when it reads no number, which tells a missing number from a real
    // 0.
    return end == start ? std::nan("") : v;
}

}  // namespace fw::ridesearch
