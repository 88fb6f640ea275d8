#pragma once
// The splash: on its first frame it hides the bar, so only the logo shows while the bar's frame
// still carries the position that ends the splash. While it waits it shows life of its own: snow
// falling in two depths, a sledge crossing the front bank and a spinner by the word, all moved
// once a tick from the tick count alone, so the same tick always shows the same picture.

#include <vector>

#include "platform/core/Signal.h"
#include "platform/display/Clip.h"

namespace fw {

class preloaderScreen : public ClipBehaviour {
public:
    explicit preloaderScreen(Clip& clip) : m_clip(clip) {}
    void onAddedToStage() override;
    /// The splash draws nothing more once it has left the stage.
    void onRemovedFromStage() override { m_tick.disconnect(); }

    /// Poses every moving piece as it stands `tick` ticks after the splash showed.
    void animate(long tick);
    long ticks() const { return m_ticks; }

    /// Height of the front bank's top edge at stage x; its art is drawn along the same curve.
    static double bankY(double x);

private:
    struct Flake {
        Clip::Ptr clip;
        double x0 = 0, y0 = 0;
        double fall = 0, drift = 0, phase = 0;
    };
    void collectFlakes(const char* layer);

    Clip& m_clip;
    std::vector<Flake> m_flakes;
    bool m_collected = false;
    long m_ticks = 0;
    ScopedConnection m_tick;
};

}  // namespace fw
