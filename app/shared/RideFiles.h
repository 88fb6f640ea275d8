#pragma once
// Ride files given on a command line or named in a script, read whole with a limit. (They are
// written as the game keeps its own: FileBlobStore.)

#include <filesystem>
#include <optional>
#include <string>

namespace fw {

/// More than any ride can hold (ten minutes of a change every tick is under 80 KB).
inline constexpr std::uintmax_t RIDE_FILE_LIMIT = 256 * 1024;

/// The bytes of `file`, or nullopt with `problem` naming the file and what was wrong.
std::optional<std::string> readRideFile(const std::filesystem::path& file, std::string& problem);

}  // namespace fw
