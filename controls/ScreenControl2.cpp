/*
 * Maps a touch to hop, throttle or brake by where it lands, and releases that control when the
 * same finger lifts. The layout is arranged only the first time the clip joins the stage, while
 * the touch connections are made at each joining and dropped by removeEvents. Once the race has
 * started, the touch being handled also swaps the instructions for the hop button.
 */
#include "controls/ScreenControl2.h"

namespace fw {

void ScreenControl2::onAddedToStage() {
    const RunConfig& s = m_context.run;
    Stage& stage = m_context.stage;
    // Buttons move relative to where they stand, so a second pass would shift them twice.
    if (!m_setUp) {
        m_setUp = true;
        lastgameStarted = false;
        const int offset = s.STAGEOFFSETTO0;
        Clip::Ptr instructions = m_clip.child("instructions");
        Clip::Ptr jump = m_clip.child("Jump");
        // The hop button starts hidden under the instructions, and hideInstructions brings it
        // back. Both clips must exist, while the other children may be absent.
        if (m_context.showInstr) {
            if (auto b = instructions->child("backward")) b->setX(b->x() + offset);
            if (auto f = instructions->child("forward")) f->setX(f->x() - offset);
            instructions->setVisible(true);
            jump->setVisible(false);
        } else {
            instructions->setVisible(false);
            jump->setVisible(true);
        }
        touchIDS = touchIDA = touchIDF = 0;
        jump->setX(jump->x() + offset);
        if (auto back = m_clip.child("back")) back->setX(back->x() + offset);
        if (auto acc = m_clip.child("acc")) acc->setX(acc->x() - offset);
        // Half the visible width from stage x 0, not from the visible left edge.
        poz = s.STAGEWIDTHScale / 2.0;
        // The dotted line of the instructions shows where the halves really meet.
        if (auto divider = instructions->child("divider")) divider->setX(poz);
    }
    m_begin = stage.touchBegin.connect([this](const TouchEvent& e) { TouchStart(e); });
    m_end = stage.touchEnd.connect([this](const TouchEvent& e) { TouchEnd(e); });
}

void ScreenControl2::removeEvents() {
    m_begin.disconnect();
    m_end.disconnect();
}

void ScreenControl2::TouchStart(const TouchEvent& e) {
    ControlFlags& c = m_context.controls;
    RaceFlags& flags = m_context.raceFlags;
    Clip::Ptr jump = m_clip.child("Jump");
    // The hop button's area counts whether it is shown or not.
    const bool onJump = jump && jump->hitTestPoint(e.stage);
    // The hop area wins over the halves: a second finger there while the button is held presses
    // nothing, not even a pedal.
    if (onJump) {
        if (touchIDS == 0) {
            c.spacePress = true;
            touchIDS = e.id;
            jump->gotoAndStop(2);
            if (!flags.gameStarted) flags.gameStarted = true;
        }
    } else if (e.stage.x > poz) {
        // With poz 350, a touch at 351 is throttle, 349 is brake and exactly 350 is neither. A
        // second finger on a held half is ignored.
        if (touchIDA == 0) {
            c.isUp = true;
            touchIDA = e.id;
            if (auto acc = m_clip.child("acc")) acc->gotoAndStop(2);
            flags.gameStarted = true;
        }
    } else if (e.stage.x < poz && touchIDF == 0) {
        c.isDown = true;
        touchIDF = e.id;
        if (auto back = m_clip.child("back")) back->gotoAndStop(2);
        flags.gameStarted = true;
    }
    // Comes last so that the touch that starts the race also clears the instructions.
    hideInstructions();
}

void ScreenControl2::hideInstructions() {
    // lastgameStarted makes the swap happen once. A race started by other means is noticed here
    // too, at the next touch.
    if (m_context.raceFlags.gameStarted && !lastgameStarted) {
        if (auto i = m_clip.child("instructions")) i->setVisible(false);
        if (auto j = m_clip.child("Jump")) j->setVisible(true);
        lastgameStarted = true;
    }
}

void ScreenControl2::TouchEnd(const TouchEvent& e) {
    ControlFlags& c = m_context.controls;
    // The id decides, so a finger that drifted into the other half still releases the control it
    // pressed.
    if (e.id == touchIDS) {
        touchIDS = 0;
        c.spacePress = false;
        if (auto j = m_clip.child("Jump")) j->gotoAndStop(1);
    }
    if (e.id == touchIDA) {
        touchIDA = 0;
        c.isUp = false;
        if (auto acc = m_clip.child("acc")) acc->gotoAndStop(1);
    }
    if (e.id == touchIDF) {
        touchIDF = 0;
        c.isDown = false;
        if (auto back = m_clip.child("back")) back->gotoAndStop(1);
    }
}

}  // namespace fw
