// frostwheel-sim: the real game on the headless backend, driven by a script.
// Usage: frostwheel-sim [--screen WxH] [--data DIR] [--seed N] [--feed URL] [--device android|ios] [--touch]
//                       [--no-keyboard] [--ads unsupported|supported] [--net-timeout SECONDS] [SCRIPT]  (stdin without SCRIPT)
//        frostwheel-sim --levels

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/shared/SimRunner.h"
#include "platform/core/OneLine.h"
#include "platform/net/curl/module/CurlModule.h"
#include "platform/sdl/Screenshot.h"

namespace {

/// The largest side `--screen` takes: beyond any display made, and what renderers draw at most.
constexpr int MAX_SCREEN_SIDE = 16384;
// In seconds. The usage text and the `--net-timeout` error spell out 600 themselves, so a change
// here has to be made in both as well.
constexpr double MAX_NET_TIMEOUT_S = 600;

// Printed on standard output by `--help` and on standard error after each usage error. The limits
// in it are plain text, not built from the constants above.
const char* const USAGE =
    "usage: frostwheel-sim [--screen WxH] [--data DIR] [--seed N] [--feed URL]\n"
    "                      [--device android|ios] [--touch] [--no-keyboard] [--ads unsupported|supported]\n"
    "                      [--net-timeout SECONDS] [--kill-after-writes N] [SCRIPT]\n"
    "       frostwheel-sim --levels\n"
    "  --screen WxH           full-screen size, W and H whole numbers 1..16384 (default 1280x720)\n"
    "  --data DIR             folder of the progress record, not empty (default: frostwheel-sim\n"
    "                         in the temporary folder)\n"
    "  --seed N               random seed, a whole number 0..18446744073709551615 (default 1)\n"
    "  --feed URL             the promotion feed's http or https server (default: offline)\n"
    "  --device android|ios   the build's device type (default android)\n"
    "  --touch                played by touch, as a phone's page is (default: as the desktop)\n"
    "  --no-keyboard          no keyboard to type a name with: the game draws its own\n"
    "  --ads unsupported|supported  whether the ad service reports itself supported\n"
    "  --net-timeout SECONDS  every request's time limit in plain digits, above 0 and at most 600\n"
    "  --kill-after-writes N  for tests: the runner kills itself right after its Nth record write\n"
    "  SCRIPT                 the script to run (standard input without it)\n";

/// Says what was wrong on standard error, then how the command line goes; the exit code of a bad
/// command line.
int usageError(const std::string& what) {
    // Returning the code instead of exiting lets main write `return usageError(...)`, which
    // reports and ends the run in one step.
    std::cerr << "frostwheel-sim: " << what << '\n' << USAGE;
    return 2;
}

// The gate in front of each number parser here: it turns away the empty string, signs, spaces and
// suffixes before any conversion runs. Comparing with '0' and '9' directly keeps the locale out of
// it.
bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Seconds as a person writes them: plain digits with at most one decimal point ("15", "2.5"),
/// never a sign, an exponent, hex, inf or nan.
std::optional<double> plainSeconds(const std::string& s) {
    const auto point = s.find('.');
    // Without a point the fraction counts as "0", so "15" passes. Both sides need a digit, so ".5"
    // and "5." are refused, and "1.2.3" fails because its second part, "2.3", still holds a point.
    const std::string whole = s.substr(0, point), part = point == std::string::npos ? "0" : s.substr(point + 1);
    if (!allDigits(whole) || !allDigits(part)) return std::nullopt;
    // The checks above leave strtod nothing to stop at early. A number too large for a double
    // comes back as infinity, which the caller's upper limit refuses.
    return std::strtod(s.c_str(), nullptr);
}

/// One side of `--screen`: plain decimal digits (no sign, space or suffix), 1..MAX_SCREEN_SIDE.
std::optional<int> screenSide(std::string_view s) {
    if (!allDigits(s)) return std::nullopt;
    long side = 0;
    for (char c : s) {
        // "720" builds up as 7, 72, 720. Leading zeros add nothing, so "0720" is 720 too.
        side = side * 10 + (c - '0');
        if (side > MAX_SCREEN_SIDE) return std::nullopt;  // stops before any digit count can overflow
    }
    // Only zeros get this far with a side below 1, such as "0" or "000".
    if (side < 1) return std::nullopt;
    return static_cast<int>(side);
}

std::optional<fw::ScreenSize> screenSize(std::string_view s) {
    // The split is at the first lowercase 'x'. In "1280x720x2" the second side is then "720x2",
    // which screenSide refuses, as it does the empty side of "1280x".
    const auto x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto w = screenSide(s.substr(0, x)), h = screenSide(s.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return fw::ScreenSize{*w, *h};
}

/// A seed: plain decimal digits that fit in 64 bits.
std::optional<std::uint64_t> seedValue(std::string_view s) {
    if (!allDigits(s)) return std::nullopt;
    std::uint64_t v = 0;
    // from_chars reports a value past 64 bits through `ec` instead of wrapping, so
    // 18446744073709551616 is refused and not read as 0.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// Exit codes: 0 when the script ran through or a text was printed, 1 when the HTTP module, the
// script or the runner failed, 2 for a bad command line or an unreadable script. The options are
// all parsed before a runner exists, and a repeated option overrides the earlier one, so `--seed 1
// --seed 2` runs with 2.
int main(int argc, char** argv) {
    fw::SimOptions options;
    // Outside any checkout, so a run leaves nothing behind in the source tree.
    options.dataDir = std::filesystem::temp_directory_path() / "frostwheel-sim";
    options.shot = [](fw::Stage& stage, const std::filesystem::path& assets, fw::ScreenSize size,
                      const std::filesystem::path& file) {
        return fw::writeScreenshot(stage, assets, size.width, size.height, file);
    };
    // Points into argv, which outlives the run; null means the script comes from standard input.
    const char* scriptPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Testing argc refuses company on either side: `--levels --touch` and `--touch --levels`
        // both fail. A value is consumed with its option, so in `--data --levels` the second word
        // is a folder name.
        const bool alone = arg == "--levels" || arg == "--help" || arg == "-h";
        if (alone && argc != 2) return usageError(arg + " stands alone; it takes no other argument");
        if (arg == "--levels") {
            std::cout << fw::levelsJson() << '\n';
            return 0;
        }
        if (arg == "--touch") {
            options.touchDevice = true;
            continue;
        }
        if (arg == "--no-keyboard") {
            options.keyboard = false;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << USAGE << "script commands, one a line ('#' starts a comment):\n";
            // The list comes from the runner itself, so this text needs no change when a command
            // is added; each line is only indented here.
            std::istringstream commands(fw::SimRunner::usage());
            for (std::string line; std::getline(commands, line);) std::cout << "  " << line << '\n';
            return 0;
        }
        // A new option with a value must be named here and handled in the chain below. Missing
        // here, it is refused as unknown; missing there, its value is swallowed without effect.
        const bool takesValue = arg == "--screen" || arg == "--data" || arg == "--seed" || arg == "--feed" ||
                                arg == "--device" || arg == "--ads" || arg == "--net-timeout" ||
                                arg == "--kill-after-writes";
        if (!takesValue) {
            // A lone "-" is refused here too and does not mean standard input. A script whose name
            // starts with a dash needs a path in front, as in `./-name`.
            if (!arg.empty() && arg[0] == '-') return usageError("unknown option '" + fw::shortened(arg) + "'");
            if (arg.empty()) return usageError("SCRIPT is an empty name");
            if (scriptPath) return usageError("one SCRIPT at most; '" + fw::shortened(arg) + "' is a second");
            scriptPath = argv[i];
            continue;
        }
        if (i + 1 >= argc) return usageError(arg + " needs a value");
        // Whatever follows is the value, even if it looks like an option: `--seed --touch` fails
        // as a bad seed. Stepping `i` keeps the value from being read again as the SCRIPT.
        const std::string value = argv[++i];
        if (arg == "--screen") {
            auto size = screenSize(value);
            if (!size)
                return usageError("--screen takes WxH, W and H whole numbers 1.." + std::to_string(MAX_SCREEN_SIDE) +
                                  " (for example 1920x1080); got '" + fw::shortened(value) + "'");
            options.screen = *size;
        } else if (arg == "--data") {
            if (value.empty()) return usageError("--data takes a folder; an empty name is none");
            options.dataDir = value;
        } else if (arg == "--seed") {
            auto seed = seedValue(value);
            if (!seed) return usageError("--seed takes a whole number 0..18446744073709551615; got '" + fw::shortened(value) + "'");
            options.seed = *seed;
        } else if (arg == "--feed") {
            // Trailing slashes are trimmed after the check because the feed's path is appended to
            // this server later.
            options.feedServer = value;
            if (!fw::isWebAddress(options.feedServer))
                return usageError("--feed takes an http or https address; got '" + fw::shortened(value) + "'");
            while (options.feedServer.size() > 1 && options.feedServer.back() == '/') options.feedServer.pop_back();
        } else if (arg == "--device") {
            if (value != "android" && value != "ios")
                return usageError("--device takes android or ios; got '" + fw::shortened(value) + "'");
            options.device = value;
        } else if (arg == "--ads") {
            if (value != "supported" && value != "unsupported")
                return usageError("--ads takes supported or unsupported; got '" + fw::shortened(value) + "'");
            options.adsSupported = value == "supported";
        } else if (arg == "--kill-after-writes") {
            auto n = seedValue(value);
            // 0 is refused because in SimOptions it means that no kill is wanted. The upper limit
            // also keeps the cast to int exact.
            if (!n || *n < 1 || *n > 1000) return usageError("--kill-after-writes takes a whole number 1..1000; got '" + fw::shortened(value) + "'");
            options.killAfterWrites = static_cast<int>(*n);
        } else if (arg == "--net-timeout") {
            const std::optional<double> given = plainSeconds(value);
            // Text that does not parse becomes 0, so one range test refuses it together with a
            // real "0" or "0.0".
            const double seconds = given.value_or(0);
            if (!(seconds > 0) || seconds > MAX_NET_TIMEOUT_S)
                return usageError("--net-timeout takes seconds, above 0 and at most 600, in plain digits; got '" +
                                  fw::shortened(value) + "'");
            for (fw::FetchLimits* limits : {&options.net.text, &options.net.picture}) {
                limits->totalTimeoutS = seconds;
                // The connect limit is only ever lowered: with a total of 2 seconds, a connect
                // limit of 10 becomes 2, while a total of 60 leaves it at 10.
                limits->connectTimeoutS = std::min(limits->connectTimeoutS, seconds);
            }
        }
    }
    // The HTTP client is a module of its own, loaded only for a feed: a run offline never maps
    // libcurl and what it brings.
    if (!options.feedServer.empty()) {
        std::string error;
        options.makeHttp = fw::loadCurlModule(error);
        // An empty function means the load failed and `error` says why. This has to come before
        // the runner is built, since the runner takes its options by value.
        if (!options.makeHttp) {
            std::cerr << "frostwheel-sim: " << error << '\n';
            return 1;
        }
    }
    try {
        fw::SimRunner runner(options);
        std::string error;
        if (scriptPath) {
            std::ifstream in(scriptPath);
            // A folder opens as a stream that reads nothing: it is no more a script than a missing file.
            std::error_code ec;
            // The error_code form makes a failed folder check answer false instead of throwing.
            if (!in || std::filesystem::is_directory(scriptPath, ec)) {
                std::cerr << "frostwheel-sim: cannot read " << scriptPath << '\n';
                return 2;
            }
            error = runner.run(in, std::cout);
        } else {
            error = runner.run(std::cin, std::cout);
        }
        if (!error.empty()) {
            std::cerr << "frostwheel-sim: " << (scriptPath ? scriptPath : "stdin") << ": " << error << '\n';
            return 1;
        }
    } catch (const std::exception& e) {
        // Exceptions from building the runner as well as from running the script end here, as one
        // line and exit code 1.
        std::cerr << "frostwheel-sim: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
