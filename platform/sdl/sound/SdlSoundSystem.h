#pragma once
// Sound through SDL2_mixer: one mixer channel per playing sound, chunks loaded at start-up.

#include "platform/Sound.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace fw {

/// Multiplies interleaved 16-bit samples by `gain`, clamping at the int16 limits.
void applyGainS16(std::int16_t* samples, std::size_t count, double gain);

/// Byte offset of `startMs` into a buffer of `length` bytes: rounded down to a whole frame and
/// kept below the end (0 when the buffer holds less than two frames).
std::size_t tailOffsetBytes(double startMs, int frequency, int frameBytes, std::size_t length);

class SdlSoundSystem : public SoundSystem {
public:
    /// Opens the audio device (SDL audio subsystem and mixer) and loads every sound. With no
    /// device, available() is false and every play returns nullptr. Throws std::runtime_error
    /// naming the file ("assets/sounds/x.wav: ...") when a sound is missing or unreadable.
    /// One instance at a time: the mixer is global.
    explicit SdlSoundSystem(std::map<std::string, std::filesystem::path> files);
    ~SdlSoundSystem() override;
    SdlSoundSystem(const SdlSoundSystem&) = delete;
    SdlSoundSystem& operator=(const SdlSoundSystem&) = delete;

    bool available() const override;
    bool hasSound(const std::string& className) const override;
    /// A start offset plays the rest of the sound first; further repeats are whole plays.
    std::shared_ptr<SoundChannel> play(const std::string& className, double startMs, int repeats,
                                       double volume) override;
    void stopAll() override;
    double durationMs(const std::string& className) const override;

    /// Delivers the completions that arrived from the audio thread. Call once per frame on the
    /// game thread; handlers run inside this call.
    void pump();

    struct Mixer;

private:
    void shutDown();

    std::map<std::string, std::filesystem::path> m_files;
    std::map<std::string, Mix_Chunk*> m_chunks;
    /// The samples of every chunk, converted to the mixer's format and owned here.
    std::map<std::string, std::vector<std::uint8_t>> m_samples;
    std::shared_ptr<Mixer> m_mixer;
    bool m_sdlAudioInit = false;
    bool m_mixerOpen = false;
    int m_frequency = 0;
    int m_frameBytes = 0;
};

}  // namespace fw
