#pragma once
// The game root: the one outermost clip of the application. It owns everything that outlives a
// single screen and the race that is running. Its members are defined in one file per concern
// (Main_startup.cpp, Main_screens.cpp, Main_race.cpp, ...).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/MainShared.h"
#include "platform/Platform.h"
#include "platform/physics/Physics.h"

namespace fw {

class Bike;
class Viewport;
class ViewportScroll;

class Main {
public:
    /// Makes the game root: opens the progress store, sets show-all scaling, computes the visible
    /// width (`resize`), keeps the device awake and enters frame 1 (the splash).
    Main(Platform& platform, MainShared& shared);
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // ---- state of the game root ----
    int world_scale = 30;
    double timeStep = 0;
    double velocityIterations = 0;
    double positionIterations = 0;
    double totalLevels = 0;
    double selectableLevel = 1;
    bool done = false;
    std::array<double, 4> playerSpeed{};
    double nointernetscreenStartLevel = 0;
    bool stageFocus = false;
    bool pauseGame = false;
    bool exitScreenPop = false;
    double initialTime = 0;
    double gameTime = 0;
    double timeBeforEndScreen = 30;
    std::string result;
    std::string mesaj;
    bool canShowResults = true;
    bool idleSndIsPlaying = false;
    bool isAcc = false;
    bool soundisplaying = false;
    double pauseMusicPosition = 0;
    bool controlPress = false;
    Clip::Ptr levelContainer;
    std::unique_ptr<KeyValueStore> saveData;
    Clip::Ptr titleScreen, instructionScreen, selectLevelScreen, winScreen, lostScreen, congraScreen, pauseScreen,
        exitScreen, nointernetscreen;
    bool adsExiste = false;
    bool canShowInterstitial = true;
    bool showInterstitialAfterLoad = false;
    double interstitialTime = 0;

    // sounds of the game root (class names) and their channels
    std::string musicSnd, idleSnd, accSnd;
    std::shared_ptr<SoundChannel> musicCh, idleCh, accCh;

    // race of the moment
    std::unique_ptr<physics::World> _world;
    std::unique_ptr<Bike> masinaOwner;
    Clip::Ptr playerCar;
    Clip::Ptr screencontrol;
    std::unique_ptr<Viewport> viewport;
    Rect dreptunghi;
    Clip::Ptr background, backgroundF;
    std::vector<std::unique_ptr<class Obiect>> props;
    std::vector<std::unique_ptr<struct BodyTag>> levelTags;

    // ---- start-up ----
    void resize();
    void startPreloader();
    void onProgress(double bytesLoaded, double bytesTotal);
    void updatePreloader();
    void showTitle(bool first = true);
    void initiateOnce();

    // ---- screens and results ----
    Clip::Ptr addStage(const std::string& className);
    void removeAllChilds(Clip& container);
    void playGame(double level, bool fromMenu = false);
    void showInstructions();
    void selectLevel();
    void showResults();
    void buttonClick(ClickEvent& e);
    void buttonClickNoInternet(ClickEvent& e);

    // ---- sound ----
    void playMusic();
    void stopMusic();
    void soundComplete();
    void processSound(ClickEvent& e);
    void startEngineSound();
    void updateEngineSound();
    void stopEngineSounds();
    void resumeEngineSounds(double offsetMs);
    void playButtonSound();

    // ---- progress ----
    void Save();
    void Load();

    // ---- pause, focus, back key ----
    void doPause(ClickEvent* e = nullptr);
    void onDeactivate();
    void onActivate();
    void onBackBtn(KeyEvent& e);
    void exitYes();
    void exitNo();
    void fireRedraw();

    // ---- race ----
    void initiateGame(double level, bool fromMenu = false);
    void initiateEveryTime();
    void resetLevel();
    void removeAllBodies(physics::World& world);
    void Update();
    void updateInterface();
    /// The millisecond clock read as a whole number, as the race time counts it.
    double clockMs() const;
    void constructLevel(physics::World& world);
    physics::Body* draw_box(physics::World& world, double x, double y, double halfWidth, double halfHeight,
                            double angle, const std::string& name, bool sensor);
    void onScroll(const ViewportScroll& e);
    void buildLevelLayers();
    void keyPressed_handler(KeyEvent& e);
    void keyReleased_handler(KeyEvent& e);
    void resetKeys();

    // ---- HUD ----
    void showTextTrick(bool flag);
    double randomNumber(double lowest, double highest);
    static std::string raceTime(double milliseconds);

    // ---- ads and promotion (seams) ----
    void addAds();
    void showInterstitial();
    void adStepForWin();
    void adStepForLoss();
    void adStepForPopup();
    void adStepForPopupClosed();
    void onNetworkChange();
    /// The promotion feed's online flag, once the promotion holder exists.
    std::optional<bool> promotionOnline() const;

    // ---- introspection for the runner and the tests ----
    Clip& root() { return *m_root; }
    int rootFrame() const { return m_rootFrame; }
    MainShared& shared() { return s; }
    Platform& platform() { return m_platform; }
    bool raceRunning() const { return m_raceTick.connected(); }
    /// Every text field the game has set, keyed by its path of instance names.
    std::vector<std::pair<std::string, std::string>> textsSetByGame() const;
    /// The whole state as one line of JSON, for the runner's `dump`.
    std::string dumpJson(long tickCount) const;

    /// Ticks per second of a running game.
    static constexpr double FRAME_RATE = 30;

private:
    void enterRootFrame(int frame);
    void onRootTick();
    void subscribeButtons(Clip& screen, std::initializer_list<const char*> names);
    void unsubscribeButtons(Clip& screen);
    void subscribePauseScreen();
    void subscribeExitPopup();
    void wireHud();
    void dropRaceObjects();

    Platform& m_platform;
    MainShared& s;
    Clip::Ptr m_root;
    int m_rootFrame = 1;
    bool m_rootPlaying = false;
    ScopedConnection m_rootTick;

    // splash timing
    double timeP = 7;
    double fpsP = 30;
    double loadingTime = 0;
    std::optional<double> percent;
    ScopedConnection m_preloaderTick;
    Clip::Ptr m_preloader;

    bool m_initiatedOnce = false;
    std::vector<ScopedConnection> m_appConnections;
    std::vector<std::pair<Clip*, Connection>> m_buttonConnections;
    std::vector<ScopedConnection> m_hudConnections;
    ScopedConnection m_keyDown, m_keyUp, m_raceTick, m_scroll, m_noInternetConn;
    std::optional<bool> m_promotionOnline;
    Clip::Ptr m_hudTime;
    long m_hudTimeShown = -1;
};

}  // namespace fw
