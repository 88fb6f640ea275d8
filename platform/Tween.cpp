/*
 * Steps property animations by elapsed time. A started tween records the clip's current value, and
 * each advance computes the new value from that start, not from the previous frame, so rounding
 * does not build up.
 */
#include "platform/Tween.h"

#include <algorithm>

namespace fw {

double Tweener::get(const Clip& c, TweenProperty p) {
    switch (p) {
        case TweenProperty::X: return c.x();
        case TweenProperty::Y: return c.y();
        case TweenProperty::ScaleX: return c.scaleX();
        case TweenProperty::ScaleY: return c.scaleY();
        case TweenProperty::Alpha: return c.alpha();
        case TweenProperty::Rotation: return c.rotation();
    }
    return 0;
}

void Tweener::set(Clip& c, TweenProperty p, double v) {
    switch (p) {
        case TweenProperty::X: c.setX(v); break;
        case TweenProperty::Y: c.setY(v); break;
        case TweenProperty::ScaleX: c.setScaleX(v); break;
        case TweenProperty::ScaleY: c.setScaleY(v); break;
        case TweenProperty::Alpha: c.setAlpha(v); break;
        case TweenProperty::Rotation: c.setRotation(v); break;
    }
}

void Tweener::to(const Clip::Ptr& clip, TweenProperty property, double target, double seconds, Ease ease) {
    // The old tween must go first, or both would write the same property on each advance. The clip
    // must not be null, as it is read just below.
    std::erase_if(m_tweens, [&](const Tween& t) { return t.clip.lock() == clip && t.property == property; });
    m_tweens.push_back({clip, property, get(*clip, property), target, std::max(0.0, seconds * 1000.0), 0.0, ease});
    // A zero or negative duration lands on the target now; the other tweens move by 0 ms.
    if (seconds <= 0) advance(0);
}

void Tweener::advance(double ms) {
    // The list is rebuilt from this copy: finished tweens and those whose clip has gone are not
    // put back.
    auto tweens = m_tweens;
    m_tweens.clear();
    for (auto& t : tweens) {
        auto clip = t.clip.lock();
        if (!clip) continue;
        t.elapsedMs += ms;
        // Frames of 1000/30 ms add up to a hair under round durations; treat that as done.
        double k = t.durationMs - t.elapsedMs < 1e-3 ? 1.0 : t.elapsedMs / t.durationMs;
        // Easing bends the fraction: with QuadInOut, 0.25 becomes 0.125 and 0.75 becomes 0.875.
        double e = k;
        if (t.ease == Ease::QuadInOut) e = k < 0.5 ? 2 * k * k : 1 - 2 * (1 - k) * (1 - k);
        set(*clip, t.property, t.from + (t.target - t.from) * e);
        if (k < 1.0) m_tweens.push_back(t);
    }
}

}  // namespace fw
