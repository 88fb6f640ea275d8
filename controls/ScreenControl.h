#pragma once
// The five-button touch overlay of every race: hop, lean forward and lean back on the left,
// throttle and brake on the right. Each button is held by one finger at a time.

#include <array>
#include <cstdint>

#include "code/GameContexts.h"
#include "platform/display/Clip.h"

namespace fw {

class ScreenControl : public ClipBehaviour {
public:
    /// The lean buttons keep the instance names the art and the scripts know them by: the "up"
    /// pedal leans forward (`isRight`, its touch in `touchIDU`), the "down" pedal leans back
    /// (`isLeft`, in `touchIDD`).
    static constexpr const char* LEAN_FORWARD_BUTTON = "upPedal";
    static constexpr const char* LEAN_BACK_BUTTON = "downPedal";

    ScreenControl(Clip& clip, const ScreenContext& context) : m_clip(clip), m_context(context) {}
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
    ScreenContext m_context;
    bool m_shifted = false;
    ScopedConnection m_begin, m_end;
};

}  // namespace fw
