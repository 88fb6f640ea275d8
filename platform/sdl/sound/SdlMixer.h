#pragma once
// State shared by the sound system, its channels and SDL_mixer's audio thread.

#include "platform/sdl/sound/SdlSoundSystem.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <SDL_mixer.h>

namespace fw {

class TrackedChannel;

/// A chunk made for one play (a tail or a rotated copy); `data` is empty when the chunk
/// points into a loaded sound.
struct OwnedChunk {
    std::vector<std::uint8_t> data;
    Mix_Chunk* chunk = nullptr;
};

struct SdlSoundSystem::Mixer {
    /// One mixer channel. `playId` and `followUp` are shared with the audio thread under `mutex`;
    /// `owned` is touched only on the game thread while the channel is silent.
    struct Slot {
        std::uint64_t playId = 0;  // 0: free
        Mix_Chunk* followUp = nullptr;
        std::atomic<float> gain{1.0f};
        std::vector<OwnedChunk> owned;
    };

    explicit Mixer(int channelCount) : slots(channelCount) {}

    std::mutex mutex;
    std::vector<Slot> slots;
    std::uint64_t musicPlayId = 0;                       // the music playing now, 0: none
    std::vector<std::uint64_t> finished;                 // plays that ended by themselves
    std::vector<std::pair<int, std::uint64_t>> rearm;    // channels that lost their gain effect

    // Game thread only.
    bool open = true;
    std::uint64_t nextPlayId = 1;
    std::map<std::uint64_t, std::weak_ptr<TrackedChannel>> channels;

    /// Silences `channel` if it still plays `playId`; no completion is reported for it.
    void halt(int channel, std::uint64_t playId);
    /// Silences the music if it is still `playId`; no completion is reported for it.
    void haltMusic(std::uint64_t playId);
    bool musicIs(std::uint64_t playId);
    /// Attaches the gain effect that reads `slots[channel].gain`.
    void attachGain(int channel);
    void freeOwned(Slot& slot);
};

/// Makes `mixer` the target of SDL_mixer's channel-finished and music-finished callbacks
/// (nullptr detaches both).
void routeCompletions(SdlSoundSystem::Mixer* mixer);

/// A play as the system follows it to its end: stopped, or completed and its handler taken.
class TrackedChannel : public SoundChannel {
public:
    double positionMs() const override;
    double volume() const override { return m_volume; }
    bool playing() const override;
    void onComplete(std::function<void()> handler) override { m_handler = std::move(handler); }

    /// Called by the system: the play was silenced without a completion.
    void markStopped();
    /// Called by the system on the game thread: takes the handler to run for the completion,
    /// or an empty one when the channel was stopped first.
    std::function<void()> markCompleted();

protected:
    TrackedChannel(std::shared_ptr<SdlSoundSystem::Mixer> mixer, std::uint64_t playId, double startMs,
                   double durationMs, int repeats, double volume);
    /// The place now, while the play goes on.
    virtual double livePositionMs() const = 0;
    /// The place reckoned from the time since the play began: the start offset, then whole plays.
    double clockPositionMs() const;

    std::weak_ptr<SdlSoundSystem::Mixer> m_mixer;
    std::uint64_t m_playId;
    double m_startMs;
    double m_durationMs;
    int m_repeats;
    double m_volume;

private:
    std::uint32_t m_startTicks;
    bool m_stopped = false;
    bool m_completed = false;
    double m_finalPositionMs = 0;
    std::function<void()> m_handler;
};

/// A sound held in memory, played on one mixer channel.
class SdlSoundChannel : public TrackedChannel {
public:
    SdlSoundChannel(std::shared_ptr<SdlSoundSystem::Mixer> mixer, int channel, std::uint64_t playId,
                    double startMs, double durationMs, int repeats, double volume);

    void setVolume(double volume) override;
    void stop() override;

private:
    double livePositionMs() const override { return clockPositionMs(); }

    int m_channel;
};

}  // namespace fw
