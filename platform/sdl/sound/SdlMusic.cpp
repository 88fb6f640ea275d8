#include "platform/sdl/sound/SdlMusic.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include <SDL.h>
#include "platform/core/AssetName.h"

namespace fw {

namespace {

struct WavLayout {
    int rate = 0;
    int frameBytes = 0;
    std::int64_t dataOffset = 0;
};

/// The layout of a PCM or float WAV file, whose frames lie a fixed number of bytes apart; an
/// empty layout (rate 0) for anything else, compressed WAV or another format.
WavLayout uncompressedWavLayout(SDL_RWops* file) {
    char riff[12];
    if (SDL_RWread(file, riff, 1, sizeof riff) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return {};
    WavLayout layout;
    char id[4];
    while (SDL_RWread(file, id, 1, sizeof id) == sizeof id) {
        const Uint32 size = SDL_ReadLE32(file);
        const Sint64 body = SDL_RWtell(file);
        if (std::memcmp(id, "fmt ", 4) == 0) {
            const Uint16 tag = SDL_ReadLE16(file);
            if (tag != 1 && tag != 3) return {};
            SDL_ReadLE16(file);  // channels: the block size below covers them
            layout.rate = static_cast<int>(SDL_ReadLE32(file));
            SDL_ReadLE32(file);  // bytes a second
            layout.frameBytes = SDL_ReadLE16(file);
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (layout.rate <= 0 || layout.frameBytes <= 0) return {};
            layout.dataOffset = body;
            return layout;
        }
        // Chunks pad to even sizes.
        if (SDL_RWseek(file, body + size + (size & 1), RW_SEEK_SET) < 0) return {};
    }
    return {};
}

}  // namespace

/// The music's file as SDL_mixer reads it. SDL_mixer 2.6.2 seeks a WAV file only to the whole
/// second below the place asked for (a pause at 30.9 s would come back at 30 s), so the music is
/// played from its beginning with the file armed to start elsewhere: the seeks to the beginning
/// of the data that starting a play makes land on the frame asked for, until the first read.
/// Repeats start from the beginning again, as SDL_mixer's own do.
struct StreamedMusic::StartableFile {
    SDL_RWops* file = nullptr;
    std::int64_t dataOffset = 0;
    /// Written on the game thread while no music plays, read by SDL_mixer in that play's start
    /// and on the audio thread.
    std::atomic<std::int64_t> startAt{-1};

    static StartableFile& of(SDL_RWops* rw) { return *static_cast<StartableFile*>(rw->hidden.unknown.data1); }
    static Sint64 SDLCALL size(SDL_RWops* rw) { return SDL_RWsize(of(rw).file); }
    static Sint64 SDLCALL seek(SDL_RWops* rw, Sint64 offset, int whence) {
        StartableFile& f = of(rw);
        const std::int64_t armed = f.startAt.load();
        if (armed >= 0 && whence == RW_SEEK_SET && offset == f.dataOffset) offset = armed;
        return SDL_RWseek(f.file, offset, whence);
    }
    static size_t SDLCALL read(SDL_RWops* rw, void* into, size_t size, size_t count) {
        StartableFile& f = of(rw);
        f.startAt.store(-1);
        return SDL_RWread(f.file, into, size, count);
    }
    static size_t SDLCALL write(SDL_RWops*, const void*, size_t, size_t) {
        SDL_SetError("the music file is read only");
        return 0;
    }
    static int SDLCALL close(SDL_RWops* rw) {
        StartableFile* f = &of(rw);
        const int result = SDL_RWclose(f->file);
        delete f;
        SDL_FreeRW(rw);
        return result;
    }
};

StreamedMusic::StreamedMusic(const std::filesystem::path& file) {
    auto fail = [&](const std::string& why) { return std::runtime_error(assetDisplayName(file) + ": " + why); };
    SDL_RWops* raw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!raw) throw fail(SDL_GetError());
    const WavLayout layout = uncompressedWavLayout(raw);
    SDL_RWops* rw = layout.rate > 0 ? SDL_AllocRW() : raw;
    if (!rw) {
        SDL_RWclose(raw);
        throw fail(SDL_GetError());
    }
    if (rw != raw) {
        auto* startable = new StartableFile;
        startable->file = raw;
        startable->dataOffset = layout.dataOffset;
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = startable;
        rw->size = StartableFile::size;
        rw->seek = StartableFile::seek;
        rw->read = StartableFile::read;
        rw->write = StartableFile::write;
        rw->close = StartableFile::close;
        m_startable = startable;
    }
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    // Closes the file, and with it the startable view, when it fails or the music is freed.
    m_music = Mix_LoadMUS_RW(rw, 1);
    // SDL_mixer tries every format it knows and says only what the last one found.
    if (!m_music) throw fail(std::string("not music SDL_mixer can play (") + Mix_GetError() + ")");
    if (Mix_GetMusicType(m_music) != MUS_WAV) m_startable = nullptr;
    if (m_startable) {
        m_rate = layout.rate;
        m_frameBytes = layout.frameBytes;
    }
    // From the header (WAV) or the stream's last page (OGG): nothing is decoded for it.
    const double seconds = Mix_MusicDuration(m_music);
    if (seconds == 0) {
        Mix_FreeMusic(m_music);
        throw fail("holds no sound");
    }
    m_durationMs = seconds > 0 ? 1000.0 * seconds : 0;
}

StreamedMusic::~StreamedMusic() { Mix_FreeMusic(m_music); }

double StreamedMusic::startOf(double startMs) const {
    if (startMs <= 0 || m_durationMs <= 0) return 0;
    if (m_rate > 0) {
        const auto frames = static_cast<std::int64_t>(std::llround(m_durationMs * m_rate / 1000.0));
        const auto frame = std::min(static_cast<std::int64_t>(std::floor(startMs * m_rate / 1000.0)), frames - 1);
        return 1000.0 * static_cast<double>(std::max<std::int64_t>(0, frame)) / m_rate;
    }
    return std::min(startMs, std::max(0.0, m_durationMs - 1.0));
}

bool StreamedMusic::start(double startMs, int plays) {
    if (!m_startable) return Mix_FadeInMusicPos(m_music, plays, 0, startMs / 1000.0) == 0;
    const auto frame = static_cast<std::int64_t>(std::llround(startMs * m_rate / 1000.0));
    m_startable->startAt.store(frame > 0 ? m_startable->dataOffset + frame * m_frameBytes : -1);
    const bool ok = Mix_FadeInMusicPos(m_music, plays, 0, 0.0) == 0;
    if (!ok) m_startable->startAt.store(-1);
    return ok;
}

double StreamedMusic::streamPositionMs() const {
    const double seconds = Mix_GetMusicPosition(m_music);
    return seconds < 0 ? -1.0 : 1000.0 * seconds;
}

SdlMusicChannel::SdlMusicChannel(std::shared_ptr<SdlSoundSystem::Mixer> mixer, StreamedMusic& music,
                                 std::uint64_t playId, double startMs, int repeats, double volume)
    : TrackedChannel(std::move(mixer), playId, startMs, music.durationMs(), repeats, volume), m_music(music) {}

int SdlMusicChannel::level(double volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

double SdlMusicChannel::livePositionMs() const {
    auto mixer = m_mixer.lock();
    // Ended by itself, its completion not yet delivered: the music may already be another play.
    if (!mixer || !mixer->musicIs(m_playId)) return m_durationMs;
    // The stream's own place is where SDL_mixer has read to, a tenth of a second or so ahead of
    // what is heard: a pause stored there would skip that much at every resume. The time since
    // the start is what is heard while the device plays, and runs on when the device stalls (a
    // page before its first click, a browser tab in the background), where the stream waits:
    // the earlier of the two is the place.
    const double clockMs = clockPositionMs();
    const double streamMs = m_music.streamPositionMs();
    if (streamMs < 0) return clockMs;
    return std::min({streamMs, clockMs, m_durationMs > 0 ? m_durationMs : streamMs});
}

void SdlMusicChannel::setVolume(double volume) {
    m_volume = volume;
    auto mixer = m_mixer.lock();
    if (playing() && mixer && mixer->musicIs(m_playId)) Mix_VolumeMusic(level(volume));
}

void SdlMusicChannel::stop() {
    auto mixer = m_mixer.lock();
    if (!playing() || !mixer) return;
    markStopped();
    mixer->haltMusic(m_playId);
}

}  // namespace fw
