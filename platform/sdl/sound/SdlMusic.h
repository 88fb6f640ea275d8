#pragma once
// The music: played from its file as it goes, through SDL_mixer's music stream (one at a time),
// instead of being held converted in memory like the effects.

#include "platform/sdl/sound/SdlMixer.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace fw {

/// A sound file opened for streaming; needs the mixer open. WAV (the desktop's music) and OGG
/// (the browser build's) are both read by SDL_mixer, a little at a time while it plays.
class StreamedMusic {
public:
    /// Throws std::runtime_error naming the file ("assets/sounds/music.wav: ...") when SDL_mixer
    /// cannot open it or it holds no sound.
    explicit StreamedMusic(const std::filesystem::path& file);
    ~StreamedMusic();
    StreamedMusic(const StreamedMusic&) = delete;
    StreamedMusic& operator=(const StreamedMusic&) = delete;

    /// Length of one play, read from the file's header (0 when SDL_mixer cannot tell).
    double durationMs() const { return m_durationMs; }
    /// Where a play asked to start at `startMs` does start: inside the music (a start at or past
    /// its end is its last moment), on a whole frame where the file has frames.
    double startOf(double startMs) const;
    /// Plays the music `plays` times in all, the first from `startMs` (a value from startOf),
    /// in place of any music playing. False, with SDL_mixer's reason, when it cannot.
    bool start(double startMs, int plays);
    /// The place of the music in its file as SDL_mixer reads it, in milliseconds, ahead of what
    /// is heard by the little the mixer has decoded but not yet played; negative when the
    /// format cannot tell.
    double streamPositionMs() const;

private:
    struct StartableFile;

    Mix_Music* m_music = nullptr;
    double m_durationMs = 0;
    // An uncompressed WAV file, started on the frame through its startable view (owned by
    // m_music, which closes it); null for other files, which SDL_mixer seeks exactly itself.
    StartableFile* m_startable = nullptr;
    int m_rate = 0;
    int m_frameBytes = 0;
};

/// A play of the music. SDL_mixer has one music volume, so only the play that is the music now
/// sets it; its scale ends at the file's own level, so volumes above 1.0 play at 1.0.
class SdlMusicChannel : public TrackedChannel {
public:
    SdlMusicChannel(std::shared_ptr<SdlSoundSystem::Mixer> mixer, StreamedMusic& music, std::uint64_t playId,
                    double startMs, int repeats, double volume);

    void setVolume(double volume) override;
    void stop() override;

    /// `volume` on SDL_mixer's music scale (0 to MIX_MAX_VOLUME).
    static int level(double volume);

private:
    double livePositionMs() const override;

    StreamedMusic& m_music;  // the system's: used only while the play goes on, when it is there
};

}  // namespace fw
