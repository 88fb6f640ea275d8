#pragma once
// The easy / normal switch: a stored preference with a marker that slides under the choice.

#include <vector>

#include "code/GameContexts.h"
#include "platform/display/Clip.h"

namespace fw {

class diffbtns : public ClipBehaviour {
public:
    static constexpr double EASY_X = 12.65;
    static constexpr double NORMAL_X = 157.65;
    static constexpr double SLIDE_SECONDS = 0.2;

    diffbtns(Clip& clip, const ScreenContext& context) : m_clip(clip), m_context(context) {}
    void onAddedToStage() override { initF(); }
    void onRemovedFromStage() override { removeG(); }
    void initF();
    void buttonClickedE();
    void buttonClickedN();
    void removeG() { m_connections.clear(); }

private:
    Clip& m_clip;
    ScreenContext m_context;
    std::vector<ScopedConnection> m_connections;
};

}  // namespace fw
