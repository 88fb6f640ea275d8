#include "screens/mobileSmallAd.h"

#include "screens/BigAdContainerHolder.h"

namespace fw {

BigAdContainerHolder* mobileSmallAd::panel() const { return promotionPanelOf(m_context.shared); }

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
    BigAdContainerHolder* p = panel();
    if (!p || !p->mMiniAdsActive) return;
    if (p->mMiniAdsReady && p->_totalMiniAd > 0) {
        _next = p->randomNumber(0, p->_totalMiniAd - 1);
        firstTime();
        SetImage(_next);
    }
    // A delay below one second (also a missing or unreadable one) would change the picture every
    // frame: the box then keeps its first picture.
    if (p->_delayMiniAds < 1) return;
    m_intervalMs = p->_delayMiniAds * 1000.0;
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
    BigAdContainerHolder* p = panel();
    if (!p || !p->mMiniAdsReady || p->_totalMiniAd <= 1) return;
    _next = (_next + 1) % p->_totalMiniAd;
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
    BigAdContainerHolder* p = panel();
    Clip::Ptr holder = m_clip.child("adHolder");
    if (!p || !holder) return;
    lastAD = newAD;
    PicturePtr picture =
        index >= 0 && index < static_cast<int>(p->_loadersMiniAd.size()) ? p->_loadersMiniAd[index] : nullptr;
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
    const bool inList = index >= 0 && index < static_cast<int>(p->_imagesMiniAd.size());
    _textMiniAd = inList ? p->_imagesMiniAd[index].link : "";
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
