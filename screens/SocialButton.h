#pragma once
// A button that opens the maker's social page: on the menus with the click sound (after the page
// opens), on the race HUD without it. It wires itself while it is on the display tree; no flag
// of the game gates it.

#include "code/GameContexts.h"
#include "platform/display/Clip.h"

namespace fw {

class SocialButton : public ClipBehaviour {
public:
    SocialButton(Clip& clip, const PromotionContext& context, bool withClickSound)
        : m_clip(clip), m_context(context), m_withClickSound(withClickSound) {}

    void onAddedToStage() override;
    void onRemovedFromStage() override { deleteG(); }

    void faceB();
    void deleteG() { m_click.disconnect(); }

private:
    Clip& m_clip;
    PromotionContext m_context;
    bool m_withClickSound;
    ScopedConnection m_click;
};

}  // namespace fw
