/*
 * Exercises the sound system on a dummy audio device: completion callbacks, stopping, start
 * offsets and repeats, all driven by pumping it in real time. Further tests build it without a
 * usable device or with bad files, where the first must leave it silent but callable and the
 * second must throw. The gain and offset helpers are checked directly with worked numbers, without
 * any device.
 */
#include "platform/sdl/sound/SdlSoundSystem.h"

#include "tests/sound/SdlSoundTesting.h"
#include "tests/sound/SoundFiles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <vector>

using fw::SdlSoundSystem;

namespace {

// The order of the members matters: they are constructed as declared, so the driver is chosen
// before the sound system opens its device, and on the way out the sound system is destroyed
// first.
class SdlSoundSystemTest : public ::testing::Test {
protected:
    DummyAudioDriver driver;
    SdlSoundSystem sound{gameSoundFiles()};
};

}  // namespace

TEST_F(SdlSoundSystemTest, CompletionArrivesThroughPumpOnce) {
    ASSERT_TRUE(sound.available());
    auto channel = sound.play("ButtonS", 0, 0, 0.4);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->playing());
    int completions = 0;
    channel->onComplete([&] { ++completions; });
    ASSERT_TRUE(pumpUntil(sound, [&] { return completions > 0; }));
    // One more pump after the completion shows that it is not delivered a second time.
    sound.pump();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(channel->playing());
    // A sound that ran out reports its full length as its position, exactly, not the last place
    // measured.
    EXPECT_DOUBLE_EQ(channel->positionMs(), sound.durationMs("ButtonS"));
}

TEST_F(SdlSoundSystemTest, StoppedChannelsReportNoCompletion) {
    // Two sounds at once, stopped first through their own channels and then together through
    // stopAll(); neither way may call back.
    for (bool all : {false, true}) {
        int completions = 0;
        auto click = sound.play("ButtonS", 0, 0, 1.0);
        auto hop = sound.play("Jump", 0, 0, 1.0);
        ASSERT_TRUE(click && hop);
        click->onComplete([&] { ++completions; });
        hop->onComplete([&] { ++completions; });
        if (all) {
            sound.stopAll();
        } else {
            click->stop();
            hop->stop();
        }
        EXPECT_FALSE(click->playing());
        EXPECT_FALSE(hop->playing());
        // Longer than both sounds: a completion that was coming would have come.
        pumpFor(sound, 600);
        EXPECT_EQ(completions, 0) << (all ? "stopAll" : "stop");
    }
}

TEST_F(SdlSoundSystemTest, StartOffsetIsTheReportedPositionAndStopFreezesIt) {
    auto music = sound.play("Music", 30000, 0, 0.25);
    ASSERT_NE(music, nullptr);
    double at = music->positionMs();
    // The lower bound allows a millisecond for rounding; the upper one leaves half a second for
    // what may have played between the two calls.
    EXPECT_GE(at, 30000 - 1.0);
    EXPECT_LT(at, 30500);
    music->stop();
    double frozen = music->positionMs();
    SDL_Delay(50);
    EXPECT_DOUBLE_EQ(music->positionMs(), frozen);
}

TEST_F(SdlSoundSystemTest, TailStartedRepeatsPlayWholeSoundsBeforeCompleting) {
    // Half of the idle loop, then one whole play: about 1.5 s in all.
    auto idle = sound.play("Idle", sound.durationMs("Idle") / 2, 1, 1.3);
    ASSERT_NE(idle, nullptr);
    bool done = false;
    idle->onComplete([&] { done = true; });
    Uint32 start = SDL_GetTicks();
    ASSERT_TRUE(pumpUntil(sound, [&] { return done; }, 5000));
    // With a loop of 1000 ms this asks for at least 1500 - 150 = 1350 ms. A repeat that also began
    // at the offset would end after about 1000 ms and fail.
    EXPECT_GE(SDL_GetTicks() - start, 1.5 * sound.durationMs("Idle") - 150);
}

TEST_F(SdlSoundSystemTest, UnknownClassYieldsNoChannel) {
    EXPECT_FALSE(sound.hasSound("Nope"));
    EXPECT_EQ(sound.play("Nope", 0, 0, 1.0), nullptr);
    EXPECT_TRUE(sound.hasSound("Crash"));
}

TEST(SdlSoundSystem, WithoutDeviceEveryPlayIsNull) {
    // SDL reads the driver's name from the environment when audio starts, so it must be set before
    // the sound system is built.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SdlSoundSystem sound(gameSoundFiles());
    EXPECT_FALSE(sound.available());
    EXPECT_EQ(sound.play("Music", 0, 0, 0.25), nullptr);
    EXPECT_EQ(sound.play("Jump", 0, 0, 1.0), nullptr);
    // Nothing is checked after these two: they only have to return normally when there is no
    // device.
    sound.stopAll();
    sound.pump();
}

TEST(SdlSoundSystem, MissingFileIsNamedInTheError) {
    auto files = gameSoundFiles();
    files["Jump"] = std::filesystem::path(FROSTWHEEL_SOURCE_DIR) / "assets" / "sounds" / "no_such.wav";
    try {
        SdlSoundSystem sound(files);
        // FAIL() records the failure and returns from the test; it throws nothing the catch below
        // could take for the expected error.
        FAIL() << "no error for a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("assets/sounds/no_such.wav"), std::string::npos) << e.what();
    }
}

// The music is opened for streaming and the effects are converted, each its own way: a file that
// is there but is not a sound fails at start-up either way, naming itself.
TEST(SdlSoundSystem, UnreadableSoundIsNamedInTheError) {
    TempFolder dir("fw_bad_sounds");
    std::ofstream(dir.path() / "text.wav") << "not a sound at all";
    // A well-formed WAV without a single sample, unlike the text file, which is no WAV at all.
    writeMonoWav(dir.path() / "silent.wav", 22050, {});
    struct Case {
        const char* className;
        const char* file;
    };
    const Case cases[] = {{"Music", "text.wav"}, {"Jump", "text.wav"}, {"Music", "silent.wav"}, {"Jump", "silent.wav"}};
    for (const auto& c : cases) {
        auto files = gameSoundFiles();
        files[c.className] = dir.path() / c.file;
        try {
            SdlSoundSystem sound(files);
            // Unlike FAIL(), this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.className << " from " << c.file << " was accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // The message must read as the file's name, a colon and a reason; the next check wants
            // at least one character after the first ": ".
            EXPECT_NE(what.find(std::string(c.file) + ": "), std::string::npos) << what;
            EXPECT_GT(what.size(), what.find(": ") + 2) << what;
        }
    }
}

TEST(SoundGain, ScalesSamplesAndClampsAtTheInt16Limits) {
    constexpr std::int16_t MAX = std::numeric_limits<std::int16_t>::max();
    constexpr std::int16_t MIN = std::numeric_limits<std::int16_t>::min();
    std::vector<std::int16_t> samples{0, 1000, -1000, 20000, 26000, -26000, MAX, MIN};
    fw::applyGainS16(samples.data(), samples.size(), 1.3);
    // 20000 * 1.3 = 26000 still fits, but 26000 * 1.3 = 33800 is above 32767 and is held there
    // instead of wrapping to a negative sample; -33800 is likewise held at -32768.
    EXPECT_EQ(samples, (std::vector<std::int16_t>{0, 1300, -1300, 26000, MAX, MIN, MAX, MIN}));
}

TEST(SoundTailOffset, IsAWholeFrameInsideTheBuffer) {
    struct Case {
        double startMs;
        int frameBytes;
        std::size_t length;
        std::size_t expected;
    };
    // At 44100 Hz, 80 ms is 3528 frames, times 4 bytes each. The buffer of 176400 bytes holds
    // 44100 such frames, one second, so 5000 ms is past its end. The result stays below the
    // length, leaving at least one frame to play.
    const Case cases[] = {
        {0, 4, 176400, 0},
        {-5, 4, 176400, 0},
        {80, 4, 176400, 3528 * 4},
        {10.01, 4, 176400, 441 * 4},  // 441.44 frames: rounded down to a frame boundary
        {10.01, 2, 176400, 441 * 2},
        {5000, 4, 176400, 176400 - 4},  // past the end: the last frame
        {80, 4, 5, 0},                  // less than two frames
    };
    for (const auto& c : cases)
        EXPECT_EQ(fw::tailOffsetBytes(c.startMs, 44100, c.frameBytes, c.length), c.expected)
            << c.startMs << " ms, frame " << c.frameBytes;
}

// Every sound is converted to the mixer's rate and layout whatever its file holds (the music is
// 22 kHz mono, the effects 44.1 kHz mono) and keeps its length.
TEST_F(SdlSoundSystemTest, SoundsOfAnyRateKeepTheirLengthInTheMixer) {
    ASSERT_TRUE(sound.available());
    for (const auto& [name, file] : gameSoundFiles()) {
        SDL_AudioSpec spec{};
        Uint8* raw = nullptr;
        Uint32 bytes = 0;
        ASSERT_NE(SDL_LoadWAV(file.string().c_str(), &spec, &raw, &bytes), nullptr) << name;
        SDL_FreeWAV(raw);
        // Bytes divided by bytes per second: 22050 Hz mono with 16 bits takes 44100 bytes a
        // second, so 88200 bytes last 2000 ms. SDL gives the sample size in bits, hence the
        // division by 8.
        const double fileMs = 1000.0 * bytes / (spec.freq * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8));
        EXPECT_NEAR(sound.durationMs(name), fileMs, 1.0) << name;
    }
}
