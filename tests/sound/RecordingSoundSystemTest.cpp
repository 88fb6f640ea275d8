/*
 * Drives the recording sound system on a hand-set clock and checks channel positions, completion
 * callbacks, the request log and the list of active channels. A test moves the clock and then
 * calls pump(), which delivers the completions that have come due, so nothing has to wait for real
 * playback. The fixture supplies the clock and the game's sound files, and reduces the log to
 * short strings for comparison.
 */
#include "platform/headless/sound/RecordingSoundSystem.h"

#include "tests/sound/SoundFiles.h"

#include <gtest/gtest.h>

#include <vector>

using fw::RecordingSoundSystem;

namespace {

struct ManualClock : fw::Clock {
    double now = 0;
    double nowMs() const override { return now; }
};

class RecordingSoundSystemTest : public ::testing::Test {
protected:
    ManualClock clock;
    // Declared after the clock because members are constructed in that order and this one is given
    // the clock.
    RecordingSoundSystem sound{gameSoundFiles(), clock};

    std::vector<std::string> ops() const {
        std::vector<std::string> out;
        for (const auto& e : sound.log()) out.push_back(e.op + " " + e.className);
        return out;
    }
};

}  // namespace

TEST_F(RecordingSoundSystemTest, PositionFollowsTheClockAndWrapsOverRepeats) {
    const double d = sound.durationMs("Idle");
    ASSERT_DOUBLE_EQ(d, 1000.0);
    auto idle = sound.play("Idle", 250, 2, 0.3);
    ASSERT_NE(idle, nullptr);
    struct Step {
        double now;
        double position;
        bool playing;
    };
    // 750 ms of the first play, then two whole plays: the sound ends at 2750.
    const Step steps[] = {{0, 250, true}, {500, 750, true}, {900, 150, true}, {2749, 999, true}, {2750, 1000, false}};
    // While playing, the position is (250 + now) modulo 1000: 250 + 900 = 1150 gives 150. At 2750
    // the sum is 3000, where a plain wrap would give 0; the finished channel has to report the
    // full length instead.
    for (const auto& s : steps) {
        clock.now = s.now;
        sound.pump();
        EXPECT_DOUBLE_EQ(idle->positionMs(), s.position) << "at " << s.now;
        EXPECT_EQ(idle->playing(), s.playing) << "at " << s.now;
    }
}

TEST_F(RecordingSoundSystemTest, CompletionsFireInEndTimeOrder) {
    std::vector<std::string> order;
    // The channels are temporaries, so completions must arrive though the caller keeps no handle.
    // They start in the reverse of the expected order.
    for (const char* name : {"Crash", "Jump", "ButtonS"})
        sound.play(name, 0, 0, 1.0)->onComplete([&order, name] { order.push_back(name); });
    auto music = sound.play("Music", 0, 0, 0.25);
    clock.now = 5000;
    sound.pump();
    EXPECT_EQ(order, (std::vector<std::string>{"ButtonS", "Jump", "Crash"}));
    EXPECT_TRUE(music->playing());
    sound.pump();
    EXPECT_EQ(order.size(), 3u) << "each completion is reported once";
}

TEST_F(RecordingSoundSystemTest, LogsRequestsAndStopsReportNoCompletion) {
    int completions = 0;
    auto idle = sound.play("Idle", 0, 99999, 0.3);
    auto acc = sound.play("Acc", 80, 99999, 1.3);
    auto click = sound.play("ButtonS", 0, 0, 0.4);
    for (auto* c : {&idle, &acc, &click}) (*c)->onComplete([&] { ++completions; });
    idle->setVolume(0.1);
    acc->stop();
    sound.stopAll();
    // Idle alone would run for 100000 plays of 1000 ms, or 1e8 ms, so a completion that survived
    // the stop would be due by now.
    clock.now = 1e9;
    sound.pump();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{"play Idle", "play Acc", "play ButtonS", "volume Idle", "stop Acc",
                                               "stopAll "}));
    const auto& accPlay = sound.log()[1];
    EXPECT_EQ(accPlay.startMs, 80);
    EXPECT_EQ(accPlay.repeats, 99999);
    EXPECT_EQ(accPlay.volume, 1.3);
    EXPECT_NE(accPlay.channelId, sound.log()[0].channelId);
    EXPECT_TRUE(sound.activeChannels().empty());
}

TEST_F(RecordingSoundSystemTest, ActiveChannelsShowWhatStillSounds) {
    sound.play("Music", 30000, 0, 0.25);
    auto idle = sound.play("Idle", 0, 99999, 0.3);
    sound.play("ButtonS", 0, 0, 0.4);  // dropped by the caller, still sounds until it ends
    clock.now = 100;
    sound.pump();
    idle->setVolume(0.1);
    auto active = sound.activeChannels();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].className, "Music");
    EXPECT_DOUBLE_EQ(active[0].positionMs, 30100);
    EXPECT_EQ(active[1].className, "Idle");
    EXPECT_DOUBLE_EQ(active[1].volume, 0.1);
    // The pump logs the end of ButtonS before the volume change is made, hence this order.
    EXPECT_EQ(sound.log().back().op, "volume");
    EXPECT_EQ(sound.log()[sound.log().size() - 2].op, "complete");
}

TEST_F(RecordingSoundSystemTest, WithoutDevicePlaysAreLoggedAndYieldNothing) {
    sound.setAvailable(false);
    EXPECT_FALSE(sound.available());
    EXPECT_EQ(sound.play("Music", 0, 0, 0.25), nullptr);
    ASSERT_EQ(sound.log().size(), 1u);
    EXPECT_EQ(sound.log()[0].channelId, -1);
    EXPECT_TRUE(sound.activeChannels().empty());
    EXPECT_DOUBLE_EQ(sound.durationMs("Music"), 86400.0) << "durations are known without a device";
}

TEST_F(RecordingSoundSystemTest, HandlerMayPlayAgain) {
    // The music's own pattern: on completion it starts over from the beginning.
    std::shared_ptr<fw::SoundChannel> music;
    // A named std::function, since the handler has to refer to itself to register again.
    std::function<void()> again = [&] {
        music = sound.play("Music", 0, 0, 0.25);
        music->onComplete(again);
    };
    music = sound.play("Music", 80000, 0, 0.25);
    music->onComplete(again);
    // 86400 - 80000 = 6400, so the first play ends exactly here. The new one starts inside the
    // same pump, which must not finish it as well.
    clock.now = 6400;
    sound.pump();
    ASSERT_TRUE(music->playing());
    EXPECT_DOUBLE_EQ(music->positionMs(), 0);
    // No pump follows: the position is read straight from the clock.
    clock.now = 6500;
    EXPECT_DOUBLE_EQ(music->positionMs(), 100);
}
