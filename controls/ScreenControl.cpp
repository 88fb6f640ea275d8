/*
 * Turns touches on five on-screen buttons into the shared control flags. buttons() ties each
 * button's name to the field holding its finger's id and to the flag it drives, so press and
 * release walk the same table. An id of 0 means the button is free.
 */
#include "controls/ScreenControl.h"

namespace fw {

std::array<ScreenControl::Button, 5> ScreenControl::buttons() {
    ControlFlags& c = m_context.controls;
    // Tested in this order on every touch.
    return {{{"Jump", &ScreenControl::touchIDS, &c.spacePress},
             {"accPedal", &ScreenControl::touchIDA, &c.isUp},
             {"backPedal", &ScreenControl::touchIDF, &c.isDown},
             {LEAN_FORWARD_BUTTON, &ScreenControl::touchIDU, &c.isRight},
             {LEAN_BACK_BUTTON, &ScreenControl::touchIDD, &c.isLeft}}};
}

void ScreenControl::onAddedToStage() {
    // A touch that ended off stage was not heard here, and its old id would keep the button from
    // being pressed again.
    touchIDS = touchIDU = touchIDD = touchIDA = touchIDF = 0;
    Stage& stage = m_context.stage;
    m_begin = stage.touchBegin.connect([this](const TouchEvent& e) { TouchStart(e); });
    m_end = stage.touchEnd.connect([this](const TouchEvent& e) { TouchEnd(e); });
    // The shift is relative, so it must happen once: with offset -50, a left button at 60 moves to
    // 10 and a right one at 640 to 690.
    if (m_shifted) return;
    m_shifted = true;
    // The overlay's art is drawn up from its bottom edge, which stands at the stage's foot.
    m_clip.setY(RunConfig::STAGEHEIGHT);
    // Keep each button at its distance from the visible edge it belongs to.
    const int offset = m_context.run.STAGEOFFSETTO0;
    for (const char* left : {"Jump", LEAN_FORWARD_BUTTON, LEAN_BACK_BUTTON})
        if (auto b = m_clip.child(left)) b->setX(b->x() + offset);
    for (const char* right : {"accPedal", "backPedal"})
        if (auto b = m_clip.child(right)) b->setX(b->x() - offset);
}

void ScreenControl::onRemovedFromStage() {
    m_begin.disconnect();
    m_end.disconnect();
}

void ScreenControl::TouchStart(const TouchEvent& e) {
    RaceFlags& flags = m_context.raceFlags;
    for (auto& b : buttons()) {
        Clip::Ptr button = m_clip.child(b.name);
        // The loop goes on after a hit, so one finger presses every free button under it.
        if (!button || this->*b.id != 0 || !button->hitTestPoint(e.stage)) continue;
        *b.flag = true;
        this->*b.id = e.id;
        button->gotoAndStop(2);
        if (!flags.gameStarted) flags.gameStarted = true;
    }
}

void ScreenControl::TouchEnd(const TouchEvent& e) {
    for (auto& b : buttons()) {
        // Matched by id, not position, so a finger that slid off still releases its button.
        if (this->*b.id != e.id) continue;
        this->*b.id = 0;
        *b.flag = false;
        if (Clip::Ptr button = m_clip.child(b.name)) button->gotoAndStop(1);
    }
}

}  // namespace fw
