// frostwheel-ridecheck: rides rides again and prints one line for each. The desktop build and the
// browser build (run by node) must print the same lines: a ride is the same ride in both.
//
//   frostwheel-ridecheck ASSETS_DIR RIDE.sim...
//       a runner script: how the race ended, its race time, and a fingerprint of the bike's path
//       (the chassis's position and angle after every line of the script, bit for bit)
//   frostwheel-ridecheck [ASSETS_DIR] --ride FILE.fwr...
//       a ride file, ridden again without drawing: its result, ticks, time in milliseconds (ticks
//       times the tick length, rounded down) and the fingerprint of the chassis's path at every
//       tick; or why the file was refused, or that it did not ride to the result it carries
//
// Exits 1 when a ride cannot be read, is refused or does not ride as recorded; 0 otherwise (a lost
// ride is a result, not an error).

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/shared/RideFiles.h"
#include "app/shared/RideRider.h"
#include "app/shared/SimRunner.h"
#include "code/LevelStore.h"
#include "code/RideRecorder.h"

namespace {

/// The text after `"key":` in a dump line, up to the next comma or brace.
std::string field(const std::string& json, const std::string& key, std::size_t from = 0) {
    const std::string pattern = "\"" + key + "\":";
    std::size_t at = json.find(pattern, from);
    if (at == std::string::npos) return "";
    at += pattern.size();
    if (json[at] == '"') return json.substr(at + 1, json.find('"', at + 1) - at - 1);
    return json.substr(at, json.find_first_of(",}", at) - at);
}

std::string lastDump(fw::SimRunner& runner) {
    std::ostringstream out;
    runner.command("dump", out);
    std::string text = out.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

bool replay(const std::filesystem::path& assets, const std::filesystem::path& ride, int index) {
    std::ifstream file(ride);
    if (!file) {
        std::cerr << "frostwheel-ridecheck: cannot read " << ride << '\n';
        return false;
    }
    fw::SimOptions options;
    options.assetsDir = assets;
    options.dataDir = std::filesystem::temp_directory_path() /
                      ("frostwheel-ridecheck-" + std::to_string(index));
    std::filesystem::remove_all(options.dataDir);
    std::filesystem::create_directories(options.dataDir);
    options.cannedFeed = fw::EMPTY_FEED;  // the levels past the free ones start only online
    fw::SimRunner runner(options);

    // FNV-1a over the bits of the numbers read back, so how a build prints them does not matter.
    fw::PathFingerprint path;
    std::string line, dump;
    int lineNo = 0;
    while (std::getline(file, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#' || line.rfind("dump", 0) == 0) continue;
        std::ostringstream ignored;
        if (std::string error = runner.command(line, ignored); !error.empty()) {
            std::cerr << "frostwheel-ridecheck: " << ride << " line " << lineNo << ": " << error << '\n';
            return false;
        }
        dump = lastDump(runner);
        const std::size_t bike = dump.find("\"bike\":{");
        if (bike == std::string::npos) continue;
        for (const char* key : {"x", "y", "angle"}) path.add(std::strtod(field(dump, key, bike).c_str(), nullptr));
    }
    std::cout << ride.stem().string() << ' ' << field(dump, "result") << ' ' << field(dump, "gameTime") << ' '
              << fw::fingerprintText(path.value) << '\n';
    std::filesystem::remove_all(options.dataDir);
    return true;
}

bool checkRideFile(fw::RideRider& rider, const std::filesystem::path& file) {
    const std::string name = file.stem().string();
    std::string problem;
    auto bytes = fw::readRideFile(file, problem);
    if (!bytes) {
        std::cout << name << " refused: " << problem << '\n';
        return false;
    }
    fw::RideExpectations expect;
    expect.levels = fw::LevelStore::LEVEL_COUNT;
    expect.levelHashes = rider.levelHashes();
    fw::RideReading reading = fw::readRide(*bytes, expect);
    if (!reading.ride) {
        std::cout << name << " refused: " << reading.reason << '\n';
        return false;
    }
    const fw::RideCheck check = rider.check(*reading.ride);
    if (!check.asRecorded) {
        std::cout << name << " does not ride as recorded: " << check.problem << '\n';
        return false;
    }
    std::cout << name << ' ' << (check.result == fw::RideResult::Win ? "win" : "lost") << ' ' << check.ticks << ' '
              << check.timeMs << ' ' << fw::fingerprintText(check.fingerprint) << '\n';
    return true;
}

int usage() {
    std::cerr << "usage: frostwheel-ridecheck ASSETS_DIR RIDE.sim...\n"
                 "       frostwheel-ridecheck [ASSETS_DIR] --ride FILE.fwr...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const bool rideFiles = std::string(argv[1]) == "--ride" || std::string(argv[2]) == "--ride";
    if (rideFiles) {
        const int first = std::string(argv[1]) == "--ride" ? 2 : 3;
        if (first >= argc) return usage();
        const std::filesystem::path assets = first == 2 ? fw::defaultAssetsDir() : std::filesystem::path(argv[1]);
        bool ok = true;
        try {
            fw::RideRider rider(assets);
            for (int i = first; i < argc; ++i) ok = checkRideFile(rider, argv[i]) && ok;
        } catch (const std::exception& e) {
            std::cerr << "frostwheel-ridecheck: " << e.what() << '\n';
            return 1;
        }
        return ok ? 0 : 1;
    }
    bool ok = true;
    for (int i = 2; i < argc; ++i) ok = replay(argv[1], argv[i], i) && ok;
    return ok ? 0 : 1;
}
