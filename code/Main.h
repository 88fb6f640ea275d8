#pragma once
// The game root: the one outermost clip of the application. It owns everything that outlives a
// single screen and the race that is running. Its members are defined in one file per concern
// (Main_startup.cpp, Main_screens.cpp, Main_race.cpp, ...). The objects it makes reach it only
// through the narrow contexts of code/GameContexts.h; see docs/architecture.md.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "code/AdPolicy.h"
#include "code/BestRides.h"
#include "code/BodyTag.h"
#include "code/GameContexts.h"
#include "code/MainShared.h"
#include "code/OnlineRecords.h"
#include "code/PadView.h"
#include "code/RaceContext.h"
#include "code/RideFile.h"
#include "code/ScreenButtons.h"
#include "platform/Platform.h"
#include "platform/SettingsRecord.h"
#include "platform/physics/Physics.h"

namespace fw {

class Bike;
class custom_contact_listener;
class Obiect;
class CrashEffects;
class Viewport;
struct ViewportScroll;

/// Set once by the one-time set-up of the run.
struct RunSettings {
    int world_scale = 30;
    double timeStep = 0;
    double velocityIterations = 0;
    double positionIterations = 0;
    double totalLevels = 0;
    std::array<double, 4> playerSpeed{};
    double nointernetscreenStartLevel = 0;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("world_scale", world_scale), v("timeStep", timeStep), v("velocityIterations", velocityIterations);
        v("positionIterations", positionIterations), v("totalLevels", totalLevels), v("playerSpeed", playerSpeed);
        v("nointernetscreenStartLevel", nointernetscreenStartLevel);
    }
};

/// The progress the record keeps besides the shared level choice and sound choice.
struct Progress {
    double selectableLevel = 1;
    bool done = false;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("selectableLevel", selectableLevel), v("done", done);
    }
};

/// Focus, pause and the exit popup: the flags that freeze a race and gate the buttons.
struct Lifecycle {
    bool stageFocus = false;
    bool pauseGame = false;
    bool exitScreenPop = false;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("stageFocus", stageFocus), v("pauseGame", pauseGame), v("exitScreenPop", exitScreenPop);
    }
};

/// The race clock, countdown and camera rectangle; every race start assigns a fresh one.
struct RaceState {
    double initialTime = 0;
    double gameTime = 0;
    double timeBeforEndScreen = 30;
    Rect dreptunghi{700 / 2.5, 525 / 2.0, 1, 1};
    bool canShowResults = true;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("initialTime", initialTime), v("gameTime", gameTime), v("timeBeforEndScreen", timeBeforEndScreen);
        v("canShowResults", canShowResults);
    }
};

/// How the last race ended, read by the results after its teardown.
struct RaceOutcome {
    std::string result;
    std::string mesaj;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("result", result), v("mesaj", mesaj);
    }
};

/// The music and engine sounds: their class names, channels and playing flags.
struct AudioState {
    std::string musicSnd, idleSnd, accSnd;
    std::shared_ptr<SoundChannel> musicCh, idleCh, accCh;
    bool idleSndIsPlaying = false;
    bool isAcc = false;
    bool soundisplaying = false;
    double pauseMusicPosition = 0;

    /// The flags and positions; the channels are dumped apart.
    template <typename Visit>
    void eachField(Visit&& v) const {
        v("idleSndIsPlaying", idleSndIsPlaying), v("isAcc", isAcc), v("soundisplaying", soundisplaying);
        v("pauseMusicPosition", pauseMusicPosition);
    }
};

/// The last screen of each kind shown, kept so that its buttons can be unsubscribed.
struct Screens {
    Clip::Ptr titleScreen, instructionScreen, selectLevelScreen, winScreen, lostScreen, congraScreen, pauseScreen,
        exitScreen, nointernetscreen;
};

/// The addresses the game asked to open outside itself, and those it refused, in order.
struct OutboundLinks {
    std::vector<std::string> opened;
    std::vector<std::string> refused;
};

/// Everything a race makes besides its world and the shared links of `RaceShared`: dropped whole
/// by the race's teardown.
struct RaceObjects {
    Clip::Ptr levelContainer;
    Clip::Ptr background, backgroundF;
    std::unique_ptr<Bike> masinaOwner;
    Clip::Ptr playerCar;
    Clip::Ptr screencontrol;
    std::unique_ptr<Viewport> viewport;
    std::vector<std::unique_ptr<Obiect>> props;
    std::unique_ptr<CrashEffects> crashEffects;
    /// The tags of every body of the race: the terrain's, the props' and the bike's.
    BodyTagPool tags;
    Clip::Ptr hudTime;
    long hudTimeShown = -1;
    ScopedConnection keyDown, keyUp, tick, scroll;
    std::vector<ScopedConnection> hud;

    RaceObjects();
    RaceObjects(RaceObjects&&) noexcept;
    RaceObjects& operator=(RaceObjects&&) noexcept;
    ~RaceObjects();
};

/// The screen a replay was started from, which it ends back on.
enum class WatchOrigin { Title, LevelSelect, Win, Congratulations };

/// The name screen: the name as typed, and whether it is on its way to the server.
struct NameEntry {
    Clip::Ptr panel;
    std::string text;
    /// OK was pressed: the screen waits for the server's word on the name.
    bool sent = false;
    /// The game's own keyboard (where the player has none) types capitals.
    bool capitals = true;
    ScopedConnection typing;
};

/// What the last results screen showed, so that a replay started from it can end back on it.
struct ShownResults {
    int level = 0;
    double raceTimeMs = 0;
    std::optional<double> rideTimeMs;
    bool newBest = false;
};

class Main : private LevelGridHost, private PadView {
public:
    /// Makes the game root: opens the progress store and the best rides (each kept ride checked
    /// in `shadows`, where its ghosts also ride), sets show-all scaling, computes the visible
    /// width, keeps the device awake and enters frame 1 (the splash).
    Main(Platform& platform, MainShared& shared, RideShadows shadows = {});
    ~Main() override;
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    /// The platform's report of how much of the application has loaded; only the splash reads it.
    void onProgress(double bytesLoaded, double bytesTotal);
    /// The title screen; with `first`, also the one-time set-up (done once per run).
    void showTitle(bool first = true);
    /// The level-select screen on the cleared root.
    void selectLevel();
    /// Clears the root and starts a race of `level` (`fromMenu`: tapped on the level grid).
    void playGame(double level, bool fromMenu = false);
    /// Starts a race on a root the caller has cleared; refused for a gated level while offline.
    void initiateGame(double level, bool fromMenu = false);
    /// The one teardown of a race: handlers, screens, bodies and every object the race made.
    void resetLevel();
    /// Takes every child off `container`, ending the subscriptions of the screens it held.
    void removeAllChilds(Clip& container);
    /// One tick of the running race (the stage's frame runs it while a race is on).
    void Update();
    /// The one dispatcher of the screens' buttons, told apart by their instance names.
    void buttonClick(ClickEvent& e);
    /// Writes the progress record.
    void Save();

    /// Plays `ride` back in the game itself: its race simulated from its flags, with the HUD,
    /// the camera and the sounds of a race, a replay sign and no input reaching the bike. It
    /// unlocks, saves, sets and asks for nothing, and ends back on `from`. Returns false when the
    /// online gate refused its level (its screen is then up, as for any race start).
    bool watchRide(const Ride& ride, WatchOrigin from);
    /// A ride file from outside the game (a file given to the desktop build, dropped on the page,
    /// the runner's `ride`): played back as watchRide does, from and back to the level select.
    /// Returns "" or why it was not played (also said on the screen; a race under way is left
    /// alone).
    std::string watchRideFile(std::string_view bytes);
    /// A kept ride is playing back.
    bool replaying() const { return m_replay != nullptr; }
    /// The text on screen about a ride that was not played, or "" (once it has faded too).
    std::string rideMessage() const;
    /// Music from where it last stopped, unless it plays already or sound is off.
    void playMusic();
    /// Stops the music and remembers where.
    void stopMusic();

    // The root's state in its groups (each type above says what it holds and who resets it).
    RunSettings settings;
    Progress progress;
    /// The line that told the player the last save failed ("frostwheel: cannot save progress
    /// to ..."), or "" while saves succeed.
    std::string saveProblem;
    Lifecycle lifecycle;
    RaceState raceState;
    RaceOutcome outcome;
    AudioState audio;
    Screens screens;
    OutboundLinks links;
    /// The control key, held or not; it is handed to the bike each tick.
    bool controlPress = false;

    /// The player's settings (ghosts, full screen): opened with the progress record, written
    /// whenever a choice changes.
    SettingsRecord& settingsRecord() { return *m_settingsRecord; }
    /// Best times, medals, kept rides and ghosts: opened with the progress record.
    const BestRides& bestRides() const { return *m_bestRides; }
    /// The level hashes of this game's levels, index 0 level 1.
    const std::vector<LevelHash>& levelHashes() const { return m_levelHashes; }
    /// When the banner and the interstitials are asked for.
    const AdPolicy& adPolicy() const { return m_ads; }
    /// The world's boards as the records server last told them, and the player's name there.
    const OnlineRecords& records() const { return *m_records; }
    /// The name screen is up.
    bool nameEntryOpen() const { return m_nameEntry.panel != nullptr; }
    /// The world record's ride that races along as the ghost of the level's next races, or
    /// nullptr (RACE THE RECORD arms it; a menu screen lets go of it).
    const Ride* recordRival() const { return m_recordRival ? &*m_recordRival : nullptr; }

    /// The race's world: made at a race start, emptied by its teardown, replaced by the next race.
    physics::World* world() const { return _world.get(); }
    /// What the running race made (empty between races).
    const RaceObjects& raceObjects() const { return m_race; }
    /// The contact rules of every race, made at the first start (nullptr before).
    const custom_contact_listener* contactListener() const { return m_contactListener.get(); }
    /// What the touch overlays, the level grid and the difficulty switch may reach.
    ScreenContext screenContext();
    /// What the promotion panel, the small boxes and the social buttons may reach.
    PromotionContext promotionContext();
    /// The promotion panel, or nullptr before it is made.
    PromotionPanel* promotionPanel() const { return m_promotionPanel->panel(); }
    /// What a game controller's input reads of the game.
    const PadView& padView() const { return *this; }

    /// The root clip: every screen, the HUD, the overlay and the race's layers are its children.
    Clip& root() const override { return *m_root; }
    /// The frame of the root's timeline: 1 the splash, 3 the game.
    int rootFrame() const { return m_rootFrame; }
    /// The class-level state this root was made with.
    MainShared& shared() { return m_shared; }
    /// A race is on: its tick is connected.
    bool raceRunning() const override { return m_race.tick.connected(); }
    /// Every text field the game has set, keyed by its path of instance names.
    std::vector<std::pair<std::string, std::string>> textsSetByGame() const;
    /// The whole state as one line of JSON, for the runner's `dump`; `more` adds the runner's own
    /// fields to the same object.
    std::string dumpJson(long tickCount, const std::function<void(JsonWriter&)>& more = {}) const;

    /// Ticks per second of a running game.
    static constexpr double FRAME_RATE = 30;
    /// Milliseconds as minutes and seconds, each zero-padded below 10.
    static std::string raceTime(double milliseconds);

private:
    /// The race stands still: paused, behind the exit popup, or behind the open promotion panel.
    /// The race's tick, a controller's steering (`PadView`) and the bike's control step
    /// (`RaceContext`) all read this one rule.
    bool raceFrozen() const override;
    bool hasStageFocus() const override { return lifecycle.stageFocus; }
    int levelCount() const override { return static_cast<int>(settings.totalLevels); }
    int unlockedLevel() const override { return static_cast<int>(progress.selectableLevel); }
    void playLevelFromGrid(int level) override { playGame(level, true); }
    bool paused() const override { return lifecycle.pauseGame; }
    bool exitPopupUp() const override { return lifecycle.exitScreenPop; }
    Clip* hud() const override { return m_shared.race.interfata.get(); }
    Clip* pauseScreen() const override { return screens.pauseScreen.get(); }
    Clip* raceOverlay() const override { return m_race.screencontrol.get(); }

    void resize();
    void enterRootFrame(int frame);
    void onRootTick();
    void startPreloader();
    void updatePreloader();
    void initiateOnce();

    Clip::Ptr addStage(const std::string& className);
    void showInstructions();
    void showResults();
    void showWinScreen(const ShownResults& shown);
    void showCongratulations(const ShownResults& shown);
    void showTitleScreen();
    void selectLevelScreen(bool askForAds);

    struct Replay;
    /// The hand-off of a replay: torn down, back on the screen it came from.
    void endReplay();
    void restartReplay();
    void startReplay(std::unique_ptr<Replay> replay);
    void returnTo(WatchOrigin from);
    /// A screen's WATCH button shows while `level` has a kept ride.
    void showWatchButton(Clip& screen, int level);
    void onWatch(Clip* control);
    void showRideMessage(const std::string& text);
    /// The screen `control` lies on and the level its buttons act on, for the screens that
    /// watch rides (the level select, the win screen, the congratulations).
    std::optional<std::pair<WatchOrigin, int>> rideScreenOf(const Clip* control) const;

    // The world's records on the screens (Main_records.cpp).
    /// Once a frame: the records client's turn, then the lines and buttons of the screen on show.
    void updateRecords();
    /// A results screen opened for `level`: its records are asked for again.
    void askRecordsFor(int level);
    /// A new best of `level` was kept: its ride file goes to the records server.
    void showRecordsOn(Clip& screen, int level, const char* lineName, const std::string& line);
    void layTileRecords(Clip& selectScreen);
    void showTileRecords(Clip& selectScreen);
    /// RACE THE RECORD (`race`) or WATCH RECORD on the screen of `control`.
    void onRecordRide(Clip* control, bool race);
    void raceTheRecord(const Ride& ride, int level);

    // The name screen (Main_name.cpp).
    void openNameEntry(const std::string& current);
    void closeNameEntry();
    void onNameTyped(const TextEntryEvent& e);
    void onNameKey(Clip* key);
    void submitName();
    void declineNameEntry();
    void showNameEntry();
    /// The name screen follows the server's word on the name it sent; a calm results screen
    /// opens it when a best waits for a name.
    void updateNameEntry();
    void writeRecords(JsonWriter& json) const;
    void buttonClickNoInternet(ClickEvent& e);
    void subscribeButtons(const Clip::Ptr& screen, std::initializer_list<const char*> names);

    void soundComplete();
    void processSound(ClickEvent& e);
    void startEngineSound();
    void updateEngineSound();
    void stopEngineSounds();
    void resumeEngineSounds(double offsetMs);
    void playButtonSound();

    void Load();

    void doPause(ClickEvent* e = nullptr);
    void subscribePauseScreen();
    void onDeactivate();
    void onActivate();
    void onBackBtn(KeyEvent& e);
    void exitYes();
    void exitNo();
    void fireRedraw();

    void initiateEveryTime();
    void wireHud();
    void dropRaceObjects();
    void removeAllBodies(physics::World& world);
    void updateInterface();
    void syncDisplay();
    /// A decided race handed its results early: its ride is ridden on, in its own world, through
    /// the rest of the countdown; returns how the countdown would have ended it.
    RideResult rideOutTheCountdown();
    /// The millisecond clock read as a whole number, as the race time counts it.
    double clockMs() const;
    void buildLevelLayers();
    void constructLevel(physics::World& world);
    physics::Body* draw_box(physics::World& world, double x, double y, double halfWidth, double halfHeight,
                            double angle, const std::string& name, bool sensor);
    void onScroll(const ViewportScroll& e);
    void keyPressed_handler(KeyEvent& e);
    void keyReleased_handler(KeyEvent& e);
    void resetKeys();

    void writePromotions(JsonWriter& json) const;

    void showTextTrick(bool flag);
    double randomNumber(double lowest, double highest);

    /// An interstitial was closed: a decided race whose results are owed gets them now.
    void onInterstitialClosed();
    /// A race is decided and its results have not been shown.
    bool resultsOwed() const;
    void onNetworkChange();
    /// The promotion feed's online flag, once the promotion holder exists.
    std::optional<bool> promotionOnline() const;
    /// Opens an address outside the game if its scheme is one the game may open.
    void openLink(const std::string& address);
    const std::string& storeLink() const;

    Platform& m_platform;
    MainShared& m_shared;
    std::unique_ptr<KeyValueStore> saveData;
    std::unique_ptr<SettingsRecord> m_settingsRecord;
    std::vector<LevelHash> m_levelHashes;
    std::unique_ptr<BestRides> m_bestRides;
    std::unique_ptr<Replay> m_replay;
    ShownResults m_shownResults;
    std::unique_ptr<OnlineRecords> m_records;
    ScopedConnection m_recordsTick;
    std::optional<Ride> m_recordRival;
    /// Counts RACE THE RECORD and WATCH RECORD presses: only the last one's answer is taken.
    std::uint64_t m_recordAsks = 0;
    NameEntry m_nameEntry;
    /// The name was asked for since the last new best (it is asked once a best).
    bool m_nameAsked = false;
    AdPolicy m_ads;
    std::shared_ptr<PromotionPanelLink> m_promotionPanel = std::make_shared<PromotionPanelLink>();
    Clip::Ptr m_promotionHolder;
    std::unique_ptr<custom_contact_listener> m_contactListener;
    Clip::Ptr m_root;
    int m_rootFrame = 1;
    bool m_rootPlaying = false;
    ScopedConnection m_rootTick;

    struct Splash {
        double timeP = 7;
        double fpsP = 30;
        double loadingTime = 0;
        std::optional<double> percent;
        ScopedConnection tick;
        Clip::Ptr clip;
    } m_splash;

    bool m_initiatedOnce = false;
    std::vector<ScopedConnection> m_appConnections;
    ScreenButtons m_buttons;
    ScopedConnection m_noInternetConn;

    std::unique_ptr<physics::World> _world;
    RaceObjects m_race;
    RaceContext m_raceContext;
};

/// A kept ride playing back: its flags, read a tick at a time, and where it ends.
struct Main::Replay {
    Replay(const Ride& r, WatchOrigin origin, double level, bool instr)
        : ride(r), player(ride), from(origin), levelBefore(level), showInstrBefore(instr) {}
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;
    Ride ride;
    RidePlayer player;
    WatchOrigin from;
    /// The menus' own choices, which a replay's race start sets and its end gives back.
    double levelBefore;
    bool showInstrBefore;
};

}  // namespace fw
