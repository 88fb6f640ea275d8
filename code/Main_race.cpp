#include <cmath>

#include "code/Bike.h"
#include "code/CrashEffects.h"
#include "code/Main.h"
#include "code/Obiect.h"
#include "code/Viewport.h"
#include "code/custom_contact_listener.h"

namespace fw {

void Main::initiateGame(double level, bool fromMenu) {
    // Levels above the free ones need the promotion feed online.
    if (auto online = promotionOnline();
        online && !*online && level > settings.nointernetscreenStartLevel) {
        m_recordRival.reset();
        screens.nointernetscreen = addStage("NoInternetScreen");
        if (auto b = screens.nointernetscreen->child("playMenuNoInternet")) {
            b->setButtonMode(true);
            m_noInternetConn = b->clicked.connect([this](ClickEvent& e) { buttonClickNoInternet(e); });
        }
        return;
    }
    MainShared& s = m_shared;
    s.currentLevel = level;
    s.showInstr = level == 1 && fromMenu;

    RaceObjects& race = m_race;
    race.levelContainer = Clip::create();
    _world = physics::createWorld({0, 9}, true);
    _world->setContactListener(m_contactListener.get());

    buildLevelLayers();
    s.bgDifference = std::ceil(race.levelContainer->width() / race.backgroundF->width() * 1.27);
    constructLevel(*_world);

    s.race.interfata = addStage("Interfata");
    race.hudTime = s.race.interfata->child("time");
    wireHud();

    // Level 1 started from the menu teaches the two-zone touch layout. A replay takes no input:
    // it has no touch controls, and a sign says what it is.
    if (m_replay) {
        Clip::Ptr sign = m_platform.catalog.make("ReplaySign");
        sign->setName("replaySign");
        sign->setPosition(350, 78);
        sign->setMouseEnabled(false);
        s.race.interfata->addChild(sign);
    } else {
        race.screencontrol = addStage(s.showInstr ? "ScreenControl2" : "ScreenControl");
    }

    initiateEveryTime();

    const int worldScale = settings.world_scale;
    Clip::Ptr graphics = race.levelContainer->child("graphics");
    Clip::Ptr start = graphics->child("carPosition" + std::to_string(static_cast<int>(s.raceFlags.fallNr)));
    physics::Vec2 startPos{start->x() / worldScale, start->y() / worldScale};
    race.masinaOwner = std::make_unique<Bike>(*_world, worldScale, race.levelContainer, m_raceContext);
    s.race.masina = race.masinaOwner.get();
    int car = static_cast<int>(s.currentCar);
    s.race.masina->setProperties(startPos, "Motocicleta" + std::to_string(car), car, settings.playerSpeed[car]);
    race.playerCar = BodyTag::of(s.race.masina->bodyB)->graphic;
    race.crashEffects = std::make_unique<CrashEffects>(m_platform.catalog, race.levelContainer,
                                                       static_cast<int>(s.currentLevel), worldScale);
    // The world record's ride races along in place of the player's own best when it was asked for.
    const Ride* rival = m_recordRival && m_recordRival->level == static_cast<int>(s.currentLevel) ? &*m_recordRival
                                                                                                : nullptr;
    m_bestRides->startRace(*s.race.masina, static_cast<int>(s.currentLevel), *race.levelContainer, !m_replay,
                           m_replay ? nullptr : rival);

    race.viewport = std::make_unique<Viewport>(raceState.dreptunghi, 30, race.levelContainer, race.playerCar,
                                               s.run.STAGEWIDTHScale, s.run.STAGEHEIGHTScale, s.run.STAGEOFFSETTO0);
    race.scroll = race.viewport->onScroll.connect([this](const ViewportScroll& e) { onScroll(e); });
    race.viewport->updateViewport();

    raceState.initialTime = clockMs();
    raceState.gameTime = 0;

    m_platform.host.setKeyboardFocus();
    if (!m_replay) {
        race.keyDown = m_platform.stage.keyDown.connect([this](KeyEvent& e) { keyPressed_handler(e); });
        race.keyUp = m_platform.stage.keyUp.connect([this](KeyEvent& e) { keyReleased_handler(e); });
    }
    race.tick = m_platform.stage.enterFrame.connect([this] { Update(); });

    startEngineSound();
    if (auto t = s.race.interfata->child("level"))
        t->setText("Level: " + std::to_string(static_cast<int>(s.currentLevel)));

    // The moving graphics are drawn from their first placement by the display sync on, so no
    // frame shows them heaped at the container's origin; drawing starts from the race as built.
    for (physics::Body* body : s.race.dinamicObjects)
        if (BodyTag* tag = BodyTag::of(body)) tag->graphic->markUnplaced();
    m_root->snapshotPose();
}

void Main::wireHud() {
    Clip& hud = *m_shared.race.interfata;
    std::vector<ScopedConnection>& wired = m_race.hud;
    if (auto b = hud.child("pauseBtn"))
        wired.emplace_back(b->clicked.connect([this](ClickEvent& e) { doPause(&e); }));
    if (auto b = hud.child("reset"))
        wired.emplace_back(b->clicked.connect([this](ClickEvent& e) { buttonClick(e); }));
    if (auto b = hud.child("soundBtn")) {
        // Frame 2 is the button's sound-off look; processSound moves the clip on from there at
        // each click.
        if (!m_shared.soundOn) b->gotoAndStop(2);
        b->setButtonMode(true);
        wired.emplace_back(b->clicked.connect([this](ClickEvent& e) { processSound(e); }));
    }
}

void Main::initiateEveryTime() {
    resetKeys();
    m_shared.raceFlags = {};
    raceState = {.initialTime = clockMs()};
    // Flags owned by the pause, the engine sound and the ads that a race start also clears.
    lifecycle.pauseGame = false;
    audio.idleSndIsPlaying = false;
    audio.isAcc = false;
    // A race starts on the ground it is built on, whatever the last race's bike touched when
    // it was torn down: the same flags always ride the same race.
    if (custom_contact_listener* rules = m_contactListener.get()) {
        rules->inAirF = rules->inAirB = true;
        rules->inAirOF = rules->inAirOB = true;
    }
    if (!m_replay) m_ads.raceStarted();
}

void Main::resetLevel() {
    stopEngineSounds();
    removeAllChilds(*m_root);
    // Bodies go while the race objects still stand, because their user data points at the race's
    // tags. Dropping m_race afterwards also ends the tick connection, so Update is not called for
    // a race that is gone.
    if (_world) removeAllBodies(*_world);
    dropRaceObjects();
}

// Everything a race made besides its world, which goes when the next race makes a new one.
void Main::dropRaceObjects() {
    m_race = {};
    m_bestRides->endRace();
    m_shared.race = {};
}

void Main::removeAllBodies(physics::World& world) {
    physics::Body* body = world.firstBody();
    while (body) {
        // The next body is read first, as the destroyed one can no longer be asked for it.
        physics::Body* next = body->next();
        world.destroyBody(body);
        body = next;
    }
}

void Main::onScroll(const ViewportScroll& e) {
    Clip& level = *m_race.levelContainer;
    level.setX(level.x() + e.x);
    level.setY(level.y() + e.y);
    if (Clip* far = m_race.backgroundF.get()) far->setX(far->x() + e.x / m_shared.bgDifference);
}

}  // namespace fw
