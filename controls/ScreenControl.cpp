#include "controls/ScreenControl.h"

#include "code/Main.h"

namespace fw {

std::array<ScreenControl::Button, 5> ScreenControl::buttons() {
    MainShared& s = m_game()->shared();
    // Tested in this order on every touch.
    return {{{"Jump", &ScreenControl::touchIDS, &s.spacePress},
             {"accPedal", &ScreenControl::touchIDA, &s.isUp},
             {"backPedal", &ScreenControl::touchIDF, &s.isDown},
             {"upPedal", &ScreenControl::touchIDU, &s.isRight},
             {"downPedal", &ScreenControl::touchIDD, &s.isLeft}}};
}

void ScreenControl::onAddedToStage() {
    Main* game = m_game();
    if (!game) return;
    touchIDS = touchIDU = touchIDD = touchIDA = touchIDF = 0;
    Stage& stage = game->platform().stage;
    m_begin = stage.touchBegin.connect([this](const TouchEvent& e) { TouchStart(e); });
    m_end = stage.touchEnd.connect([this](const TouchEvent& e) { TouchEnd(e); });
    if (m_shifted) return;
    m_shifted = true;
    // Keep each button at its distance from the visible edge it belongs to.
    const int offset = game->shared().STAGEOFFSETTO0;
    for (const char* left : {"Jump", "upPedal", "downPedal"})
        if (auto b = m_clip.child(left)) b->setX(b->x() + offset);
    for (const char* right : {"accPedal", "backPedal"})
        if (auto b = m_clip.child(right)) b->setX(b->x() - offset);
}

void ScreenControl::onRemovedFromStage() {
    m_begin.disconnect();
    m_end.disconnect();
}

void ScreenControl::TouchStart(const TouchEvent& e) {
    MainShared& s = m_game()->shared();
    for (auto& b : buttons()) {
        Clip::Ptr button = m_clip.child(b.name);
        if (!button || this->*b.id != 0 || !button->hitTestPoint(e.stage)) continue;
        *b.flag = true;
        this->*b.id = e.id;
        button->gotoAndStop(2);
        if (!s.gameStarted) s.gameStarted = true;
    }
}

void ScreenControl::TouchEnd(const TouchEvent& e) {
    for (auto& b : buttons()) {
        if (this->*b.id != e.id) continue;
        this->*b.id = 0;
        *b.flag = false;
        if (Clip::Ptr button = m_clip.child(b.name)) button->gotoAndStop(1);
    }
}

}  // namespace fw
