#pragma once
// The camera: holds the bike's graphic near one point of the screen by asking for the level
// container to move, as far as the level's bounds element reaches.

#include <functional>

#include "code/ViewportScroll.h"
#include "platform/core/Geometry.h"
#include "platform/core/Signal.h"
#include "platform/display/Clip.h"

namespace fw {

class Viewport {
public:
    /// `ignored` is accepted and not used. `visibleWidth`/`visibleHeight` are the values the race
    /// passes (the visible width in design units and the screen's shorter side in pixels).
    Viewport(Rect deadZone, int ignored, Clip::Ptr container, Clip::Ptr actor, double visibleWidth,
             double visibleHeight, int stageOffset);

    /// Compares the actor's stage position with the dead zone; dispatches at most one "on_scroll".
    void updateViewport();

    Signal<const ViewportScroll&> onScroll;

    Rect _viewRectangle;
    Clip::Ptr _container;
    Clip::Ptr _actor;
    Clip::Ptr _graphics;
    double _gh = 0, _ge = 0, _wh = 0, _he = 0;
    Point graphicsPosition, actorPosition;
    int actorX = 0, actorY = 0;
    int x = 0, y = 0;

private:
    int m_stageOffset;
};

}  // namespace fw
