#include "code/Main.h"

#include "code/Bike.h"
#include "code/BodyTag.h"
#include "code/Obiect.h"
#include "code/Viewport.h"
#include "code/custom_contact_listener.h"

namespace fw {

MainShared::MainShared() = default;
MainShared::~MainShared() = default;

Main::Main(Platform& platform, MainShared& shared) : m_platform(platform), s(shared) {
    // The progress store is opened before the constructor's own work.
    saveData = m_platform.openStore(s.gameName + "Progress");

    m_root = Clip::create("root");
    m_platform.stage.root().addChild(m_root);

    // Show-all scaling of the 700 x 525 stage is the display's fixed mode on every backend.
    resize();
    m_platform.host.keepAwake(true);
    m_rootTick = m_platform.stage.enterFrame.connect([this] { onRootTick(); });
    enterRootFrame(1);
}

Main::~Main() {
    if (musicCh) musicCh->onComplete({});
    stopEngineSounds();
    m_raceTick.disconnect();
    m_keyDown.disconnect();
    m_keyUp.disconnect();
    m_hudConnections.clear();
    for (auto& [clip, conn] : m_buttonConnections) conn.disconnect();
    if (_world) {
        _world->setContactListener(nullptr);
        removeAllBodies(*_world);
    }
    s.masina = nullptr;
    s.dinamicObjects.clear();
    m_root->removeFromParent();
    if (s.bigAdContainer) s.bigAdContainer->removeFromParent();
}

void Main::enterRootFrame(int frame) {
    m_rootFrame = frame;
    // The splash is an element of frame 1 only: it goes when the timeline moves past it.
    if (frame != 1 && m_preloader) {
        m_preloader->removeFromParent();
        m_preloader.reset();
    }
    if (frame == 1) startPreloader();
    if (frame == 3) showTitle(true);
}

// The root's own three-frame timeline: it only moves while the splash lets it play on.
void Main::onRootTick() {
    if (!m_rootPlaying) return;
    if (m_rootFrame < 3) enterRootFrame(m_rootFrame + 1);
}

void Main::subscribeButtons(Clip& screen, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        Clip::Ptr b = screen.child(n);
        if (!b) continue;
        b->setButtonMode(true);
        m_buttonConnections.emplace_back(&screen, b->clicked.connect([this](ClickEvent& e) { buttonClick(e); }));
    }
}

void Main::unsubscribeButtons(Clip& screen) {
    std::erase_if(m_buttonConnections, [&](auto& entry) {
        if (entry.first != &screen) return false;
        entry.second.disconnect();
        return true;
    });
}

}  // namespace fw
