#pragma once
// The easy / normal switch: a stored preference with a marker that slides under the choice.

#include <functional>
#include <vector>

#include "platform/display/Clip.h"

namespace fw {

class Main;

class diffbtns : public ClipBehaviour {
public:
    static constexpr double EASY_X = 12.65;
    static constexpr double NORMAL_X = 157.65;
    static constexpr double SLIDE_SECONDS = 0.2;

    diffbtns(Clip& clip, std::function<Main*()> game) : m_clip(clip), m_game(std::move(game)) {}
    void onAddedToStage() override { initF(); }
    void onRemovedFromStage() override { removeG(); }
    void initF();
    void buttonClickedE();
    void buttonClickedN();
    void removeG() { m_connections.clear(); }

private:
    Clip& m_clip;
    std::function<Main*()> m_game;
    std::vector<ScopedConnection> m_connections;
};

}  // namespace fw
