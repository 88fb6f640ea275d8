#include "platform/sdl/sound/SdlSoundSystem.h"

#include "platform/sdl/sound/QuietAlsa.h"
#include "platform/sdl/sound/SdlMixer.h"
#include "platform/sdl/sound/SdlMusic.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <SDL.h>
#include "platform/core/AssetName.h"

namespace fw {

namespace {

constexpr int CHANNEL_COUNT = 16;
constexpr int MIXER_FREQUENCY = 44100;
// Every sound of the game is mono and nothing is panned, so the mix is mono too (the device
// spreads it over its speakers): half the memory and half the mixing of stereo.
constexpr int MIXER_CHANNELS = 1;
// The music is played from its file as it goes; every other sound is converted and held. By the
// class rather than by length: SDL_mixer streams one music at a time, so a second streamed sound
// would cut the first, and the music is the one sound the game plays one at a time (it plays it
// again to replace it). Held converted it took 7.6 MB for the whole session (86 s at 44.1 kHz),
// and its conversion 3.8 MB more at start-up; the effects together take half a megabyte.
const char* const STREAMED_CLASS = "Music";

Mix_Chunk* chunkInto(std::uint8_t* data, std::size_t bytes) {
    return Mix_QuickLoad_RAW(data, static_cast<Uint32>(bytes));
}

/// Reads a WAV file and converts it to the mixer's format into a buffer of exactly its size.
/// (SDL_mixer's own loader keeps the conversion's working buffer, several times larger: the
/// music alone would hold some fifty megabytes.) Returns "" or why it failed.
std::string loadConverted(const std::filesystem::path& file, int frequency, Uint16 format, int channels,
                          std::vector<std::uint8_t>& out) {
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 rawBytes = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &raw, &rawBytes)) {
        // Not a WAV file: SDL_mixer decodes it into the mixer's format, and its samples are kept.
        const std::string notWav = SDL_GetError();
        Mix_Chunk* decoded = Mix_LoadWAV(file.string().c_str());
        if (!decoded) return notWav;
        out.assign(decoded->abuf, decoded->abuf + decoded->alen);
        Mix_FreeChunk(decoded);
        return "";
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, format,
                                                 static_cast<Uint8>(channels), frequency);
    std::string why;
    const int inFrameBytes = spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8);
    const int outFrameBytes = channels * (SDL_AUDIO_BITSIZE(format) / 8);
    const std::size_t inFrames = inFrameBytes > 0 ? rawBytes / inFrameBytes : 0;
    const auto outFrames = static_cast<std::size_t>(std::llround(double(inFrames) * frequency / spec.freq));
    // The resampler holds back a few frames of its filter; silence after the sound pushes them
    // out, and the sound is then cut to exactly its own length.
    const std::vector<Uint8> silence(static_cast<std::size_t>(4096) * inFrameBytes,
                                     static_cast<Uint8>(spec.silence));
    // Fed a block at a time and drained after each, the stream never holds more than a block.
    constexpr std::size_t BLOCK_BYTES = 64 * 1024;
    out.assign(outFrames * outFrameBytes, 0);
    std::size_t filled = 0;
    auto drain = [&] {
        const int ready = SDL_AudioStreamAvailable(stream);
        const int take = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(ready), out.size() - filled));
        if (take <= 0) return true;
        const int got = SDL_AudioStreamGet(stream, out.data() + filled, take);
        if (got < 0) return false;
        filled += static_cast<std::size_t>(got);
        return true;
    };
    bool ok = stream != nullptr;
    for (std::size_t at = 0; ok && at < rawBytes; at += BLOCK_BYTES) {
        const auto n = static_cast<int>(std::min<std::size_t>(BLOCK_BYTES, rawBytes - at));
        ok = SDL_AudioStreamPut(stream, raw + at, n) == 0 && drain();
    }
    ok = ok && SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0 &&
         SDL_AudioStreamFlush(stream) == 0 && drain();
    if (!ok) why = SDL_GetError();
    else if (filled < out.size()) why = "the sound could not be converted whole";
    if (stream) SDL_FreeAudioStream(stream);
    SDL_FreeWAV(raw);
    return why;
}

}  // namespace

void applyGainS16(std::int16_t* samples, std::size_t count, double gain) {
    constexpr double LO = std::numeric_limits<std::int16_t>::min();
    constexpr double HI = std::numeric_limits<std::int16_t>::max();
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i] * gain, LO, HI)));
}

std::size_t tailOffsetBytes(double startMs, int frequency, int frameBytes, std::size_t length) {
    if (startMs <= 0 || frameBytes <= 0 || length < 2 * static_cast<std::size_t>(frameBytes)) return 0;
    std::size_t frames = length / frameBytes;
    auto frame = static_cast<std::size_t>(std::floor(startMs * frequency / 1000.0));
    return std::min(frame, frames - 1) * frameBytes;
}

SdlSoundSystem::SdlSoundSystem(std::map<std::string, std::filesystem::path> files)
    : m_files(std::move(files)), m_mixer(std::make_shared<Mixer>(CHANNEL_COUNT)) {
    for (const auto& [name, file] : m_files)
        if (!std::filesystem::is_regular_file(file))
            throw std::runtime_error(assetDisplayName(file) + ": sound file not found (class '" + name + "')");

    quietAlsaErrors();
    m_sdlAudioInit = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // Without a device the game runs silent; that is not an error.
    if (!m_sdlAudioInit || Mix_OpenAudio(MIXER_FREQUENCY, AUDIO_S16SYS, MIXER_CHANNELS, 1024) != 0) return;
    m_mixerOpen = true;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&m_frequency, &format, &channels);
    // Mix_OpenAudio never changes the sample format, and the gain effect relies on it.
    assert(format == AUDIO_S16SYS);
    m_frameBytes = 2 * channels;
    Mix_AllocateChannels(CHANNEL_COUNT);

    for (const auto& [name, file] : m_files) {
        if (name == STREAMED_CLASS) {
            try {
                m_streamed[name] = std::make_unique<StreamedMusic>(file);
            } catch (...) {
                shutDown();
                throw;
            }
            continue;
        }
        std::vector<std::uint8_t>& samples = m_samples[name];
        std::string why = loadConverted(file, m_frequency, format, channels, samples);
        Mix_Chunk* chunk = nullptr;
        if (why.empty()) {
            if (samples.size() < static_cast<std::size_t>(m_frameBytes)) why = "holds no sound";
            else if (!(chunk = chunkInto(samples.data(), samples.size()))) why = Mix_GetError();
        }
        if (!chunk) {
            shutDown();
            throw std::runtime_error(assetDisplayName(file) + ": " + why);
        }
        m_chunks[name] = chunk;
    }
    routeCompletions(m_mixer.get());
}

SdlSoundSystem::~SdlSoundSystem() { shutDown(); }

void SdlSoundSystem::shutDown() {
    if (m_mixerOpen) {
        routeCompletions(nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& slot : m_mixer->slots) m_mixer->freeOwned(slot);
        for (auto& [name, chunk] : m_chunks) Mix_FreeChunk(chunk);
        m_chunks.clear();
        m_samples.clear();
        m_streamed.clear();
        Mix_CloseAudio();
        m_mixerOpen = false;
    }
    m_mixer->open = false;
    if (m_sdlAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlAudioInit = false;
}

bool SdlSoundSystem::available() const { return m_mixerOpen; }

bool SdlSoundSystem::hasSound(const std::string& className) const { return m_files.count(className) > 0; }

double SdlSoundSystem::durationMs(const std::string& className) const {
    if (auto streamed = m_streamed.find(className); streamed != m_streamed.end()) return streamed->second->durationMs();
    auto it = m_chunks.find(className);
    if (it == m_chunks.end() || m_frameBytes == 0) return 0;
    return 1000.0 * (it->second->alen / m_frameBytes) / m_frequency;
}

std::shared_ptr<SoundChannel> SdlSoundSystem::play(const std::string& className, double startMs, int repeats,
                                                   double volume) {
    if (!m_mixerOpen) return nullptr;
    if (auto streamed = m_streamed.find(className); streamed != m_streamed.end())
        return playMusic(*streamed->second, startMs, repeats, volume);
    auto found = m_chunks.find(className);
    if (found == m_chunks.end()) return nullptr;
    Mix_Chunk* source = found->second;
    repeats = std::max(0, repeats);

    int channel = -1;
    for (int i = 0; i < CHANNEL_COUNT && channel < 0; ++i) {
        bool free = false;
        {
            std::lock_guard<std::mutex> lock(m_mixer->mutex);
            free = m_mixer->slots[i].playId == 0;
        }
        if (free && !Mix_Playing(i)) channel = i;
    }
    if (channel < 0) return nullptr;
    auto& slot = m_mixer->slots[channel];
    m_mixer->freeOwned(slot);

    std::size_t offset = tailOffsetBytes(startMs, m_frequency, m_frameBytes, source->alen);
    Mix_Chunk* first = source;
    Mix_Chunk* followUp = nullptr;
    int loops = repeats;
    if (offset > 0) {
        std::size_t tailBytes = source->alen - offset;
        Mix_Chunk* tail = chunkInto(source->abuf + offset, tailBytes);
        slot.owned.push_back({{}, tail});
        first = tail;
        if (repeats > 0) {
            // The rest of the sound followed by its start loops exactly like the sound played on
            // from the offset; `repeats` of those and one more tail make the whole request, with
            // one seam instead of one per repeat.
            OwnedChunk rotated;
            rotated.data.assign(source->abuf + offset, source->abuf + source->alen);
            rotated.data.insert(rotated.data.end(), source->abuf, source->abuf + offset);
            rotated.chunk = chunkInto(rotated.data.data(), rotated.data.size());
            first = rotated.chunk;
            followUp = tail;
            loops = repeats - 1;
            slot.owned.push_back(std::move(rotated));
        }
    }
    if (!first) return nullptr;

    std::uint64_t playId = m_mixer->nextPlayId++;
    double startPlayedMs = 1000.0 * (offset / m_frameBytes) / m_frequency;
    auto handle = std::make_shared<SdlSoundChannel>(m_mixer, channel, playId, startPlayedMs, durationMs(className),
                                                    repeats, volume);
    m_mixer->attachGain(channel);
    {
        std::lock_guard<std::mutex> lock(m_mixer->mutex);
        slot.playId = playId;
        slot.followUp = followUp;
    }
    handle->setVolume(volume);
    if (Mix_PlayChannel(channel, first, loops) < 0) {
        std::lock_guard<std::mutex> lock(m_mixer->mutex);
        slot.playId = 0;
        slot.followUp = nullptr;
        return nullptr;
    }
    m_mixer->channels[playId] = handle;
    return handle;
}

std::shared_ptr<SoundChannel> SdlSoundSystem::playMusic(StreamedMusic& music, double startMs, int repeats,
                                                        double volume) {
    std::uint64_t current = 0;
    {
        std::lock_guard<std::mutex> lock(m_mixer->mutex);
        current = m_mixer->musicPlayId;
    }
    if (current != 0) {
        auto it = m_mixer->channels.find(current);
        if (it != m_mixer->channels.end())
            if (auto channel = it->second.lock()) channel->markStopped();
        m_mixer->haltMusic(current);
    }
    repeats = std::clamp(repeats, 0, std::numeric_limits<int>::max() - 1);
    const double from = music.startOf(startMs);
    const std::uint64_t playId = m_mixer->nextPlayId++;
    auto handle = std::make_shared<SdlMusicChannel>(m_mixer, music, playId, from, repeats, volume);
    Mix_VolumeMusic(SdlMusicChannel::level(volume));
    // Known before the music starts: a short one may end before start() returns.
    {
        std::lock_guard<std::mutex> lock(m_mixer->mutex);
        m_mixer->musicPlayId = playId;
    }
    if (!music.start(from, repeats + 1)) {
        std::lock_guard<std::mutex> lock(m_mixer->mutex);
        if (m_mixer->musicPlayId == playId) m_mixer->musicPlayId = 0;
        return nullptr;
    }
    m_mixer->channels[playId] = handle;
    return handle;
}

void SdlSoundSystem::stopAll() {
    if (!m_mixerOpen) return;
    // Marked first, while the music still plays, so that a stopped music keeps its place.
    for (auto& [id, weak] : m_mixer->channels)
        if (auto channel = weak.lock()) channel->markStopped();
    m_mixer->channels.clear();
    {
        std::lock_guard<std::mutex> lock(m_mixer->mutex);
        for (auto& slot : m_mixer->slots) {
            slot.playId = 0;
            slot.followUp = nullptr;
        }
        m_mixer->musicPlayId = 0;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

void SdlSoundSystem::pump() {
    std::vector<std::uint64_t> finished;
    std::vector<std::pair<int, std::uint64_t>> rearm;
    {
        std::lock_guard<std::mutex> lock(m_mixer->mutex);
        finished.swap(m_mixer->finished);
        rearm.swap(m_mixer->rearm);
    }
    for (auto [channel, playId] : rearm) {
        bool same = false;
        {
            std::lock_guard<std::mutex> lock(m_mixer->mutex);
            same = m_mixer->slots[channel].playId == playId;
        }
        // Never call into the mixer while holding the mutex: its callback takes it too.
        if (same) m_mixer->attachGain(channel);
    }
    for (std::uint64_t playId : finished) {
        auto it = m_mixer->channels.find(playId);
        if (it == m_mixer->channels.end()) continue;
        auto channel = it->second.lock();
        m_mixer->channels.erase(it);
        if (!channel) continue;
        if (auto handler = channel->markCompleted()) handler();
    }
    std::erase_if(m_mixer->channels, [](const auto& entry) { return entry.second.expired(); });
}

}  // namespace fw
