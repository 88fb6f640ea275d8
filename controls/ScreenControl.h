#pragma once
// The five-button touch overlay of every race: hop, lean forward and lean back on the left,
// throttle and brake on the right. Each button is held by one finger at a time.

#include <cstdint>
#include <array>
#include <functional>

#include "platform/display/Clip.h"

namespace fw {

class Main;

class ScreenControl : public ClipBehaviour {
public:
    ScreenControl(Clip& clip, std::function<Main*()> game) : m_clip(clip), m_game(std::move(game)) {}
    void onAddedToStage() override;
    void onRemovedFromStage() override;
    void TouchStart(const TouchEvent& e);
    void TouchEnd(const TouchEvent& e);

    std::int64_t touchIDS = 0, touchIDU = 0, touchIDD = 0, touchIDA = 0, touchIDF = 0;

private:
    struct Button {
        const char* name;
        std::int64_t ScreenControl::*id;
        bool* flag;
    };
    std::array<Button, 5> buttons();

    Clip& m_clip;
    std::function<Main*()> m_game;
    bool m_shifted = false;
    ScopedConnection m_begin, m_end;
};

}  // namespace fw
