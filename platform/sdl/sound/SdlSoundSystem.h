#pragma once
// Sound through SDL2_mixer: the effects held in memory, one mixer channel per playing sound; the
// music played from its file through the mixer's music stream.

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

class StreamedMusic;

/// Multiplies interleaved 16-bit samples by `gain`, clamping at the int16 limits.
void applyGainS16(std::int16_t* samples, std::size_t count, double gain);

/// Byte offset of `startMs` into a buffer of `length` bytes: rounded down to a whole frame and
/// kept below the end (0 when the buffer holds less than two frames).
std::size_t tailOffsetBytes(double startMs, int frequency, int frameBytes, std::size_t length);

class SdlSoundSystem : public SoundSystem {
public:
    /// Opens the audio device (SDL audio subsystem and mixer), loads every effect and opens the
    /// music (the class "Music") for streaming. With no device, available() is false and every
    /// play returns nullptr. Throws std::runtime_error naming the file ("assets/sounds/x.wav:
    /// ...") when a sound is missing or unreadable. One instance at a time: the mixer is global.
    explicit SdlSoundSystem(std::map<std::string, std::filesystem::path> files);
    ~SdlSoundSystem() override;
    SdlSoundSystem(const SdlSoundSystem&) = delete;
    SdlSoundSystem& operator=(const SdlSoundSystem&) = delete;

    bool available() const override;
    bool hasSound(const std::string& className) const override;
    /// A start offset plays the rest of the sound first; further repeats are whole plays. The
    /// music plays one at a time: playing it again stops the play before it (no completion is
    /// reported for that one), and its volume is at most 1.0.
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
    std::shared_ptr<SoundChannel> playMusic(StreamedMusic& music, double startMs, int repeats, double volume);

    std::map<std::string, std::filesystem::path> m_files;
    std::map<std::string, Mix_Chunk*> m_chunks;
    /// The samples of every chunk, converted to the mixer's format and owned here.
    std::map<std::string, std::vector<std::uint8_t>> m_samples;
    std::map<std::string, std::unique_ptr<StreamedMusic>> m_streamed;
    std::shared_ptr<Mixer> m_mixer;
    bool m_sdlAudioInit = false;
    bool m_mixerOpen = false;
    int m_frequency = 0;
    int m_frameBytes = 0;
};

}  // namespace fw
