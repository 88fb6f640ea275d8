/*
 * Checks that readWavInfo reports the format and length of a real sound file, and that it rejects
 * malformed or missing files with an error giving the file and the reason. The bad files are made
 * in a temporary directory that is removed at the end.
 */
#include "platform/headless/sound/WavInfo.h"

#include "tests/sound/SoundFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

TEST(WavInfo, ReadsFormatAndDuration) {
    auto info = fw::readWavInfo(gameSoundFiles().at("Idle"));
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.frames(), 44100u);
    EXPECT_DOUBLE_EQ(info.durationMs(), 1000.0);
}

TEST(WavInfo, BadFilesAreNamedWithTheReason) {
    fs::path dir = fs::temp_directory_path() / "fw_wavinfo_test" / "assets" / "sounds";
    fs::create_directories(dir);
    // Contains zero bytes, so the string below takes its length from sizeof, less one for the
    // terminator; read as a C string it would be cut short.
    static const char HEADER[] = "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00"
                                 "\x88\x58\x01\x00\x02\x00\x10\x00"
                                 "data\xff\x00\x00\x00";
    // A header whose data chunk claims 255 bytes that are not there.
    const std::string truncated(HEADER, sizeof HEADER - 1);
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"text.wav", "not a wave file", "not a RIFF/WAVE file"},
        {"short.wav", truncated, "data chunk runs past the end"},
        {"missing.wav", "", "cannot open"},
    };
    for (const auto& c : cases) {
        fs::path file = dir / c.file;
        // Empty bytes stand for a file that must not exist, so one left by an earlier run is
        // deleted.
        if (c.bytes.empty()) {
            fs::remove(file);
        } else {
            std::ofstream(file, std::ios::binary) << c.bytes;
        }
        try {
            fw::readWavInfo(file);
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            // Searching backwards from position 0 matches only at the start, so the message may
            // not begin with the temporary directory.
            EXPECT_EQ(what.rfind(std::string("assets/sounds/") + c.file + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
    fs::remove_all(dir.parent_path().parent_path());
}
