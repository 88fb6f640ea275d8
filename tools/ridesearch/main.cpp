// frostwheel-ridesearch: finds a finishing ride of one level and writes it as a replay script.
//
//   frostwheel-ridesearch --level N [--out FILE] [--step TICKS] [--beam WIDTH] [--threads N]
//                         [--budget SECONDS] [--max-race SECONDS] [--seed N] [--slack TICKS]
//                         [--change-penalty X] [--quiet]
//
// --slack is how many ticks later than the found ride the smoothed ride may finish.
//
// The last line on standard output is a summary of the search and of the replay check.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/shared/SimRunner.h"
#include "tools/ridesearch/RideScript.h"
#include "tools/ridesearch/RideSearch.h"

using namespace fw::ridesearch;

namespace {

// The default level of 0 lies outside the range parse accepts, so a command line without --level
// ends in the usage text instead of searching some default level. The other options may all be
// left out.
struct Arguments {
    int level = 0;
    std::string out;
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() - 1));
    int slackTicks = 30;
    bool quiet = false;
    SearchSettings search;
};

// Fills `a` in place and returns false on an unknown option, a missing value or a value outside
// the final check. atoi gives 0 for text that is not a number, so "--step abc" becomes 0 and is
// turned down by that check.
bool parse(int argc, char** argv, Arguments& a) {
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        // Taking a value moves i on to it, so the loop's own ++i then lands on the next option. At
        // the end of the line it yields null and leaves i alone.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        // This option takes no value, so it must be dealt with before value() runs, which would
        // otherwise swallow the option after it.
        if (k == "--quiet") {
            a.quiet = true;
            continue;
        }
        if (!(v = value())) return false;
        if (k == "--level") a.level = std::atoi(v);
        else if (k == "--out") a.out = v;
        else if (k == "--step") a.search.stepTicks = std::atoi(v);
        else if (k == "--beam") a.search.beamWidth = std::atoi(v);
        else if (k == "--threads") a.threads = std::atoi(v);
        else if (k == "--budget") a.search.budgetSeconds = std::atof(v);
        else if (k == "--max-race") a.search.maxRaceSeconds = std::atof(v);
        else if (k == "--seed") a.search.seed = std::strtoull(v, nullptr, 10);
        else if (k == "--slack") a.slackTicks = std::atoi(v);
        else if (k == "--change-penalty") a.search.changePenalty = std::atof(v);
        else return false;
    }
    return a.level >= 1 && a.level <= 20 && a.search.stepTicks > 0 && a.search.beamWidth > 0 && a.threads > 0;
}

// Runs the script as `frostwheel-sim` would, in a game of its own; returns the last dump line.
std::string replay(const std::string& script, const std::filesystem::path& dataDir) {
    // Clearing the directory first means the replay starts with no saved state from an earlier
    // run.
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    fw::SimOptions options;
    options.dataDir = dataDir;
    // Every level is ridden, so the online gate stands open.
    options.cannedFeed = fw::EMPTY_FEED;
    fw::SimRunner runner(options);
    std::istringstream in(script);
    std::ostringstream out;
    std::string err = runner.run(in, out);
    if (!err.empty()) return "script error: " + err;
    std::string last;
    std::istringstream lines(out.str());
    // Each line overwrites the one before, so the final line is left over, or an empty string if
    // the run printed nothing.
    for (std::string line; std::getline(lines, line);) last = line;
    return last;
}

}  // namespace

// Exits with 2 for bad arguments, and with 1 if no ride was found, the replay did not win or the
// output file could not be written. Otherwise it exits with 0.
int main(int argc, char** argv) {
    Arguments a;
    if (!parse(argc, argv, a)) {
        std::cerr << "usage: frostwheel-ridesearch --level N [--out FILE] [--step TICKS] [--beam WIDTH]\n"
                     "         [--threads N] [--budget SECONDS] [--max-race SECONDS] [--seed N]\n"
                     "         [--slack TICKS] [--change-penalty X] [--quiet]\n";
        return 2;
    }
    // The process id in the name keeps searches running at the same time out of each other's
    // files.
    const std::filesystem::path dataRoot =
        std::filesystem::temp_directory_path() / ("fw-ridesearch-" + std::to_string(getpid()));
    // Progress goes to standard error so that standard output holds just the summary. The lambda
    // refers to `a`, which lives until main returns and so outlasts the search.
    if (!a.quiet) a.search.log = [&](const std::string& line) { std::cerr << "level " << a.level << ": " << line << '\n'; };

    ProbePool pool(a.level, a.threads, fw::defaultAssetsDir(), dataRoot);
    SearchReport report = searchRide(pool, a.search);

    std::ostringstream summary;
    summary << "level " << a.level;
    int status = 0;
    if (!report.found) {
        summary << " not finished: furthest x " << report.furthestX << " after " << report.furthestDepth
                << " decisions";
        status = 1;
    } else {
        const int rawChanges = keyChanges(report.ride);
        // smoothRide overwrites the outcome it is given, so it gets a copy. From here on the
        // finish and hand-off ticks describe the smoothed ride, while `report` still describes the
        // one the search found.
        RideOutcome outcome = report.outcome;
        Ride ride = smoothRide(pool, report.ride, outcome, a.slackTicks);
        std::ostringstream comment;
        comment << "Level " << a.level << ": a finishing ride found by frostwheel-ridesearch\n"
                << "(beam " << a.search.beamWidth << ", a decision every " << a.search.stepTicks << " ticks, change penalty "
                << a.search.changePenalty << ", "
                << report.rides << " prefixes ridden, " << report.collapses << " collapses).";
        std::string script = rideScript(a.level, ride, outcome.finishTick, outcome.handOffTick, comment.str());
        // The finished script is played through the simulator, so the result in the summary comes
        // from the text that gets written and not from the search's own account.
        std::string dump = replay(script, dataRoot / "replay");
        const std::string result = jsonString(dump, "result");
        summary << " " << (result.empty() ? "?" : result) << ": finish tick " << outcome.finishTick << ", hand-off tick "
                << outcome.handOffTick << ", gameTime " << jsonNumber(dump, "gameTime") << " ms, key changes "
                << rawChanges << " -> " << keyChanges(ride) << ", segments " << ride.size();
        // An empty result counts as a failure too. The script is still written below when --out is
        // given, so a caller has to look at the exit status as well as the file.
        if (result != "win") status = 1;
        if (!a.out.empty()) {
            std::ofstream file(a.out);
            file << script;
            // A file that could not be opened shows up here as well, because the stream is already
            // in a failed state.
            if (!file) {
                std::cerr << "cannot write " << a.out << '\n';
                status = 1;
            }
        }
    }
    summary << "; search: " << report.rides << " prefixes, " << report.ticks << " ticks, " << report.seconds
            << " s, " << report.collapses << " collapses, widest beam " << report.widestBeam;
    std::cout << summary.str() << std::endl;
    std::filesystem::remove_all(dataRoot);
    return status;
}
