#pragma once
// The level-select grid: one button per level with its number and padlock, two pages turned by
// the screen's arrows or a horizontal swipe, and a click on an unlocked level starting it. The
// pages slide through the window of the grid's own bounds and show nowhere else.

#include <string>
#include <vector>

#include "code/GameContexts.h"
#include "platform/display/Clip.h"

namespace fw {

class containerHolder : public ClipBehaviour {
public:
    static constexpr double ZONE_X = 120;
    static constexpr double OUT_MARGIN = 10;
    static constexpr double PAGE_SECONDS = 0.5;

    containerHolder(Clip& clip, const ScreenContext& context) : m_clip(clip), m_context(context) {}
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
    void showPagesInWindow();
    Clip& m_clip;
    ScreenContext m_context;
    std::vector<ScopedConnection> m_connections;
};

}  // namespace fw
