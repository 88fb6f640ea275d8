/*
 * Turns the actor's place on the stage into a scroll request. The constructor measures the level's
 * bounds once; updateViewport then compares fresh stage positions with the dead zone and those
 * bounds, and emits only a shift that is not zero.
 */
#include "code/Viewport.h"

#include <cmath>

namespace fw {

Viewport::Viewport(Rect deadZone, int, Clip::Ptr container, Clip::Ptr actor, double visibleWidth,
                   double visibleHeight, int stageOffset)
    : _viewRectangle(deadZone), _container(std::move(container)), _actor(std::move(actor)), m_stageOffset(stageOffset) {
    for (auto& child : _container->children())
        if (child->name() == "graphics") _graphics = child->child("bg");
    // The race cannot be built without the level's bounds element; the catalogue check at
    // start-up guarantees it.
    _gh = std::floor(_graphics->width() * 2);
    _ge = std::floor(_graphics->height() * 2);
    // Rearranged right-edge test: graphicsPosition.x > _wh means x + _gh lies beyond visibleWidth
    // + m_stageOffset, so there is still level to show on that side.
    _wh = visibleWidth - _gh + m_stageOffset;
    _he = visibleHeight + 20;
}

void Viewport::updateViewport() {
    graphicsPosition = _container->localToGlobal({_graphics->x(), _graphics->y()});
    actorPosition = _container->localToGlobal({_actor->x(), _actor->y()});
    actorX = static_cast<int>(actorPosition.x);
    actorY = static_cast<int>(actorPosition.y);
    x = 0;
    y = 0;
    const Rect& dz = _viewRectangle;
    if (actorX < dz.x && graphicsPosition.x < m_stageOffset - 10) x = static_cast<int>(dz.x - actorX);
    // Negative shifts move the level left: with a zone from 300 to 400 and actorX 450, x becomes
    // 400 - 450 = -50.
    if (actorX > dz.x + dz.width && graphicsPosition.x > _wh) x = static_cast<int>(dz.x + dz.width - actorX);
    if (actorY < dz.y && graphicsPosition.y < m_stageOffset - 10) y = static_cast<int>(dz.y - actorY);
    if (actorY > dz.y + dz.height && _ge + graphicsPosition.y > _he) y = static_cast<int>(dz.y + dz.height - actorY);
    if (x != 0 || y != 0) {
        ViewportScroll e;
        e.x = x;
        e.y = y;
        onScroll.emit(e);
    }
}

}  // namespace fw
