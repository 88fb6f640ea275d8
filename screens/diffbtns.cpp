#include "screens/diffbtns.h"

#include "code/Main.h"

namespace fw {

void diffbtns::initF() {
    Main* game = m_game();
    if (!game) return;
    if (auto marker = m_clip.child("selected")) marker->setX(game->shared().difficultyMod == 1 ? NORMAL_X : EASY_X);
    if (auto easy = m_clip.child("easy"))
        m_connections.emplace_back(easy->clicked.connect([this](ClickEvent&) { buttonClickedE(); }));
    if (auto normal = m_clip.child("normal"))
        m_connections.emplace_back(normal->clicked.connect([this](ClickEvent&) { buttonClickedN(); }));
}

void diffbtns::buttonClickedE() {
    Main& game = *m_game();
    if (game.shared().difficultyMod != 1) return;
    game.shared().difficultyMod = 0;
    if (auto marker = m_clip.child("selected"))
        game.platform().tweens.to(marker, TweenProperty::X, EASY_X, SLIDE_SECONDS, Ease::Linear);
}

void diffbtns::buttonClickedN() {
    Main& game = *m_game();
    if (game.shared().difficultyMod != 0) return;
    game.shared().difficultyMod = 1;
    if (auto marker = m_clip.child("selected"))
        game.platform().tweens.to(marker, TweenProperty::X, NORMAL_X, SLIDE_SECONDS, Ease::Linear);
}

}  // namespace fw
