/*
 * Fetches the promotion feed, loads the pictures it lists and runs the sliding panel that shows
 * them one at a time. Control runs through callbacks: initAD starts the fetch, Complete splits the
 * feed into the panel's list and the small boxes' list, and the last picture of the panel's list
 * to arrive calls SetupImage. The first complete set also wires the buttons and parks the panel;
 * later sets only change the picture. The small boxes' pictures are just stored, for others to
 * read through the PromotionPanel methods.
 */
#include "screens/BigAdContainerHolder.h"

#include <cmath>

namespace fw {

BigAdContainerHolder::BigAdContainerHolder(Clip& clip, const PromotionContext& context)
    : m_clip(clip), m_context(context) {
    m_context.panel->attach(*this);
}

BigAdContainerHolder::~BigAdContainerHolder() {
    // The fetch callbacks hold `this`, so whatever is still under way is cancelled before the
    // object goes.
    m_context.panel->detach(*this);
    m_context.http.cancel(m_feedFetch);
    m_bigLoads.cancelAll(m_context.http);
    m_miniLoads.cancelAll(m_context.http);
}

void BigAdContainerHolder::onAddedToStage() {
    // Nothing of the panel shows (or takes a click) before its first set of pictures is in.
    if (!m_fields.isInit) m_clip.setVisible(false);
    // The holder is made once and stays on the stage for the whole run: this is its first showing.
    if (!m_fields.feedRequest.empty()) return;
    initAD();
}

FeedIdentity BigAdContainerHolder::identity() const {
    const RunConfig& run = m_context.run;
    return FeedIdentity{run.TYPE_DEVICE, run.TYPE_CATEGORY, run.TRACK_ID};
}

// Scales next() to the span and shifts it by `low`; the result stays within `high` as long as
// next() is below 1. For 1000 to 9999 the span is 9000, so 0.5 gives 4500 + 1000 = 5500.
int BigAdContainerHolder::randomNumber(int low, int high) {
    return static_cast<int>(std::floor(m_context.random.next() * (high - low + 1))) + low;
}

void BigAdContainerHolder::initAD() {
    m_fields.isOnline = false;
    // The random number varies the address between fetches, so a cache keyed by address is
    // unlikely to answer. Filling feedRequest is also what stops onAddedToStage from fetching
    // again.
    m_fields.feedRequest = m_context.run.promotion.feedAddress() + "?" + std::to_string(randomNumber(1000, 9999));
    // Only the newest fetch is heard.
    m_context.http.cancel(m_feedFetch);
    m_feedFetch = m_context.http.fetchText(m_fields.feedRequest, [this](const TextOutcome& outcome) {
        m_feedFetch = 0;
        if (outcome.ok) Complete(outcome.body);
        else errorHandler();
    });
}

void BigAdContainerHolder::errorHandler() { m_fields.isOnline = false; }

void BigAdContainerHolder::Complete(const std::string& document) {
    // An answered fetch counts as online even when its document yields no feed; the lists and
    // pictures already held then stay as they are.
    m_fields.isOnline = true;
    std::optional<FeedMatches> feed = parsePromotionFeed(document, identity());
    if (!feed) return;
    // The lists take turns in the same fields, and LoadImages cancels the loads of the one before,
    // so with two lists the panel ends up holding the second.
    for (FeedList& list : feed->bigLists) {
        if (list.size() > MAX_PICTURES) list.resize(MAX_PICTURES);
        m_fields._images = std::move(list);
        m_fields._total = static_cast<int>(m_fields._images.size());
        LoadImages();
    }
    // A later entry overwrites the delay and the list of an earlier one. An entry without lists
    // still turns the small promotions on.
    for (FeedMiniAd& mini : feed->miniAds) {
        m_fields.mMiniAdsActive = true;
        m_fields._delayMiniAds = mini.delaySeconds;
        for (FeedList& list : mini.lists) {
            if (list.size() > MAX_PICTURES) list.resize(MAX_PICTURES);
            m_fields._imagesMiniAd = std::move(list);
            m_fields._totalMiniAd = static_cast<int>(m_fields._imagesMiniAd.size());
            LoadMiniAdsImages();
        }
    }
}

void BigAdContainerHolder::Loads::cancelAll(HttpClient& http) {
    // Ids of finished loads stay in `requests` until this point, so cancel is also called with
    // those.
    for (HttpClient::RequestId id : requests) http.cancel(id);
    requests.clear();
}

void BigAdContainerHolder::LoadImages() {
    m_fields._counter = 0;
    startLoads(m_fields._images, m_bigLoads, m_fields._loaders, true);
}

void BigAdContainerHolder::LoadMiniAdsImages() {
    m_fields._counterMiniAd = 0;
    startLoads(m_fields._imagesMiniAd, m_miniLoads, m_fields._loadersMiniAd, false);
}

// The old loads are cancelled before the slots are resized, and each new callback carries its own
// index, so pictures may arrive in any order. An empty list sends no request and therefore never
// reaches the completion step.
void BigAdContainerHolder::startLoads(const FeedList& list, Loads& loads, std::vector<PicturePtr>& slots, bool big) {
    loads.cancelAll(m_context.http);
    slots.assign(list.size(), nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) {
        int index = static_cast<int>(i);
        loads.requests.push_back(m_context.http.fetchPicture(list[i].url, [this, index, big](const PictureOutcome& o) {
            if (big) ImageLoaded(index, o);
            else ImageMiniAdLoaded(index, o);
        }));
    }
}

namespace {
/// A load that failed or whose picture cannot be decoded never completes.
bool completes(const PictureOutcome& outcome) {
    return outcome.ok && outcome.decoded.content != PictureContent::CannotDecode;
}
}  // namespace

void BigAdContainerHolder::ImageLoaded(int index, const PictureOutcome& outcome) {
    if (!completes(outcome) || index >= static_cast<int>(m_fields._loaders.size())) return;
    m_fields._loaders[index] = outcome.decoded.picture;
    // One failed picture keeps the whole set from completing: with three pictures and one failure
    // the counter stops at 2 and SetupImage is not called.
    if (++m_fields._counter == m_fields._total) SetupImage();
}

void BigAdContainerHolder::ImageMiniAdLoaded(int index, const PictureOutcome& outcome) {
    if (!completes(outcome) || index >= static_cast<int>(m_fields._loadersMiniAd.size())) return;
    m_fields._loadersMiniAd[index] = outcome.decoded.picture;
    if (++m_fields._counterMiniAd == m_fields._totalMiniAd) m_fields.mMiniAdsReady = true;
}

Clip::Ptr BigAdContainerHolder::pictureArea() const {
    Clip::Ptr container = m_clip.child("container");
    return container ? container->child("ad") : nullptr;
}

void BigAdContainerHolder::SetupImage() {
    // The call comes only after a picture has been counted, so _total is at least 1 and the range
    // is valid.
    m_fields._next = randomNumber(0, m_fields._total - 1);
    SetImage(m_fields._next);
    // Without this return a second set would connect the handlers again and shift the panel's
    // parts a second time.
    if (m_fields.isInit) return;
    m_fields.isInit = true;
    if (Clip::Ptr area = pictureArea()) {
        area->setButtonMode(true);
        m_connections.emplace_back(area->clicked.connect([this](ClickEvent&) { MouseClickHandler(); }));
    }
    initContainer();
}

void BigAdContainerHolder::SetImage(int index) {
    Clip::Ptr area = pictureArea();
    if (!area) return;
    if (m_onShow) m_onShow->removeFromParent();
    m_onShow.reset();
    const bool inList = index >= 0 && index < static_cast<int>(m_fields._images.size());
    PicturePtr picture = index >= 0 && index < static_cast<int>(m_fields._loaders.size()) ? m_fields._loaders[index] : nullptr;
    area->setOwnBounds({0, 0, AREA_WIDTH, AREA_HEIGHT});
    // A missing picture leaves the area empty, and the size test keeps the scales below from
    // dividing by zero.
    if (picture && picture->width > 0 && picture->height > 0) {
        m_onShow = Clip::createPicture(picture);
        // Each side is stretched on its own to fill the area, so proportions may change: a 900 by
        // 350 picture gets scales 0.5 and 1.
        m_onShow->setScaleX(AREA_WIDTH / picture->width);
        m_onShow->setScaleY(AREA_HEIGHT / picture->height);
        area->addChild(m_onShow);
    }
    // The link follows the index even when its picture is missing; an index outside the list
    // clears it, which makes a click do nothing.
    m_fields._text = inList ? m_fields._images[index].link : "";
}

void BigAdContainerHolder::ChangeImage() {
    if (m_onShow) m_onShow->removeFromParent();
    m_onShow.reset();
    // The list may have been replaced by a shorter one (or an empty one) since this index was set.
    if (m_fields._total <= 0) {
        m_fields._next = 0;
        m_fields._text.clear();
        return;
    }
    // The remainder wraps the index and also brings a stale one into range: after index 4 of a
    // longer list, a list of two gives 5 % 2 = 1.
    m_fields._next = (m_fields._next + 1) % m_fields._total;
    SetImage(m_fields._next);
}

void BigAdContainerHolder::initContainer() {
    const RunConfig& s = m_context.run;
    // The shift is relative to where each part stands, so it must be applied only once; isInit in
    // SetupImage sees to that.
    for (const char* name : {"bg", "openBtn", "closeBtn"})
        if (Clip::Ptr part = m_clip.child(name)) part->setX(part->x() - s.STAGEOFFSETTO0);
    // This is the closed position that Close slides back to, set before the clip becomes visible.
    m_clip.setX(-s.STAGEWIDTHScale);
    m_clip.setVisible(true);
    Clip::Ptr openBtn = m_clip.child("openBtn"), closeBtn = m_clip.child("closeBtn");
    if (openBtn) {
        openBtn->setVisible(true);
        openBtn->setButtonMode(true);
        m_connections.emplace_back(openBtn->clicked.connect([this](ClickEvent&) { Open(); }));
    }
    if (closeBtn) {
        closeBtn->gotoAndStop(1);
        closeBtn->setVisible(false);
        closeBtn->setButtonMode(true);
        m_connections.emplace_back(closeBtn->clicked.connect([this](ClickEvent&) { Close(); }));
    }
}

void BigAdContainerHolder::Open() {
    // Set before the slide starts, so isOpen answers true while the panel is still moving in;
    // Close likewise clears it before the panel has left.
    m_open = true;
    if (Clip::Ptr b = m_clip.child("openBtn")) b->setVisible(false);
    if (Clip::Ptr b = m_clip.child("closeBtn")) b->setVisible(true);
    m_context.tweens.to(m_clip.shared_from_this(), TweenProperty::X, 0, SLIDE_SECONDS, Ease::QuadInOut);
}

void BigAdContainerHolder::Close() {
    m_open = false;
    if (Clip::Ptr b = m_clip.child("openBtn")) b->setVisible(true);
    if (Clip::Ptr b = m_clip.child("closeBtn")) b->setVisible(false);
    m_context.tweens.to(m_clip.shared_from_this(), TweenProperty::X, -m_context.run.STAGEWIDTHScale,
                        SLIDE_SECONDS, Ease::QuadInOut);
    // The picture changes as the slide out begins, so the next opening shows the following one.
    ChangeImage();
}

void BigAdContainerHolder::MouseClickHandler() {
    if (!m_fields._text.empty()) m_context.openLink(m_fields._text);
}

void BigAdContainerHolder::writeState(JsonWriter& j) const {
    j.field("isOnline", m_fields.isOnline).field("isInit", m_fields.isInit).field("_total", m_fields._total).field("_counter", m_fields._counter);
    j.field("_next", m_fields._next).field("_text", m_fields._text).field("mMiniAdsActive", m_fields.mMiniAdsActive);
    j.field("mMiniAdsReady", m_fields.mMiniAdsReady).field("_totalMiniAd", m_fields._totalMiniAd);
    j.field("_counterMiniAd", m_fields._counterMiniAd).field("_delayMiniAds", m_fields._delayMiniAds);
    j.field("panelX", m_clip.x()).field("panelVisible", m_clip.visible());
    // Null marks a clip without an openBtn, as distinct from a hidden button.
    j.key("openBtnVisible");
    if (Clip::Ptr b = m_clip.child("openBtn")) j.value(b->visible());
    else j.null();
    j.field("panelPictureShown", m_onShow != nullptr).field("feedRequest", m_fields.feedRequest);
}

// Null also stands for a slot whose picture has not arrived or has failed, so a valid index alone
// does not promise a picture.
PicturePtr BigAdContainerHolder::smallPromotionPicture(int index) const {
    const auto& pictures = m_fields._loadersMiniAd;
    return index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[index] : nullptr;
}

// Links come from the feed itself and can be read before the pictures are in.
std::string BigAdContainerHolder::smallPromotionLink(int index) const {
    const FeedList& list = m_fields._imagesMiniAd;
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].link : "";
}

}  // namespace fw
