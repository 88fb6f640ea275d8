#pragma once
// The game's real sound files, by class name, as the catalogue lists them.

#include <filesystem>
#include <map>
#include <string>

inline std::map<std::string, std::filesystem::path> gameSoundFiles() {
    const std::filesystem::path dir = std::filesystem::path(FROSTWHEEL_SOURCE_DIR) / "assets" / "sounds";
    return {{"Music", dir / "music.wav"},     {"Idle", dir / "idle.wav"},
            {"Acc", dir / "acc.wav"},         {"ButtonS", dir / "button.wav"},
            {"Jump", dir / "jump.wav"},       {"CrashOm", dir / "crash_rider.wav"},
            {"Crash", dir / "crash.wav"}};
}
