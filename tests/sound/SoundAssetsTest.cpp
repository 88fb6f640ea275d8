// The committed sounds themselves: format, lengths, levels and clean loop seams.

#include "platform/headless/sound/WavInfo.h"

#include "tests/sound/SoundFiles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A file that cannot be loaded gives an empty vector, so callers have to notice missing samples.
// Two bytes per sample are assumed, which the format test below holds the files to.
std::vector<std::int16_t> samplesOf(const std::string& className) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    auto file = gameSoundFiles().at(className);
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &data, &bytes)) return {};
    std::vector<std::int16_t> out(bytes / 2);
    std::copy_n(reinterpret_cast<std::int16_t*>(data), out.size(), out.data());
    SDL_FreeWAV(data);
    return out;
}

// Level relative to 32768: a peak of 16384 gives about -6.02 dBFS. Silence or an empty vector
// gives minus infinity, which fails a lower bound.
double peakDbfs(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (auto v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return 20.0 * std::log10(peak / 32768.0);
}

}  // namespace

TEST(SoundAssets, AreSixteenBitPcmOfTheRightLength) {
    struct Case {
        const char* className;
        double minMs;
        double maxMs;
    };
    const Case cases[] = {{"Music", 60000, 100000}, {"Idle", 500, 2000}, {"Acc", 500, 2000}, {"ButtonS", 10, 150},
                          {"Jump", 50, 500},        {"CrashOm", 100, 1000}, {"Crash", 100, 1200}};
    for (const auto& c : cases) {
        auto info = fw::readWavInfo(gameSoundFiles().at(c.className));
        EXPECT_EQ(info.bitsPerSample, 16) << c.className;
        EXPECT_GE(info.durationMs(), c.minMs) << c.className;
        EXPECT_LE(info.durationMs(), c.maxMs) << c.className;
    }
}

TEST(SoundAssets, EngineLoopsJoinWithoutAClick) {
    for (const char* loop : {"Idle", "Acc", "Music"}) {
        auto s = samplesOf(loop);
        // The loop reads 65 samples at either end; this length keeps the two windows inside the
        // data and apart.
        ASSERT_GT(s.size(), 256u) << loop;
        // Compare the step across the seam with the steps right beside it on both sides.
        int neighbours = 0;
        for (std::size_t i = 0; i < 64; ++i) {
            neighbours = std::max(neighbours, std::abs(s[i + 1] - s[i]));
            neighbours = std::max(neighbours, std::abs(s[s.size() - 2 - i] - s[s.size() - 1 - i]));
        }
        // When the loop repeats, the first sample follows the last, so their difference is the
        // step across the seam.
        EXPECT_LE(std::abs(s.front() - s.back()), neighbours) << loop;
    }
}

TEST(SoundAssets, ThrottleLoopLeavesHeadroomForItsGain) {
    // Played at 1.3: a peak near -6 dBFS stays below full scale.
    double peak = peakDbfs(samplesOf("Acc"));
    EXPECT_GT(peak, -7.0);
    EXPECT_LT(peak, -5.0);
    // A gain of 1.3 adds about 2.28 dB, so a peak of -5 dBFS would reach about -2.72.
    EXPECT_LT(peak + 20 * std::log10(1.3), 0.0);
}
