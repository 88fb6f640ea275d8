#pragma once
// The simpler touch layout of a player's first race: a hop button, the right half of the screen
// for throttle and the left half for brake, with an instructions layer until the first input.

#include <cstdint>

#include "code/GameContexts.h"
#include "platform/display/Clip.h"

namespace fw {

class ScreenControl2 : public ClipBehaviour {
public:
    ScreenControl2(Clip& clip, const ScreenContext& context) : m_clip(clip), m_context(context) {}
    void onAddedToStage() override;
    void onRemovedFromStage() override { removeEvents(); }
    void TouchStart(const TouchEvent& e);
    void TouchEnd(const TouchEvent& e);
    void hideInstructions();
    void removeEvents();

    std::int64_t touchIDS = 0, touchIDA = 0, touchIDF = 0;
    bool lastgameStarted = false;
    double poz = 0;

private:
    Clip& m_clip;
    ScreenContext m_context;
    bool m_setUp = false;
    ScopedConnection m_begin, m_end;
};

}  // namespace fw
