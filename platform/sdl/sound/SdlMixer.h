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

class SdlSoundChannel;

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
    std::vector<std::uint64_t> finished;                 // plays that ended by themselves
    std::vector<std::pair<int, std::uint64_t>> rearm;    // channels that lost their gain effect

    // Game thread only.
    bool open = true;
    std::uint64_t nextPlayId = 1;
    std::map<std::uint64_t, std::weak_ptr<SdlSoundChannel>> channels;

    /// Silences `channel` if it still plays `playId`; no completion is reported for it.
    void halt(int channel, std::uint64_t playId);
    /// Attaches the gain effect that reads `slots[channel].gain`.
    void attachGain(int channel);
    void freeOwned(Slot& slot);
};

/// Makes `mixer` the target of SDL_mixer's channel-finished callback (nullptr detaches).
void routeChannelFinished(SdlSoundSystem::Mixer* mixer);

class SdlSoundChannel : public SoundChannel {
public:
    SdlSoundChannel(std::shared_ptr<SdlSoundSystem::Mixer> mixer, int channel, std::uint64_t playId,
                    double startMs, double durationMs, int repeats, double volume);

    double positionMs() const override;
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    void stop() override;
    bool playing() const override;
    void onComplete(std::function<void()> handler) override { m_handler = std::move(handler); }

    /// Called by the system: the play was silenced without a completion.
    void markStopped();
    /// Called by the system on the game thread: takes the handler to run for the completion,
    /// or an empty one when the channel was stopped first.
    std::function<void()> markCompleted();

private:
    double livePositionMs() const;

    std::weak_ptr<SdlSoundSystem::Mixer> m_mixer;
    int m_channel;
    std::uint64_t m_playId;
    double m_startMs;
    double m_durationMs;
    int m_repeats;
    double m_volume;
    std::uint32_t m_startTicks;
    bool m_stopped = false;
    bool m_completed = false;
    double m_finalPositionMs = 0;
    std::function<void()> m_handler;
};

}  // namespace fw
