#pragma once
// Sound for the headless game: nothing is heard, every request is logged, and channels play
// on the virtual clock so that positions and completions follow the game's own time.

#include "platform/Clock.h"
#include "platform/Sound.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {

/// One request made of the sound system, or one completion it reported.
struct SoundLogEntry {
    std::string op;  ///< "play", "volume", "stop", "stopAll" or "complete"
    std::string className;
    double startMs = 0;
    int repeats = 0;
    double volume = 0;
    int channelId = -1;  ///< -1 for "stopAll" and for a play that yielded no channel
};

/// A channel that is still sounding, for state dumps.
struct ActiveSound {
    int channelId = 0;
    std::string className;
    double volume = 0;
    double positionMs = 0;
};

class RecordingSoundSystem : public SoundSystem {
public:
    /// Reads every file's WAV header for its duration; throws std::runtime_error naming the
    /// file when one is missing or not a PCM WAV. `clock` must outlive the system.
    RecordingSoundSystem(const std::map<std::string, std::filesystem::path>& files, const Clock& clock,
                         bool available = true);
    ~RecordingSoundSystem() override;

    /// false simulates a machine without a sound device: plays are logged and yield nullptr.
    void setAvailable(bool available);
    bool available() const override;
    bool hasSound(const std::string& className) const override;
    /// A channel plays from `startMs` for the rest of the sound, then `repeats` whole plays.
    std::shared_ptr<SoundChannel> play(const std::string& className, double startMs, int repeats,
                                       double volume) override;
    void stopAll() override;
    double durationMs(const std::string& className) const override;

    /// Reports the completions whose end time the clock has reached, earliest first (ties in
    /// the order the sounds were played). Handlers run inside this call; a sound they start
    /// begins at the clock's present time.
    void pump();

    const std::vector<SoundLogEntry>& log() const;
    void clearLog();
    /// Channels neither stopped nor completed, in the order they were played.
    std::vector<ActiveSound> activeChannels() const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace fw
