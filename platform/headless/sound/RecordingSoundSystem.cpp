/*
 * Simulates playback by arithmetic on the clock: a channel stores when it started, and its
 * position and end are computed from that. play() logs the request and adds the channel to the
 * shared `live` list; pump() finds the channels whose end has come, logs them as complete and runs
 * their handlers. Completion happens only in pump(), so until then a channel past its end still
 * counts as playing.
 */
#include "platform/headless/sound/RecordingSoundSystem.h"

#include "platform/headless/sound/WavInfo.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

class RecordedChannel;

}  // namespace

struct RecordingSoundSystem::Core {
    Core(const Clock& c, bool avail) : clock(c), available(avail) {}

    const Clock& clock;
    bool available;
    std::map<std::string, double> durations;
    std::vector<SoundLogEntry> log;
    // Strong references: a sound plays on when the game drops its channel, as on a real mixer.
    std::vector<std::shared_ptr<RecordedChannel>> live;
    int nextChannelId = 1;
};

namespace {

class RecordedChannel : public SoundChannel {
public:
    // A start outside the sound is clamped into it and a negative repeat count becomes 0, so the
    // end never falls before the start time.
    RecordedChannel(const std::shared_ptr<RecordingSoundSystem::Core>& core, int id, std::string className,
                    double startMs, int repeats, double volume, double durationMs)
        : m_core(core),
          m_id(id),
          m_className(std::move(className)),
          m_startMs(std::clamp(startMs, 0.0, durationMs)),
          m_repeats(std::max(0, repeats)),
          m_volume(volume),
          m_durationMs(durationMs),
          m_startedAt(core->clock.nowMs()) {}

    double positionMs() const override {
        if (!playing()) return m_finalPositionMs;
        // Once the sound system is gone there is no clock to ask, so a channel the game still
        // holds reports its position as of the moment it started.
        auto core = m_core.lock();
        return positionAt(core ? core->clock.nowMs() : m_startedAt);
    }

    void setVolume(double volume) override {
        m_volume = volume;
        if (auto core = m_core.lock()) core->log.push_back({"volume", m_className, 0, 0, volume, m_id});
    }
    double volume() const override { return m_volume; }

    void stop() override {
        auto core = m_core.lock();
        // Stopping a channel that has already ended logs nothing and leaves its final position
        // alone.
        if (!core || !playing()) return;
        core->log.push_back({"stop", m_className, 0, 0, m_volume, m_id});
        silence(core->clock.nowMs());
    }

    bool playing() const override { return !m_stopped && !m_completed; }
    void onComplete(std::function<void()> handler) override { m_handler = std::move(handler); }

    int id() const { return m_id; }
    const std::string& className() const { return m_className; }
    // A 1000 ms sound started at 200 with one repeat ends 800 + 1000 = 1800 ms after it began,
    // since repeats play from the beginning.
    double endsAt() const { return m_startedAt + (m_durationMs - m_startMs) + m_repeats * m_durationMs; }

    // Freezes the position that positionMs() reports from then on. Logging is left to the caller,
    // so stopAll() makes one entry rather than one per channel.
    void silence(double nowMs) {
        m_finalPositionMs = positionAt(nowMs);
        m_stopped = true;
    }

    // Returns a copy of the handler for pump() to call, so the handler may itself call
    // onComplete() on this channel while it runs.
    std::function<void()> complete() {
        m_finalPositionMs = m_durationMs;
        m_completed = true;
        return m_handler;
    }

private:
    double positionAt(double nowMs) const {
        // The end is tested first because fmod would wrap a finished sound back to 0, and a zero
        // duration must not reach fmod. In mid-play, a 1000 ms sound started at 200 stands at
        // fmod(200 + 900, 1000) = 100 after 900 ms.
        if (nowMs >= endsAt() || m_durationMs <= 0) return m_durationMs;
        return std::fmod(m_startMs + (nowMs - m_startedAt), m_durationMs);
    }

    // Weak because the Core owns its channels through `live`; a strong reference back would form a
    // cycle.
    std::weak_ptr<RecordingSoundSystem::Core> m_core;
    int m_id;
    std::string m_className;
    double m_startMs;
    int m_repeats;
    double m_volume;
    double m_durationMs;
    double m_startedAt;
    bool m_stopped = false;
    bool m_completed = false;
    double m_finalPositionMs = 0;
    std::function<void()> m_handler;
};

}  // namespace

RecordingSoundSystem::RecordingSoundSystem(const std::map<std::string, std::filesystem::path>& files,
                                           const Clock& clock, bool available)
    : m_core(std::make_shared<Core>(clock, available)) {
    for (const auto& [name, file] : files) m_core->durations[name] = readWavInfo(file).durationMs();
}

RecordingSoundSystem::~RecordingSoundSystem() = default;

void RecordingSoundSystem::setAvailable(bool available) { m_core->available = available; }
bool RecordingSoundSystem::available() const { return m_core->available; }

bool RecordingSoundSystem::hasSound(const std::string& className) const {
    return m_core->durations.count(className) > 0;
}

double RecordingSoundSystem::durationMs(const std::string& className) const {
    auto it = m_core->durations.find(className);
    return it == m_core->durations.end() ? 0.0 : it->second;
}

std::shared_ptr<SoundChannel> RecordingSoundSystem::play(const std::string& className, double startMs, int repeats,
                                                         double volume) {
    SoundLogEntry entry{"play", className, startMs, repeats, volume, -1};
    if (!m_core->available || !hasSound(className)) {
        m_core->log.push_back(entry);
        return nullptr;
    }
    entry.channelId = m_core->nextChannelId++;
    m_core->log.push_back(entry);
    auto channel = std::make_shared<RecordedChannel>(m_core, entry.channelId, className, startMs, repeats, volume,
                                                     durationMs(className));
    m_core->live.push_back(channel);
    return channel;
}

void RecordingSoundSystem::stopAll() {
    m_core->log.push_back({"stopAll", "", 0, 0, 0, -1});
    double now = m_core->clock.nowMs();
    for (auto& channel : m_core->live) channel->silence(now);
    m_core->live.clear();
}

void RecordingSoundSystem::pump() {
    double now = m_core->clock.nowMs();
    // Due channels are copied out because a handler may call play(), which grows `live`, or
    // stopAll(), which clears it. A sound started by a handler waits for the next pump(), even if
    // its length is zero.
    std::vector<std::shared_ptr<RecordedChannel>> due;
    for (auto& c : m_core->live)
        if (c->endsAt() <= now) due.push_back(c);
    // live is in play order, so a stable sort keeps ties in that order.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->endsAt() < b->endsAt(); });
    for (auto& c : due) {
        // An earlier handler may have stopped this one.
        if (!c->playing()) continue;
        m_core->log.push_back({"complete", c->className(), 0, 0, c->volume(), c->id()});
        if (auto handler = c->complete()) handler();
    }
    // This also drops channels ended by stop(), which only marks them.
    std::erase_if(m_core->live, [](const auto& c) { return !c->playing(); });
}

const std::vector<SoundLogEntry>& RecordingSoundSystem::log() const { return m_core->log; }
void RecordingSoundSystem::clearLog() { m_core->log.clear(); }

std::vector<ActiveSound> RecordingSoundSystem::activeChannels() const {
    std::vector<ActiveSound> out;
    for (const auto& c : m_core->live)
        if (c->playing()) out.push_back({c->id(), c->className(), c->volume(), c->positionMs()});
    return out;
}

}  // namespace fw
