#pragma once
// Sound playback as the game sees it: sounds are made by asset class name ("Music", "Idle"),
// playing one yields a channel. Completion is reported on the game thread.

#include <functional>
#include <memory>
#include <string>

namespace fw {

class SoundChannel {
public:
    virtual ~SoundChannel() = default;
    /// Position in milliseconds from the start of the sound (the start offset included).
    virtual double positionMs() const = 0;
    /// Volume as a factor on the sound's own level: 1.0 unchanged, 1.3 louder (clamped samples).
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    /// Stops at once; no completion is reported for a stopped channel.
    virtual void stop() = 0;
    virtual bool playing() const = 0;
    /// Called once, on the game thread, when the sound ends by itself (all repeats played).
    /// Replaces any earlier handler; an empty function unsubscribes.
    virtual void onComplete(std::function<void()> handler) = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    /// False when no sound device could be opened: every play then returns nullptr.
    virtual bool available() const = 0;
    /// True when the catalogue names a sound of this class.
    virtual bool hasSound(const std::string& className) const = 0;
    /// Plays `className` starting `startMs` into it, `repeats` extra times after the first
    /// (0 = once), at `volume`. nullptr when no channel is free or there is no device.
    virtual std::shared_ptr<SoundChannel> play(const std::string& className, double startMs, int repeats,
                                               double volume) = 0;
    /// Silences every channel at once. No completion is reported for them.
    virtual void stopAll() = 0;
    /// Length of one play of the sound in milliseconds (0 when unknown).
    virtual double durationMs(const std::string& className) const = 0;
};

}  // namespace fw
