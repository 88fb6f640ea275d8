// frostwheel-sim: the real game on the headless backend, driven by a script.
// Usage: frostwheel-sim [--screen WxH] [--data DIR] [--seed N] [--feed URL] [--device android|ios]
//                       [--ads unsupported|supported] [--net-timeout SECONDS] [SCRIPT]  (stdin without SCRIPT)
//        frostwheel-sim --levels

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/shared/SimRunner.h"
#include "platform/net/curl/CurlHttpClient.h"
#include "platform/sdl/Screenshot.h"

int main(int argc, char** argv) {
    fw::SimOptions options;
    // Outside any checkout, so a run leaves nothing behind in the source tree.
    options.dataDir = std::filesystem::temp_directory_path() / "frostwheel-sim";
    options.shot = [](fw::Stage& stage, const std::filesystem::path& assets, fw::ScreenSize size,
                      const std::filesystem::path& file) {
        return fw::writeScreenshot(stage, assets, size.width, size.height, file);
    };
    options.makeHttp = [](const fw::NetSettings& net) { return std::make_unique<fw::CurlHttpClient>(net); };
    const char* scriptPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--levels") {
            std::cout << fw::levelsJson() << '\n';
            return 0;
        } else if (arg == "--screen" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
                std::cerr << "frostwheel-sim: --screen takes WxH, for example 1920x1080\n";
                return 2;
            }
            options.screen = {w, h};
        } else if (arg == "--data" && i + 1 < argc) {
            options.dataDir = argv[++i];
        } else if (arg == "--seed" && i + 1 < argc) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--feed" && i + 1 < argc) {
            options.feedServer = argv[++i];
            if (!fw::isWebAddress(options.feedServer)) {
                std::cerr << "frostwheel-sim: --feed takes an http or https address\n";
                return 2;
            }
            while (options.feedServer.size() > 1 && options.feedServer.back() == '/') options.feedServer.pop_back();
        } else if (arg == "--device" && i + 1 < argc) {
            options.device = argv[++i];
            if (options.device != "android" && options.device != "ios") {
                std::cerr << "frostwheel-sim: --device takes android or ios\n";
                return 2;
            }
        } else if (arg == "--ads" && i + 1 < argc) {
            std::string v = argv[++i];
            if (v != "supported" && v != "unsupported") {
                std::cerr << "frostwheel-sim: --ads takes supported or unsupported\n";
                return 2;
            }
            options.adsSupported = v == "supported";
        } else if (arg == "--net-timeout" && i + 1 < argc) {
            char* end = nullptr;
            double seconds = std::strtod(argv[++i], &end);
            if (!end || *end || !(seconds > 0) || seconds > 600) {
                std::cerr << "frostwheel-sim: --net-timeout takes seconds, above 0 and at most 600\n";
                return 2;
            }
            for (fw::FetchLimits* limits : {&options.net.text, &options.net.picture}) {
                limits->totalTimeoutS = seconds;
                limits->connectTimeoutS = std::min(limits->connectTimeoutS, seconds);
            }
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: frostwheel-sim [--screen WxH] [--data DIR] [--seed N] [--feed URL]\n"
                         "                      [--device android|ios] [--ads unsupported|supported]\n"
                         "                      [--net-timeout SECONDS] [SCRIPT]\n"
                         "       frostwheel-sim --levels\n";
            return 0;
        } else if (!scriptPath && arg[0] != '-') {
            scriptPath = argv[i];
        } else {
            std::cerr << "frostwheel-sim: unknown argument '" << arg << "'\n";
            return 2;
        }
    }
    try {
        fw::SimRunner runner(options);
        std::string error;
        if (scriptPath) {
            std::ifstream in(scriptPath);
            if (!in) {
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
        std::cerr << "frostwheel-sim: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
