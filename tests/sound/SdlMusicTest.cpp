// The music through the SDL backend: what the game relies on when it plays, pauses and replays
// it (code/Main_sound.cpp), and what a listener would hear, read back from SDL's disk driver.

#include "platform/sdl/sound/SdlSoundSystem.h"

#include "tests/sound/SdlSoundTesting.h"
#include "tests/sound/SoundFiles.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using fw::SdlSoundSystem;

namespace {

constexpr double MUSIC_VOLUME = 0.25;  // the game's own (code/Main_sound.cpp)
constexpr int SHORT_MUSIC_RATE = 22050;
constexpr double SHORT_MUSIC_MS = 500;

/// A catalogue whose music lasts half a second (22 kHz like the game's), so that a test can
/// hear it end, and one effect beside it.
class ShortMusicTest : public ::testing::Test {
protected:
    static std::map<std::string, fs::path> files(const fs::path& dir) {
        std::vector<std::int16_t> tone(static_cast<std::size_t>(SHORT_MUSIC_RATE * SHORT_MUSIC_MS / 1000));
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / SHORT_MUSIC_RATE));
        writeMonoWav(dir / "short_music.wav", SHORT_MUSIC_RATE, tone);
        return {{"Music", dir / "short_music.wav"}, {"ButtonS", gameSoundFiles().at("ButtonS")}};
    }

    DummyAudioDriver driver;
    TempFolder dir{"fw_short_music"};
    SdlSoundSystem sound{files(dir.path())};
};

std::vector<std::int16_t> wavSamples(const fs::path& file, int& rate) {
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &raw, &bytes)) return {};
    rate = spec.freq;
    std::vector<std::int16_t> samples(bytes / 2);
    std::memcpy(samples.data(), raw, samples.size() * 2);
    SDL_FreeWAV(raw);
    return samples;
}

/// Runs `script` on a sound system whose device is SDL's disk driver, which takes the mix in real
/// time, and returns what the device was given: mono 16-bit at the mixer's 44.1 kHz.
template <typename Script>
std::vector<std::int16_t> recordMix(const std::map<std::string, fs::path>& files, Script script) {
    TempFolder dir("fw_music_mix");
    const fs::path raw = dir.path() / "mix.raw";
    std::vector<std::int16_t> mix;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
        SdlSoundSystem sound(files);
        if (!sound.available()) return mix;
        script(sound);
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    mix.resize(bytes.size() / 2);
    std::memcpy(mix.data(), bytes.data(), mix.size() * 2);
    return mix;
}

/// Where in a 22 kHz `source` the 44.1 kHz `mix` came from: the source position (in seconds)
/// of the mix's first sound, the gain between them and how alike they are (1: the same shape).
struct Match {
    double onsetSeconds = -1;
    double gain = 0;
    double likeness = 0;
};

Match findInSource(const std::vector<std::int16_t>& mix, const std::vector<std::int16_t>& source, int sourceRate,
                   double nearSeconds) {
    Match best;
    std::size_t onset = 0;
    while (onset < mix.size() && mix[onset] == 0) ++onset;
    // A window a tenth of a second after the onset, compared at the mix's rate with the source
    // at every half sample (odd places interpolated) around where it should come from.
    const std::size_t from = onset + 4410, length = 4410;
    if (from + length > mix.size()) return best;
    const auto lo = static_cast<long>(std::max(0.0, (nearSeconds - 1.5) * sourceRate)) * 2;
    const auto hi = static_cast<long>(std::min<double>((nearSeconds + 0.5) * sourceRate,
                                                        static_cast<double>(source.size()) - length)) * 2;
    double mixEnergy = 0;
    for (std::size_t j = 0; j < length; ++j) mixEnergy += double(mix[from + j]) * mix[from + j];
    for (long q = lo; q < hi; ++q) {
        double cross = 0, energy = 0;
        for (std::size_t j = 0; j < length; ++j) {
            const long at = q + static_cast<long>(j);
            const double s = at % 2 == 0 ? source[at / 2] : 0.5 * (double(source[at / 2]) + source[at / 2 + 1]);
            cross += mix[from + j] * s;
            energy += s * s;
        }
        if (energy <= 0 || mixEnergy <= 0) continue;
        const double likeness = cross / std::sqrt(energy * mixEnergy);
        if (likeness > best.likeness) {
            best.likeness = likeness;
            best.gain = cross / energy;
            best.onsetSeconds = (q - static_cast<double>(from - onset)) / (2.0 * sourceRate);
        }
    }
    return best;
}

std::size_t heapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

// What the player hears: the music from where it was asked to start, at the level the game
// asked for (the game's 0.25 is the level it always had), the same samples as in its file.
TEST(SdlMusic, ReachesTheMixFromItsOffsetAtItsLevel) {
    struct Case {
        double startMs;
        double volume;
    };
    const Case cases[] = {{30500, MUSIC_VOLUME}, {1234, 1.0}, {61999, MUSIC_VOLUME}};
    int rate = 0;
    const std::vector<std::int16_t> source = wavSamples(gameSoundFiles().at("Music"), rate);
    ASSERT_EQ(rate, 22050);
    for (const auto& c : cases) {
        const auto mix = recordMix(gameSoundFiles(), [&](SdlSoundSystem& sound) {
            ASSERT_NE(sound.play("Music", c.startMs, 0, c.volume), nullptr);
            pumpFor(sound, 500);
        });
        ASSERT_FALSE(mix.empty()) << "no disk audio device";
        const Match m = findInSource(mix, source, rate, c.startMs / 1000);
        EXPECT_GT(m.likeness, 0.95) << c.startMs;
        EXPECT_NEAR(m.onsetSeconds, c.startMs / 1000, 0.003) << c.startMs;
        EXPECT_NEAR(m.gain, c.volume, 0.03 * c.volume) << c.startMs;
    }
}

// However the music is stopped, the player hears it stop: the mix falls silent and stays so.
TEST(SdlMusic, StoppedMusicLeavesTheMixSilent) {
    enum class Way { Stop, StopAll, StopAfterReplay };
    for (Way way : {Way::Stop, Way::StopAll, Way::StopAfterReplay}) {
        const auto mix = recordMix(gameSoundFiles(), [&](SdlSoundSystem& sound) {
            auto music = sound.play("Music", 20000, 0, MUSIC_VOLUME);
            ASSERT_NE(music, nullptr);
            pumpFor(sound, 300);
            if (way == Way::StopAfterReplay) {
                music = sound.play("Music", 40000, 0, MUSIC_VOLUME);
                pumpFor(sound, 200);
            }
            if (way == Way::StopAll) {
                sound.stopAll();
            } else {
                music->stop();
            }
            pumpFor(sound, 300);
        });
        ASSERT_FALSE(mix.empty()) << "no disk audio device";
        // The device takes what it plays a little ahead: the last tenth of a second is surely
        // after the stop.
        const std::size_t tail = 4410;
        ASSERT_GT(mix.size(), 2 * tail);
        std::size_t sounding = 0;
        for (std::size_t i = mix.size() - tail; i < mix.size(); ++i) sounding += mix[i] != 0;
        EXPECT_EQ(sounding, 0u) << static_cast<int>(way);
        std::size_t before = 0;
        for (std::size_t i = 0; i < mix.size() - 2 * tail; ++i) before += mix[i] != 0;
        EXPECT_GT(before, tail) << static_cast<int>(way) << ": the music never sounded";
    }
}

// The pause stores positionMs() and the next play starts there, so it must be the place in the
// file, to the millisecond, whatever the offset (a WAV seek in whole seconds would lose the rest).
TEST(SdlMusic, StartOffsetIsThePositionToTheMillisecond) {
    DummyAudioDriver driver;
    SdlSoundSystem sound(gameSoundFiles());
    ASSERT_TRUE(sound.available());
    const double duration = sound.durationMs("Music");
    struct Case {
        double startMs;
        double expectedMs;
    };
    const Case cases[] = {
        {0, 0}, {250, 250}, {30500, 30500}, {30999, 30999}, {85123.4, 85123.4}, {-40, 0},
        {duration + 5000, duration},  // past the end: its last moment
    };
    for (const auto& c : cases) {
        auto music = sound.play("Music", c.startMs, 0, MUSIC_VOLUME);
        ASSERT_NE(music, nullptr) << c.startMs;
        EXPECT_NEAR(music->positionMs(), c.expectedMs, 1.0) << c.startMs;
        EXPECT_LE(music->positionMs(), duration) << c.startMs;
    }
    // It moves on with what is heard, never ahead of the time played: each pause would skip.
    auto music = sound.play("Music", 40000, 0, MUSIC_VOLUME);
    const Uint32 start = SDL_GetTicks();
    pumpFor(sound, 300);
    const double moved = music->positionMs() - 40000;
    EXPECT_GT(moved, 150);
    EXPECT_LE(moved, SDL_GetTicks() - start + 1.0);
    music->stop();
    const double frozen = music->positionMs();
    SDL_Delay(100);
    EXPECT_DOUBLE_EQ(music->positionMs(), frozen);
}

// The start offset plays the rest of the music, each repeat the whole of it, and the end of the
// last is reported once, on the game's thread inside pump(), with the position at the end.
TEST_F(ShortMusicTest, TailThenRepeatsThenOneCompletionOnTheGameThread) {
    ASSERT_TRUE(sound.available());
    struct Case {
        double startMs;
        int repeats;
    };
    const Case cases[] = {{0, 0}, {300, 0}, {300, 2}, {0, 1}};
    for (const auto& c : cases) {
        const double expectedMs = (SHORT_MUSIC_MS - c.startMs) + c.repeats * SHORT_MUSIC_MS;
        auto music = sound.play("Music", c.startMs, c.repeats, MUSIC_VOLUME);
        ASSERT_NE(music, nullptr);
        const Uint32 start = SDL_GetTicks();
        int completions = 0;
        std::thread::id calledOn;
        music->onComplete([&] {
            ++completions;
            calledOn = std::this_thread::get_id();
        });
        ASSERT_TRUE(pumpUntil(sound, [&] { return completions > 0; }, 5000)) << c.startMs << "+" << c.repeats;
        const double took = SDL_GetTicks() - start;
        pumpFor(sound, 200);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(calledOn, std::this_thread::get_id());
        EXPECT_GE(took, expectedMs - 80) << c.startMs << "+" << c.repeats;
        EXPECT_LE(took, expectedMs + 600) << c.startMs << "+" << c.repeats;
        EXPECT_FALSE(music->playing());
        EXPECT_DOUBLE_EQ(music->positionMs(), sound.durationMs("Music"));
    }
}

// The game plays the music again while it plays (a new race, sound switched back on): the new
// play takes over; the one it replaced is stopped, never completes, and no longer reaches the
// new one through its handle.
TEST_F(ShortMusicTest, PlayingItAgainReplacesItWithoutACompletion) {
    int firstCompletions = 0, secondCompletions = 0;
    auto first = sound.play("Music", 0, 0, MUSIC_VOLUME);
    ASSERT_NE(first, nullptr);
    first->onComplete([&] { ++firstCompletions; });
    pumpFor(sound, 150);
    const Uint32 replacedAt = SDL_GetTicks();
    auto second = sound.play("Music", 0, 0, MUSIC_VOLUME);
    ASSERT_NE(second, nullptr);
    second->onComplete([&] { ++secondCompletions; });
    EXPECT_FALSE(first->playing());
    EXPECT_TRUE(second->playing());
    const double frozen = first->positionMs();
    EXPECT_GT(frozen, 50);
    EXPECT_LT(frozen, SHORT_MUSIC_MS);
    first->stop();
    first->setVolume(0.0);
    EXPECT_TRUE(second->playing());
    ASSERT_TRUE(pumpUntil(sound, [&] { return secondCompletions > 0; }, 3000));
    EXPECT_GE(SDL_GetTicks() - replacedAt, SHORT_MUSIC_MS - 80);
    pumpFor(sound, 200);
    EXPECT_EQ(firstCompletions, 0);
    EXPECT_EQ(secondCompletions, 1);
    EXPECT_DOUBLE_EQ(first->positionMs(), frozen);
}

// A stopped music reports nothing, however it was stopped, and the music plays and completes
// as before afterwards.
TEST_F(ShortMusicTest, StoppedMusicReportsNoCompletionAndPlaysAgain) {
    enum class Way { Stop, StopAll, EffectStopped };
    for (Way way : {Way::Stop, Way::StopAll, Way::EffectStopped}) {
        int completions = 0;
        auto music = sound.play("Music", 100, 0, MUSIC_VOLUME);
        ASSERT_NE(music, nullptr);
        music->onComplete([&] { ++completions; });
        auto click = sound.play("ButtonS", 0, 0, 1.0);
        ASSERT_NE(click, nullptr);
        if (way == Way::Stop) music->stop();
        if (way == Way::StopAll) sound.stopAll();
        if (way == Way::EffectStopped) click->stop();
        EXPECT_EQ(music->playing(), way == Way::EffectStopped);
        pumpFor(sound, 700);
        EXPECT_EQ(completions, way == Way::EffectStopped ? 1 : 0) << static_cast<int>(way);

        auto again = sound.play("Music", SHORT_MUSIC_MS - 100, 0, MUSIC_VOLUME);
        ASSERT_NE(again, nullptr);
        bool done = false;
        again->onComplete([&] { done = true; });
        EXPECT_TRUE(pumpUntil(sound, [&] { return done; }, 2000)) << static_cast<int>(way);
    }
}

TEST_F(ShortMusicTest, DurationIsTheFileLength) {
    EXPECT_NEAR(sound.durationMs("Music"), SHORT_MUSIC_MS, 0.05);
    EXPECT_GT(sound.durationMs("ButtonS"), 0);
}

// The music is played from its file as it goes: the system holds little more than the effects
// once it has started (the whole music, converted, would be some 7.6 MB).
TEST(SdlMusic, IsStreamedNotHeldInMemory) {
    DummyAudioDriver driver;
    std::size_t effectsBytes = 0;
    for (const auto& [name, file] : gameSoundFiles())
        if (name != "Music") effectsBytes += 2 * fs::file_size(file);  // at most doubled to 44.1 kHz
    const std::size_t before = heapInUse();
    SdlSoundSystem sound(gameSoundFiles());
    ASSERT_TRUE(sound.available());
    auto music = sound.play("Music", 1000, 0, MUSIC_VOLUME);
    ASSERT_NE(music, nullptr);
    pumpFor(sound, 100);
    const std::size_t held = heapInUse() - before;
    EXPECT_LT(held, effectsBytes + 1024 * 1024) << held << " bytes held";
}

// The browser build packs the music as OGG; it streams the same way, its length read without
// decoding it and its offsets exact.
TEST(SdlMusic, OggMusicStreamsWithItsLengthAndOffset) {
    if (std::system("command -v oggenc > /dev/null 2>&1") != 0) GTEST_SKIP() << "oggenc (vorbis-tools) is not here";
    TempFolder dir("fw_ogg_music");
    std::vector<std::int16_t> tone(static_cast<std::size_t>(SHORT_MUSIC_RATE * 3));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 330.0 * i / SHORT_MUSIC_RATE));
    writeMonoWav(dir.path() / "music.wav", SHORT_MUSIC_RATE, tone);
    const std::string encode = "oggenc -Q -q 3 -o '" + (dir.path() / "music.ogg").string() + "' '" +
                               (dir.path() / "music.wav").string() + "'";
    ASSERT_EQ(std::system(encode.c_str()), 0);
    DummyAudioDriver driver;
    SdlSoundSystem sound({{"Music", dir.path() / "music.ogg"}});
    ASSERT_TRUE(sound.available());
    EXPECT_NEAR(sound.durationMs("Music"), 3000, 1.0);
    auto music = sound.play("Music", 1750.5, 0, MUSIC_VOLUME);
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->positionMs(), 1750.5, 1.0);
    bool done = false;
    music->onComplete([&] { done = true; });
    const Uint32 start = SDL_GetTicks();
    ASSERT_TRUE(pumpUntil(sound, [&] { return done; }, 4000));
    EXPECT_GE(SDL_GetTicks() - start, 1250u - 80u);
}
