#pragma once
// Animates one numeric property of a clip to a target over a duration, measured from the
// property's value when the tween starts.

#include <memory>
#include <vector>

#include "platform/display/Clip.h"

namespace fw {

enum class TweenProperty { X, Y, ScaleX, ScaleY, Alpha, Rotation };
enum class Ease { Linear, QuadInOut };

class Tweener {
public:
    /// Starts a tween; a running tween of the same clip and property is replaced, so the new
    /// one starts from wherever the old one had brought the value.
    void to(const Clip::Ptr& clip, TweenProperty property, double target, double seconds, Ease ease);
    /// Moves every tween on by `ms` milliseconds; finished tweens land exactly on their target.
    void advance(double ms);
    std::size_t running() const { return m_tweens.size(); }

    static double get(const Clip& c, TweenProperty p);
    static void set(Clip& c, TweenProperty p, double v);

private:
    struct Tween {
        std::weak_ptr<Clip> clip;
        TweenProperty property;
        double from, target, durationMs, elapsedMs;
        Ease ease;
    };
    std::vector<Tween> m_tweens;
};

}  // namespace fw
