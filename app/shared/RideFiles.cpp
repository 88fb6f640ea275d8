/*
 * Turns a path into the file's bytes through a chain of tests: status, kind, size, opening, then
 * the bytes read. The first to fail fills `problem` and returns nullopt; on success `problem` is
 * left as it was.
 */
#include "app/shared/RideFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fw {

namespace fs = std::filesystem;

std::optional<std::string> readRideFile(const fs::path& file, std::string& problem) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::exists(status)) {
        problem = file.string() + ": no such file";
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        problem = file.string() + ": not a regular file";
        return std::nullopt;
    }
    // Tested before opening, so an oversized file is refused without being loaded. On failure
    // file_size returns the largest value, so the message looks at `error` first.
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > RIDE_FILE_LIMIT) {
        problem = file.string() + ": " + (error ? error.message() : "larger than any ride (" + std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = file.string() + ": cannot be read (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file may have grown since its size was asked.
    if (bytes.size() > RIDE_FILE_LIMIT) {
        problem = file.string() + ": larger than any ride";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace fw
