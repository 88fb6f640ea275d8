#include "screens/mobileSmallAd.h"

namespace fw {

void mobileSmallAd::onAddedToStage() {
    // Every showing of a screen starts its box afresh.
    deleteG();
    isInit = false;
    _next = 0;
    initAD();
}

void mobileSmallAd::setShown(bool shown) {
    for (const char* name : {"adHolder", "frame"})
        if (Clip::Ptr part = m_clip.child(name)) part->setVisible(shown);
}

void mobileSmallAd::initAD() {
    setShown(false);
    PromotionPanel* p = panel();
    if (!p || !p->smallPromotionsActive()) return;
    if (p->smallPromotionsReady() && p->smallPromotionCount() > 0) {
        _next = p->randomNumber(0, p->smallPromotionCount() - 1);
        firstTime();
        SetImage(_next);
    }
    // A delay below one second (also a missing or unreadable one) would change the picture every
    // frame: the box then keeps its first picture.
    if (p->smallPromotionDelaySeconds() < 1) return;
    m_intervalMs = p->smallPromotionDelaySeconds() * 1000.0;
    m_dueMs = m_context.clock.nowMs() + m_intervalMs;
    m_timer = m_context.stage.enterFrame.connect([this] { onFrame(); });
}

void mobileSmallAd::onFrame() {
    const double now = m_context.clock.nowMs();
    // Half a millisecond of slack: frame times summed in floating point land a hair early.
    if (now + 0.5 < m_dueMs) return;
    // One change per tick at most, however long the clock stood still.
    m_dueMs += m_intervalMs;
    if (m_dueMs <= now) m_dueMs = now + m_intervalMs;
    TimerListener();
}

void mobileSmallAd::TimerListener() {
    PromotionPanel* p = panel();
    if (!p || !p->smallPromotionsReady() || p->smallPromotionCount() <= 1) return;
    _next = (_next + 1) % p->smallPromotionCount();
    SetImage(_next);
}

void mobileSmallAd::firstTime() {
    if (isInit) return;
    isInit = true;
    if (Clip::Ptr holder = m_clip.child("adHolder")) {
        holder->setButtonMode(true);
        m_click = holder->clicked.connect([this](ClickEvent&) { MiniAd_MouseClickHandler(); });
    }
}

void mobileSmallAd::SetImage(int index) {
    firstTime();
    PromotionPanel* p = panel();
    Clip::Ptr holder = m_clip.child("adHolder");
    if (!p || !holder) return;
    lastAD = newAD;
    PicturePtr picture = p->smallPromotionPicture(index);
    newAD = Clip::createPicture(picture);
    if (picture && picture->width > 0 && picture->height > 0) {
        newAD->setScaleX(AREA_WIDTH / picture->width);
        newAD->setScaleY(AREA_HEIGHT / picture->height);
    }
    holder->addChild(newAD);
    if (lastAD) lastAD->removeFromParent();
    lastAD.reset();
    setShown(true);
    holder->setOwnBounds({0, 0, AREA_WIDTH, AREA_HEIGHT});
    _textMiniAd = p->smallPromotionLink(index);
}

void mobileSmallAd::MiniAd_MouseClickHandler() {
    if (!_textMiniAd.empty()) m_context.openLink(_textMiniAd);
}

void mobileSmallAd::deleteG() {
    m_timer.disconnect();
    m_click.disconnect();
}

void mobileSmallAd::writeState(JsonWriter& j) const {
    Clip::Ptr holder = m_clip.child("adHolder");
    j.field("hidden", !(holder && holder->visible())).field("_next", _next).field("_textMiniAd", _textMiniAd);
    j.field("timerRunning", m_timer.connected()).field("clickable", m_click.connected());
}

}  // namespace fw
