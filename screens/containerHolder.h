#pragma once
// The level-select grid: one button per level with its number and padlock, two pages turned by
// the screen's arrows or a horizontal swipe, and a click on an unlocked level starting it.

#include <functional>
#include <string>
#include <vector>

#include "platform/display/Clip.h"

namespace fw {

class Main;

class containerHolder : public ClipBehaviour {
public:
    static constexpr double ZONE_X = 120;
    static constexpr double OUT_MARGIN = 10;
    static constexpr double PAGE_SECONDS = 0.5;

    containerHolder(Clip& clip, std::function<Main*()> game) : m_clip(clip), m_game(std::move(game)) {}
    void onAddedToStage() override;
    void onRemovedFromStage() override;

    void modifyLevels();
    /// Turns one page: forwards when `forward`, else backwards.
    void buttonClick(bool forward);
    void onSwipe(const SwipeEvent& e);
    void updateBtn();
    void showZone(int page, int direction);
    void buttonClicked(ClickEvent& e);

    int totalZone = 2;
    int currentZone = 1;

private:
    Clip* screen() const { return m_clip.parent(); }
    Clip& m_clip;
    std::function<Main*()> m_game;
    std::vector<ScopedConnection> m_connections;
};

}  // namespace fw
