#pragma once
// What the SDL sound tests share: pumping like the game loop, an audio driver chosen for one
// test, and small WAV files made on the spot.

#include "platform/sdl/sound/SdlSoundSystem.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// Pumps like the game loop until `done` or a generous bound; the dummy driver plays in real time.
template <typename Done>
bool pumpUntil(fw::SdlSoundSystem& sound, Done done, Uint32 boundMs = 4000) {
    Uint32 start = SDL_GetTicks();
    while (!done()) {
        if (SDL_GetTicks() - start > boundMs) return false;
        sound.pump();
        SDL_Delay(5);
    }
    return true;
}

/// Pumps for `ms` whatever happens: long enough for a completion that was coming to come.
inline void pumpFor(fw::SdlSoundSystem& sound, Uint32 ms) {
    Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < ms) {
        sound.pump();
        SDL_Delay(5);
    }
}

// The test runner is meant to set the dummy driver; without it these tests would find no device.
struct DummyAudioDriver {
    DummyAudioDriver() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

/// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* previous = std::getenv(name)) m_saved = previous;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_saved) {
            setenv(m_name, m_saved->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

/// Writes a mono 16-bit PCM WAV file.
inline void writeMonoWav(const std::filesystem::path& file, int rate, const std::vector<std::int16_t>& samples) {
    auto le = [](std::ofstream& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    le(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    le(out, 16, 4);
    le(out, 1, 2);  // PCM
    le(out, 1, 2);  // mono
    le(out, static_cast<std::uint32_t>(rate), 4);
    le(out, static_cast<std::uint32_t>(rate) * 2, 4);
    le(out, 2, 2);
    le(out, 16, 2);
    out.write("data", 4);
    le(out, dataBytes, 4);
    for (std::int16_t s : samples) le(out, static_cast<std::uint16_t>(s), 2);
}

/// A folder of its own under the system's temporary folder, removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / (name + "." + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
