#include "platform/sdl/sound/SdlMixer.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace fw {

namespace {

std::atomic<SdlSoundSystem::Mixer*> g_routedMixer{nullptr};

void gainEffect(int, void* stream, int len, void* udata) {
    float gain = static_cast<std::atomic<float>*>(udata)->load();
    if (gain > 1.0f) applyGainS16(static_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 2, gain);
}

// Audio thread, or the game thread inside Mix_HaltChannel. Only bookkeeping here, except for
// the follow-up chunk: starting it right away is what keeps a tail-started loop gapless.
void onChannelFinished(int channel) {
    SdlSoundSystem::Mixer* mixer = g_routedMixer.load();
    if (!mixer || channel < 0 || channel >= static_cast<int>(mixer->slots.size())) return;
    Mix_Chunk* next = nullptr;
    {
        std::lock_guard<std::mutex> lock(mixer->mutex);
        auto& slot = mixer->slots[channel];
        if (slot.playId == 0) return;
        if (slot.followUp) {
            next = slot.followUp;
            slot.followUp = nullptr;
            // SDL_mixer drops a channel's effects right after this callback returns.
            mixer->rearm.emplace_back(channel, slot.playId);
        } else {
            mixer->finished.push_back(slot.playId);
            slot.playId = 0;
        }
    }
    // The audio lock is recursive and already held here, so playing from inside is safe.
    if (next && Mix_PlayChannel(channel, next, 0) < 0) {
        std::lock_guard<std::mutex> lock(mixer->mutex);
        auto& slot = mixer->slots[channel];
        mixer->finished.push_back(slot.playId);
        slot.playId = 0;
    }
}

// Audio thread when the music ends by itself, or the game thread inside Mix_HaltMusic, where
// the system has cleared `musicPlayId` first and there is nothing to report.
void onMusicFinished() {
    SdlSoundSystem::Mixer* mixer = g_routedMixer.load();
    if (!mixer) return;
    std::lock_guard<std::mutex> lock(mixer->mutex);
    if (mixer->musicPlayId == 0) return;
    mixer->finished.push_back(mixer->musicPlayId);
    mixer->musicPlayId = 0;
}

}  // namespace

void routeCompletions(SdlSoundSystem::Mixer* mixer) {
    g_routedMixer.store(mixer);
    Mix_ChannelFinished(mixer ? onChannelFinished : nullptr);
    Mix_HookMusicFinished(mixer ? onMusicFinished : nullptr);
}

void SdlSoundSystem::Mixer::halt(int channel, std::uint64_t playId) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto& slot = slots[channel];
        if (slot.playId != playId) return;
        slot.playId = 0;
        slot.followUp = nullptr;
    }
    // The finished callback runs inside this call and finds the slot free: no completion.
    Mix_HaltChannel(channel);
}

void SdlSoundSystem::Mixer::haltMusic(std::uint64_t playId) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (musicPlayId != playId) return;
        musicPlayId = 0;
    }
    // As for a channel: the music-finished hook runs inside this call and finds no music.
    Mix_HaltMusic();
}

bool SdlSoundSystem::Mixer::musicIs(std::uint64_t playId) {
    std::lock_guard<std::mutex> lock(mutex);
    return musicPlayId == playId;
}

void SdlSoundSystem::Mixer::attachGain(int channel) {
    Mix_UnregisterEffect(channel, gainEffect);
    Mix_RegisterEffect(channel, gainEffect, nullptr, &slots[channel].gain);
}

void SdlSoundSystem::Mixer::freeOwned(Slot& slot) {
    for (auto& o : slot.owned) Mix_FreeChunk(o.chunk);
    slot.owned.clear();
}

TrackedChannel::TrackedChannel(std::shared_ptr<SdlSoundSystem::Mixer> mixer, std::uint64_t playId, double startMs,
                               double durationMs, int repeats, double volume)
    : m_mixer(std::move(mixer)),
      m_playId(playId),
      m_startMs(startMs),
      m_durationMs(durationMs),
      m_repeats(repeats),
      m_volume(volume),
      m_startTicks(SDL_GetTicks()) {}

double TrackedChannel::clockPositionMs() const {
    double elapsed = static_cast<double>(SDL_GetTicks() - m_startTicks);
    double total = (m_durationMs - m_startMs) + m_repeats * m_durationMs;
    if (elapsed >= total || m_durationMs <= 0) return m_durationMs;
    // Repeats after the first are whole plays, so wrapping by the duration gives the place.
    return std::fmod(m_startMs + elapsed, m_durationMs);
}

double TrackedChannel::positionMs() const {
    return playing() ? livePositionMs() : m_finalPositionMs;
}

bool TrackedChannel::playing() const {
    auto mixer = m_mixer.lock();
    return mixer && mixer->open && !m_stopped && !m_completed;
}

void TrackedChannel::markStopped() {
    if (m_stopped || m_completed) return;
    m_finalPositionMs = livePositionMs();
    m_stopped = true;
}

std::function<void()> TrackedChannel::markCompleted() {
    if (m_stopped || m_completed) return {};
    m_finalPositionMs = m_durationMs;
    m_completed = true;
    return m_handler;
}

SdlSoundChannel::SdlSoundChannel(std::shared_ptr<SdlSoundSystem::Mixer> mixer, int channel, std::uint64_t playId,
                                 double startMs, double durationMs, int repeats, double volume)
    : TrackedChannel(std::move(mixer), playId, startMs, durationMs, repeats, volume), m_channel(channel) {}

void SdlSoundChannel::setVolume(double volume) {
    m_volume = volume;
    auto mixer = m_mixer.lock();
    if (!playing() || !mixer) return;
    mixer->slots[m_channel].gain.store(static_cast<float>(std::max(1.0, volume)));
    Mix_Volume(m_channel, static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

void SdlSoundChannel::stop() {
    auto mixer = m_mixer.lock();
    if (!playing() || !mixer) return;
    markStopped();
    mixer->halt(m_channel, m_playId);
}

}  // namespace fw
