#pragma once
// The splash: on its first frame it hides the bar, so only the logo shows while the bar's frame
// still carries the position that ends the splash.

#include "platform/display/Clip.h"

namespace fw {

class preloaderScreen : public ClipBehaviour {
public:
    explicit preloaderScreen(Clip& clip) : m_clip(clip) {}
    void onAddedToStage() override {
        if (auto bar = m_clip.child("preloaderBar")) bar->setVisible(false);
    }

private:
    Clip& m_clip;
};

}  // namespace fw
