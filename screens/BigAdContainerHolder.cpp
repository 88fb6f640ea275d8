/*
 * Runs a chain of callbacks: the feed's text is parsed into lists, a list starts one request per
 * picture, and the arrival that completes the panel's list picks a random first picture, wires the
 * buttons and parks the panel. The small boxes' list goes through the same loading code but ends
 * by raising a ready flag. Closing the panel moves on to the next picture.
 */
#include "screens/BigAdContainerHolder.h"

#include <cmath>

namespace fw {

BigAdContainerHolder::BigAdContainerHolder(Clip& clip, const PromotionContext& context)
    : m_clip(clip), m_context(context) {}

BigAdContainerHolder::~BigAdContainerHolder() {
    // The request handlers capture a raw `this`, so the requests must be cancelled before the
    // object goes away.
    m_context.http.cancel(m_feedFetch);
    m_bigLoads.cancelAll(m_context.http);
    m_miniLoads.cancelAll(m_context.http);
}

void BigAdContainerHolder::onAddedToStage() {
    // Nothing of the panel shows (or takes a click) before its first set of pictures is in.
    if (!isInit) m_clip.setVisible(false);
    // The holder is made once and stays on the stage for the whole run: this is its first showing.
    if (!feedRequest.empty()) return;
    // Nothing here clears feedRequest once initAD has filled it, so being added to the stage again
    // starts no second fetch; a direct call to initAD still does.
    initAD();
}

FeedIdentity BigAdContainerHolder::identity() const {
    const MainShared& s = m_context.shared;
    return FeedIdentity{s.TYPE_DEVICE, s.TYPE_CATEGORY, s.TRACK_ID};
}

int BigAdContainerHolder::randomNumber(int low, int high) {
    // Needs a draw from 0 up to, but not including, 1 to stay in range: for 1000 to 9999, a draw
    // of 0.5 gives floor(4500) + 1000 = 5500.
    return static_cast<int>(std::floor(m_context.random.next() * (high - low + 1))) + low;
}

void BigAdContainerHolder::initAD() {
    isOnline = false;
    // The random number varies the address between fetches, so a cache keyed by the full address
    // is unlikely to answer with an old feed.
    feedRequest = m_context.shared.promotion.feedAddress() + "?" + std::to_string(randomNumber(1000, 9999));
    // Only the newest fetch is heard.
    m_context.http.cancel(m_feedFetch);
    m_feedFetch = m_context.http.fetchText(feedRequest, [this](const TextOutcome& outcome) {
        // This request is over, so its id is dropped before a later initAD or the destructor would
        // cancel it.
        m_feedFetch = 0;
        if (outcome.ok) Complete(outcome.body);
        else errorHandler();
    });
}

void BigAdContainerHolder::errorHandler() { isOnline = false; }

void BigAdContainerHolder::Complete(const std::string& document) {
    // A body that arrives counts as online even when it does not parse; the lists already held
    // then stay as they were.
    isOnline = true;
    std::optional<FeedMatches> feed = parsePromotionFeed(document, identity());
    if (!feed) return;
    // With several lists the last one wins: each pass replaces _images, and LoadImages cancels the
    // requests of the pass before.
    for (FeedList& list : feed->bigLists) {
        if (list.size() > MAX_PICTURES) list.resize(MAX_PICTURES);
        _images = std::move(list);
        _total = static_cast<int>(_images.size());
        LoadImages();
    }
    for (FeedMiniAd& mini : feed->miniAds) {
        mMiniAdsActive = true;
        _delayMiniAds = mini.delaySeconds;
        for (FeedList& list : mini.lists) {
            if (list.size() > MAX_PICTURES) list.resize(MAX_PICTURES);
            _imagesMiniAd = std::move(list);
            _totalMiniAd = static_cast<int>(_imagesMiniAd.size());
            LoadMiniAdsImages();
        }
    }
}

// Ids are not removed as pictures arrive, so the list can hold finished requests too, and cancel
// has to accept those.
void BigAdContainerHolder::Loads::cancelAll(HttpClient& http) {
    for (HttpClient::RequestId id : requests) http.cancel(id);
    requests.clear();
}

void BigAdContainerHolder::LoadImages() {
    _counter = 0;
    startLoads(_images, m_bigLoads, _loaders, true);
}

void BigAdContainerHolder::LoadMiniAdsImages() {
    _counterMiniAd = 0;
    startLoads(_imagesMiniAd, m_miniLoads, _loadersMiniAd, false);
}

// Old requests are cancelled before the slots are reset. Each handler carries its index, so
// pictures may arrive in any order and still line up with their list entries.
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
    if (!completes(outcome) || index >= static_cast<int>(_loaders.size())) return;
    _loaders[index] = outcome.decoded.picture;
    // With 5 pictures of which one fails, the count stops at 4 and SetupImage is not reached.
    if (++_counter == _total) SetupImage();
}

void BigAdContainerHolder::ImageMiniAdLoaded(int index, const PictureOutcome& outcome) {
    if (!completes(outcome) || index >= static_cast<int>(_loadersMiniAd.size())) return;
    _loadersMiniAd[index] = outcome.decoded.picture;
    if (++_counterMiniAd == _totalMiniAd) mMiniAdsReady = true;
}

Clip::Ptr BigAdContainerHolder::pictureArea() const {
    Clip::Ptr container = m_clip.child("container");
    return container ? container->child("ad") : nullptr;
}

void BigAdContainerHolder::SetupImage() {
    _next = randomNumber(0, _total - 1);
    SetImage(_next);
    // A later feed stops here: connecting the click again would open the link twice, and
    // initContainer would shift the parts a second time.
    if (isInit) return;
    isInit = true;
    if (Clip::Ptr area = pictureArea()) {
        area->setButtonMode(true);
        m_connections.emplace_back(area->clicked.connect([this](ClickEvent&) { MouseClickHandler(); }));
    }
    initContainer();
}

// An index outside the list leaves the area without a picture and with an empty link, so clicks on
// it do nothing.
void BigAdContainerHolder::SetImage(int index) {
    Clip::Ptr area = pictureArea();
    if (!area) return;
    if (m_onShow) m_onShow->removeFromParent();
    m_onShow.reset();
    const bool inList = index >= 0 && index < static_cast<int>(_images.size());
    PicturePtr picture = index >= 0 && index < static_cast<int>(_loaders.size()) ? _loaders[index] : nullptr;
    area->setOwnBounds({0, 0, AREA_WIDTH, AREA_HEIGHT});
    if (picture && picture->width > 0 && picture->height > 0) {
        m_onShow = Clip::createPicture(picture);
        // Each axis is scaled on its own to fill the area, so proportions are not kept: a 300 by
        // 350 picture gets 1.5 across and 1 down.
        m_onShow->setScaleX(AREA_WIDTH / picture->width);
        m_onShow->setScaleY(AREA_HEIGHT / picture->height);
        area->addChild(m_onShow);
    }
    _text = inList ? _images[index].link : "";
}

void BigAdContainerHolder::ChangeImage() {
    if (m_onShow) m_onShow->removeFromParent();
    m_onShow.reset();
    // The list may have been replaced by a shorter one (or an empty one) since this index was set.
    if (_total <= 0) {
        _next = 0;
        _text.clear();
        return;
    }
    // Wraps at the end, and also brings an index from a longer list back into range: with 3
    // pictures, 2 leads to 0 and 7 leads to 2.
    _next = (_next + 1) % _total;
    SetImage(_next);
}

void BigAdContainerHolder::initContainer() {
    const MainShared& s = m_context.shared;
    // The shift is relative to each part's current position, so it is right only when run once.
    for (const char* name : {"bg", "openBtn", "closeBtn"})
        if (Clip::Ptr part = m_clip.child(name)) part->setX(part->x() - s.STAGEOFFSETTO0);
    // Moved aside before being made visible, so the panel does not appear in its open position.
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
    // The flag changes as the slide starts, so isOpen does not wait for the tween.
    m_context.shared.bigAdContainerOn = true;
    if (Clip::Ptr b = m_clip.child("openBtn")) b->setVisible(false);
    if (Clip::Ptr b = m_clip.child("closeBtn")) b->setVisible(true);
    m_context.tweens.to(m_clip.shared_from_this(), TweenProperty::X, 0, SLIDE_SECONDS, Ease::QuadInOut);
}

void BigAdContainerHolder::Close() {
    m_context.shared.bigAdContainerOn = false;
    if (Clip::Ptr b = m_clip.child("openBtn")) b->setVisible(true);
    if (Clip::Ptr b = m_clip.child("closeBtn")) b->setVisible(false);
    m_context.tweens.to(m_clip.shared_from_this(), TweenProperty::X, -m_context.shared.STAGEWIDTHScale,
                        SLIDE_SECONDS, Ease::QuadInOut);
    // The picture is swapped at once rather than after the slide, so the next one is already in
    // place while the panel moves out.
    ChangeImage();
}

void BigAdContainerHolder::MouseClickHandler() {
    if (!_text.empty()) m_context.openLink(_text);
}

void BigAdContainerHolder::writeState(JsonWriter& j) const {
    j.field("isOnline", isOnline).field("isInit", isInit).field("_total", _total).field("_counter", _counter);
    j.field("_next", _next).field("_text", _text).field("mMiniAdsActive", mMiniAdsActive);
    j.field("mMiniAdsReady", mMiniAdsReady).field("_totalMiniAd", _totalMiniAd);
    j.field("_counterMiniAd", _counterMiniAd).field("_delayMiniAds", _delayMiniAds);
    j.field("panelX", m_clip.x()).field("panelVisible", m_clip.visible());
    j.key("openBtnVisible");
    // A null tells a missing button apart from a hidden one.
    if (Clip::Ptr b = m_clip.child("openBtn")) j.value(b->visible());
    else j.null();
    j.field("panelPictureShown", m_onShow != nullptr).field("feedRequest", feedRequest);
}

BigAdContainerHolder* promotionPanelOf(const MainShared& shared) {
    if (!shared.bigAdContainer) return nullptr;
    Clip::Ptr container = shared.bigAdContainer->child("container");
    return container ? container->behaviourAs<BigAdContainerHolder>() : nullptr;
}

}  // namespace fw
