#pragma once
// The scripted headless game behind `frostwheel-sim` and the whole-game tests: the real game on
// the headless backend, driven one command at a time on a virtual clock.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/shared/GameSession.h"
#include "app/shared/SimCommand.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/ScriptedAdService.h"
#include "platform/headless/ScriptedPads.h"
#include "platform/WindowFocusFilter.h"
#include "platform/headless/sound/RecordingSoundSystem.h"

namespace fw {

/// Draws the stage into a picture file of the given size; returns "" or what failed.
using ScreenshotWriter = std::function<std::string(Stage& stage, const std::filesystem::path& assetsDir,
                                                   ScreenSize size, const std::filesystem::path& file)>;

/// A well-formed feed that promotes nothing: with it the game is online and shows no promotions.
inline constexpr const char* EMPTY_FEED = "<promotions/>";

struct SimOptions {
    ScreenSize screen{1280, 720};
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir = defaultAssetsDir();
    std::uint64_t seed = 1;
    /// What `shot` draws with; without one, `shot` is a script error. The runner's own main gives
    /// it the software renderer, so the headless game itself never needs SDL.
    ScreenshotWriter shot;

    /// The promotion feed's server (the feed's path is appended); empty: the runner is offline.
    std::string feedServer;
    /// The build's device type, "android" or "ios".
    std::string device = "android";
    /// The game runs as on a touch device (a phone's page); off, as on the desktop.
    bool touchDevice = false;
    /// The device has a keyboard to type text with (`--no-keyboard`: none, so the game draws its
    /// own).
    bool keyboard = true;
    /// The scripted ad service reports itself supported.
    bool adsSupported = false;
    NetSettings net;
    /// Makes the real HTTP client used when a feed server is given. The runner's own main gives
    /// it libcurl's; the headless game itself never links it.
    std::function<std::unique_ptr<HttpClient>(const NetSettings&)> makeHttp;
    /// Without a feed server: every feed request gets this document at the next frame (the race
    /// tools use it to open the online gate); without either, every request fails.
    std::optional<std::string> cannedFeed;
    /// The game's records live in memory only, and nothing is written to `dataDir`.
    bool memoryRecords = false;
    /// When above 0, the runner kills itself (SIGKILL) right after its Nth record write, so a test
    /// can see what a kill in the middle of the game's saves leaves behind.
    int killAfterWrites = 0;
};

class SimRunner {
public:
    explicit SimRunner(SimOptions options);
    ~SimRunner();

    /// Runs a whole script. Returns "" or the first error as "line N: ...".
    std::string run(std::istream& script, std::ostream& out);
    /// Runs one command line; returns "" or what was wrong with it.
    std::string command(const std::string& line, std::ostream& out);

    /// Every script command the runner knows, each name once.
    static std::span<const SimCommand> commands();
    /// The script commands, one line each: the name and the forms it takes.
    static std::string usage();

    /// One display frame of the virtual clock (a tick unless the frame rate is 0).
    void frame();

    Main& game() { return *m_session->game; }
    GameSession& session() { return *m_session; }
    HeadlessHost& host() { return m_host; }
    RecordingSoundSystem& sound() { return *m_sound; }
    ScriptedAdService& ads() { return m_ads; }
    HttpClient& http() { return *m_http; }
    long frames() const { return m_frames; }

private:
    Clip* resolve(const std::string& path);

    // The handlers of the command table (SimCommands.cpp), each given only a line its entry takes.
    std::string tickCommand(const ScriptWords& w, std::ostream& out);
    std::string waitCommand(const ScriptWords& w, std::ostream& out);
    std::string keyCommand(const ScriptWords& w, std::ostream& out);
    std::string clickCommand(const ScriptWords& w, std::ostream& out);
    std::string touchCommand(const ScriptWords& w, std::ostream& out);
    std::string swipeCommand(const ScriptWords& w, std::ostream& out);
    std::string focusCommand(const ScriptWords& w, std::ostream& out);
    std::string fullscreenCommand(const ScriptWords& w, std::ostream& out);
    std::string networkCommand(const ScriptWords& w, std::ostream& out);
    std::string progressCommand(const ScriptWords& w, std::ostream& out);
    std::string startCommand(const ScriptWords& w, std::ostream& out);
    std::string settleCommand(const ScriptWords& w, std::ostream& out);
    std::string adCommand(const ScriptWords& w, std::ostream& out);
    std::string padCommand(const ScriptWords& w, std::ostream& out);
    std::string dumpCommand(const ScriptWords& w, std::ostream& out);
    std::string shotCommand(const ScriptWords& w, std::ostream& out);
    std::string saveRideCommand(const ScriptWords& w, std::ostream& out);
    std::string rideCommand(const ScriptWords& w, std::ostream& out);
    std::string typeCommand(const ScriptWords& w, std::ostream& out);
    std::string typeBackspaceCommand(const ScriptWords& w, std::ostream& out);
    std::string typeEnterCommand(const ScriptWords& w, std::ostream& out);
    std::string typeCancelCommand(const ScriptWords& w, std::ostream& out);
    /// Hands one typed event to the stage; "" or why it cannot be typed now.
    std::string typed(TextEntryEvent event);
    std::string adEvent(const std::string& what, const std::string& arg);

    /// A report of the window system, through the filter of full-screen switches.
    void windowReport(bool active);
    /// The window switching between window and full screen, as a window system answers it.
    void switchFullScreen();
    SimOptions m_options;
    HeadlessHost m_host;
    std::unique_ptr<HttpClient> m_http;
    ScriptedAdService m_ads;
    RecordingSoundSystem* m_sound = nullptr;
    std::unique_ptr<GameSession> m_session;
    std::unique_ptr<ScriptedPads> m_pads;
    WindowFocusFilter m_focusFilter;
    bool m_windowActive = true;
    long m_frames = 0;
};

/// The twenty level arrays as JSON: an array of twenty arrays of records with their nine keys.
std::string levelsJson();

}  // namespace fw
