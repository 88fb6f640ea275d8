#pragma once
// A small promotion box in a menu screen's art: it shows the small-promotion pictures of the
// panel's list, one at a time from a random one, changes picture on a repeating timer of the
// game's clock, and opens the picture's address when clicked. Hidden until it has a picture.
// It reads the panel's list through the `PromotionPanel` interface only.

#include <string>

#include "code/GameContexts.h"
#include "platform/display/Clip.h"

namespace fw {

class mobileSmallAd : public ClipBehaviour, public PromotionState {
public:
    static constexpr double AREA_WIDTH = 254;
    static constexpr double AREA_HEIGHT = 194;

    mobileSmallAd(Clip& clip, const PromotionContext& context) : m_clip(clip), m_context(context) {}

    void onAddedToStage() override;
    void onRemovedFromStage() override { deleteG(); }
    void writeState(JsonWriter& json) const override;

    void initAD();
    void TimerListener();
    void SetImage(int index);
    void firstTime();
    void MiniAd_MouseClickHandler();
    void deleteG();

    bool isInit = false;
    int _next = 0;
    std::string _textMiniAd;
    Clip::Ptr newAD, lastAD;

private:
    PromotionPanel* panel() const { return m_context.panel->panel(); }
    void setShown(bool shown);
    void onFrame();

    Clip& m_clip;
    PromotionContext m_context;
    /// The repeating timer: the next change falls due at this reading of the game's clock.
    ScopedConnection m_timer;
    double m_intervalMs = 0;
    double m_dueMs = 0;
    ScopedConnection m_click;
};

}  // namespace fw
