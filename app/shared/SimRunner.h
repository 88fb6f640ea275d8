#pragma once
// The scripted headless game behind `frostwheel-sim` and the whole-game tests: the real game on
// the headless backend, driven one command at a time on a virtual clock.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/shared/GameSession.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/sound/RecordingSoundSystem.h"

namespace fw {

/// Draws the stage into a picture file of the given size; returns "" or what failed.
using ScreenshotWriter = std::function<std::string(Stage& stage, const std::filesystem::path& assetsDir,
                                                   ScreenSize size, const std::filesystem::path& file)>;

struct SimOptions {
    ScreenSize screen{1280, 720};
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir = defaultAssetsDir();
    std::uint64_t seed = 1;
    /// What `shot` draws with; without one, `shot` is a script error. The runner's own main gives
    /// it the software renderer, so the headless game itself never needs SDL.
    ScreenshotWriter shot;
};

class SimRunner {
public:
    explicit SimRunner(SimOptions options);
    ~SimRunner();

    /// Runs a whole script. Returns "" or the first error as "line N: ...".
    std::string run(std::istream& script, std::ostream& out);
    /// Runs one command line; returns "" or what was wrong with it.
    std::string command(const std::string& line, std::ostream& out);

    /// One display frame of the virtual clock (a tick unless the frame rate is 0).
    void frame();

    Main& game() { return *m_session->game; }
    GameSession& session() { return *m_session; }
    HeadlessHost& host() { return m_host; }
    RecordingSoundSystem& sound() { return *m_sound; }
    long frames() const { return m_frames; }

private:
    Clip* resolve(const std::string& path);
    SimOptions m_options;
    HeadlessHost m_host;
    RecordingSoundSystem* m_sound = nullptr;
    std::unique_ptr<GameSession> m_session;
    long m_frames = 0;
};

/// The twenty level arrays as JSON: an array of twenty arrays of records with their nine keys.
std::string levelsJson();

}  // namespace fw
