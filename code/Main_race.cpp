#include <cmath>

#include "code/Bike.h"
#include "code/BodyTag.h"
#include "code/Main.h"
#include "code/Obiect.h"
#include "code/Viewport.h"
#include "code/custom_contact_listener.h"

namespace fw {

void Main::initiateGame(double level, bool fromMenu) {
    // 1: levels above the free ones need the promotion feed online.
    if (auto online = promotionOnline(); online && !*online && level > nointernetscreenStartLevel) {
        nointernetscreen = addStage("NoInternetScreen");
        if (auto b = nointernetscreen->child("playMenuNoInternet")) {
            b->setButtonMode(true);
            m_noInternetConn = b->clicked.connect([this](ClickEvent& e) { buttonClickNoInternet(e); });
        }
        return;
    }
    s.currentLevel = level;
    s.showInstr = level == 1 && fromMenu;

    // The previous race's objects go now; its bodies were destroyed by its teardown.
    dropRaceObjects();
    levelContainer = Clip::create();

    _world = physics::createWorld({0, 9}, true);
    _world->setContactListener(s.contact_listener.get());

    buildLevelLayers();
    s.bgDifference = std::ceil(levelContainer->width() / backgroundF->width() * 1.27);
    constructLevel(*_world);

    s.interfata = addStage("Interfata");
    m_hudTime = s.interfata->child("time");
    m_hudTimeShown = -1;
    wireHud();

    // Level 1 started from the menu teaches the two-zone touch layout.
    screencontrol = addStage(s.showInstr ? "ScreenControl2" : "ScreenControl");

    initiateEveryTime();

    Clip::Ptr graphics = levelContainer->child("graphics");
    Clip::Ptr start = graphics->child("carPosition" + std::to_string(static_cast<int>(s.fallNr)));
    physics::Vec2 startPos{start->x() / world_scale, start->y() / world_scale};
    masinaOwner = std::make_unique<Bike>(*_world, world_scale, levelContainer, *this);
    s.masina = masinaOwner.get();
    int car = static_cast<int>(s.currentCar);
    s.masina->setProperties(startPos, "Motocicleta" + std::to_string(car), car, playerSpeed[car]);
    playerCar = BodyTag::of(s.masina->bodyB)->graphic;

    viewport = std::make_unique<Viewport>(dreptunghi, 30, levelContainer, playerCar, s.STAGEWIDTHScale,
                                          s.STAGEHEIGHTScale, s.STAGEOFFSETTO0);
    m_scroll = viewport->onScroll.connect([this](const ViewportScroll& e) { onScroll(e); });
    viewport->updateViewport();

    initialTime = clockMs();
    gameTime = 0;

    m_platform.host.setKeyboardFocus();
    m_keyDown = m_platform.stage.keyDown.connect([this](KeyEvent& e) { keyPressed_handler(e); });
    m_keyUp = m_platform.stage.keyUp.connect([this](KeyEvent& e) { keyReleased_handler(e); });
    m_raceTick = m_platform.stage.enterFrame.connect([this] { Update(); });

    startEngineSound();
    if (auto t = s.interfata->child("level")) t->setText("Level: " + std::to_string(static_cast<int>(s.currentLevel)));

    // Until the first display sync places them, the moving graphics stand at the container's
    // origin; they show from that sync on, and drawing starts from the race as built.
    for (physics::Body* body : s.dinamicObjects)
        if (BodyTag* tag = BodyTag::of(body)) tag->graphic->setVisible(false);
    m_root->snapshotPose();
}

void Main::wireHud() {
    Clip& hud = *s.interfata;
    if (auto b = hud.child("pauseBtn"))
        m_hudConnections.emplace_back(b->clicked.connect([this](ClickEvent& e) { doPause(&e); }));
    if (auto b = hud.child("reset"))
        m_hudConnections.emplace_back(b->clicked.connect([this](ClickEvent& e) { buttonClick(e); }));
    if (auto b = hud.child("soundBtn")) {
        if (!s.soundOn) b->gotoAndStop(2);
        b->setButtonMode(true);
        m_hudConnections.emplace_back(b->clicked.connect([this](ClickEvent& e) { processSound(e); }));
    }
}

void Main::initiateEveryTime() {
    resetKeys();
    initialTime = clockMs();
    gameTime = 0;
    dreptunghi = {700 / 2.5, 525 / 2.0, 1, 1};
    s.gameOver = false;
    timeBeforEndScreen = 30;
    s.levelPass = false;
    s.fallNr = 1;
    idleSndIsPlaying = false;
    isAcc = false;
    pauseGame = false;
    s.gameStarted = false;
    canShowInterstitial = true;
    canShowResults = true;
}

void Main::resetLevel() {
    stopEngineSounds();
    m_hudConnections.clear();
    m_keyDown.disconnect();
    m_keyUp.disconnect();
    m_raceTick.disconnect();
    m_scroll.disconnect();
    removeAllChilds(*m_root);
    if (_world) removeAllBodies(*_world);
    dropRaceObjects();
}

// Everything a race made besides its world, which goes when the next race makes a new one.
void Main::dropRaceObjects() {
    viewport.reset();
    props.clear();
    masinaOwner.reset();
    s.masina = nullptr;
    levelTags.clear();
    s.dinamicObjects.clear();
    s.interfata.reset();
    m_hudTime.reset();
    screencontrol.reset();
    playerCar.reset();
    levelContainer.reset();
    background.reset();
    backgroundF.reset();
}

void Main::removeAllBodies(physics::World& world) {
    physics::Body* body = world.firstBody();
    while (body) {
        physics::Body* next = body->next();
        world.destroyBody(body);
        body = next;
    }
}

void Main::onScroll(const ViewportScroll& e) {
    levelContainer->setX(levelContainer->x() + e.x);
    levelContainer->setY(levelContainer->y() + e.y);
    if (backgroundF) backgroundF->setX(backgroundF->x() + e.x / s.bgDifference);
}

}  // namespace fw
