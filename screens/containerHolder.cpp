#include "screens/containerHolder.h"

namespace fw {

void containerHolder::onAddedToStage() {
    totalZone = 2;
    currentZone = 1;
    showPagesInWindow();
    modifyLevels();
}

void containerHolder::showPagesInWindow() {
    // The grid's bounds in the art are the window of the panel the pages slide through: a page
    // on its way in or out shows, and takes clicks, only inside it. The window itself is no
    // button, so a click on it reaches the screen as a click on the panel always did.
    if (!m_clip.ownBounds()) return;
    m_clip.setClipRect(*m_clip.ownBounds());
    m_clip.setMouseEnabled(false);
}

void containerHolder::onRemovedFromStage() { m_connections.clear(); }

void containerHolder::modifyLevels() {
    LevelGridHost& levels = m_context.levels;
    Clip::Ptr zone1 = m_clip.child("zone1");
    const int total = levels.levelCount();
    for (int n = 1; n <= total; ++n) {
        Clip::Ptr button = zone1->child("level" + std::to_string(n));
        if (!button) continue;
        // The tile's class gives every level the hand cursor; only unlocked ones keep it.
        button->setButtonMode(false);
        if (auto label = button->child("levelNr")) {
            label->setText(std::to_string(n));
            label->setMouseEnabled(false);
        }
        if (auto lock = button->child("lacat")) {
            lock->setMouseEnabled(false);
            lock->setMouseChildren(false);
            lock->gotoAndStop(3);
        }
    }
    for (int n = 1; n <= levels.unlockedLevel(); ++n) {
        Clip::Ptr button = zone1->child("level" + std::to_string(n));
        if (!button) continue;
        Clip::Ptr lock = button->child("lacat");
        if (lock) lock->gotoAndStop(m_context.currentLevel == n ? 2 : 1);
        button->setButtonMode(true);
        m_connections.emplace_back(button->clicked.connect([this](ClickEvent& e) { buttonClicked(e); }));
    }
    zone1->setX(ZONE_X);
    updateBtn();
    if (Clip* parent = screen()) {
        if (auto prev = parent->child("prevBtn"))
            m_connections.emplace_back(prev->clicked.connect([this](ClickEvent&) { buttonClick(false); }));
        if (auto next = parent->child("nextBtn"))
            m_connections.emplace_back(next->clicked.connect([this](ClickEvent&) { buttonClick(true); }));
    }
    m_connections.emplace_back(m_context.stage.swiped.connect([this](const SwipeEvent& e) { onSwipe(e); }));
}

void containerHolder::buttonClick(bool forward) {
    if (forward) {
        if (currentZone < totalZone) {
            currentZone += 1;
            showZone(currentZone, -1);
        }
    } else if (currentZone > 1) {
        currentZone -= 1;
        showZone(currentZone, +1);
    }
    updateBtn();
}

void containerHolder::onSwipe(const SwipeEvent& e) {
    if (e.offsetX == 1) buttonClick(false);
    else if (e.offsetX == -1) buttonClick(true);
}

void containerHolder::updateBtn() {
    Clip* parent = screen();
    if (!parent) return;
    Clip::Ptr prev = parent->child("prevBtn"), next = parent->child("nextBtn");
    bool prevShown = true, nextShown = true;
    if (currentZone == 1) prevShown = false;
    else if (currentZone == totalZone) nextShown = false;
    if (prev) prev->setVisible(prevShown);
    if (next) next->setVisible(nextShown);
}

void containerHolder::showZone(int page, int direction) {
    Tweener& tweens = m_context.tweens;
    Clip::Ptr outgoing = m_clip.child("zone" + std::to_string(page + direction));
    Clip::Ptr incoming = m_clip.child("zone" + std::to_string(page));
    const RunConfig& s = m_context.run;
    if (outgoing) {
        double target = direction == 1 ? s.STAGEWIDTHScale + OUT_MARGIN
                                       : s.STAGEOFFSETTO0 - outgoing->width() - OUT_MARGIN;
        tweens.to(outgoing, TweenProperty::X, target, PAGE_SECONDS, Ease::Linear);
    }
    if (incoming) tweens.to(incoming, TweenProperty::X, ZONE_X, PAGE_SECONDS, Ease::Linear);
}

void containerHolder::buttonClicked(ClickEvent& e) {
    // A race started while the application is inactive would run at frame rate 0 for good.
    if (!m_context.levels.hasStageFocus()) return;
    const std::string& name = e.currentTarget->name();
    m_context.levels.playLevelFromGrid(std::stoi(name.substr(5)));
}

}  // namespace fw
