/*
 * Turns clicks on two buttons into a difficultyMod of 0 (easy) or 1 (normal) and slides the marker
 * to match. initF sets the marker at once, without a tween, from the current value and connects
 * the handlers.
 */
#include "screens/diffbtns.h"

namespace fw {

void diffbtns::initF() {
    if (auto marker = m_clip.child("selected"))
        marker->setX(m_context.difficultyMod == 1 ? NORMAL_X : EASY_X);
    if (auto easy = m_clip.child("easy"))
        m_connections.emplace_back(easy->clicked.connect([this](ClickEvent&) { buttonClickedE(); }));
    if (auto normal = m_clip.child("normal"))
        m_connections.emplace_back(normal->clicked.connect([this](ClickEvent&) { buttonClickedN(); }));
}

void diffbtns::buttonClickedE() {
    double& difficulty = m_context.difficultyMod;
    // A click on the side already chosen stops here, so no second slide starts.
    if (difficulty != 1) return;
    difficulty = 0;
    if (auto marker = m_clip.child("selected"))
        m_context.tweens.to(marker, TweenProperty::X, EASY_X, SLIDE_SECONDS, Ease::Linear);
}

void diffbtns::buttonClickedN() {
    double& difficulty = m_context.difficultyMod;
    if (difficulty != 0) return;
    difficulty = 1;
    if (auto marker = m_clip.child("selected"))
        m_context.tweens.to(marker, TweenProperty::X, NORMAL_X, SLIDE_SECONDS, Ease::Linear);
}

}  // namespace fw
