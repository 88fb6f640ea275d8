#pragma once
// The slide-in promotion panel above every screen: it fetches the promotion feed, loads the
// pictures of its two lists (its own and the small boxes'), parks off the left edge once its
// pictures are in, and slides in and out on its buttons. Its online flag gates the later levels,
// and the race stands still while it is open. The game and the small boxes reach it only as a
// `PromotionPanel`, through the run's `PromotionPanelLink`, which it enters when it is made.

#include <string>
#include <vector>

#include "code/GameContexts.h"
#include "platform/display/Clip.h"
#include "screens/PromotionFeed.h"

namespace fw {

class BigAdContainerHolder : public ClipBehaviour, public PromotionPanel, public PromotionState {
public:
    static constexpr double AREA_WIDTH = 450;
    static constexpr double AREA_HEIGHT = 350;
    static constexpr double SLIDE_SECONDS = 0.3;
    /// The most pictures a list takes from a feed (the rest are left out): each is a request and
    /// a decoded picture held for the whole run.
    static constexpr std::size_t MAX_PICTURES = 32;

    BigAdContainerHolder(Clip& clip, const PromotionContext& context);
    ~BigAdContainerHolder() override;

    void onAddedToStage() override;

    // PromotionPanel
    bool online() const override { return m_fields.isOnline; }
    void initAD() override;
    bool isOpen() const override { return m_open; }
    void closeIfOpen() override {
        if (m_fields.isInit && isOpen()) Close();
    }
    bool smallPromotionsActive() const override { return m_fields.mMiniAdsActive; }
    bool smallPromotionsReady() const override { return m_fields.mMiniAdsReady; }
    int smallPromotionCount() const override { return m_fields._totalMiniAd; }
    int smallPromotionDelaySeconds() const override { return m_fields._delayMiniAds; }
    PicturePtr smallPromotionPicture(int index) const override;
    std::string smallPromotionLink(int index) const override;
    /// A whole number from `low` to `high`, both included.
    int randomNumber(int low = 1, int high = 21) override;
    // PromotionState
    void writeState(JsonWriter& json) const override;

    void Complete(const std::string& document);
    void errorHandler();
    void SetupImage();
    void SetImage(int index);
    void ChangeImage();
    void initContainer();
    void Open();
    void Close();
    void MouseClickHandler();

    /// The panel's own fields, as the dump names them.
    struct Fields {
        bool isOnline = false;
        bool isInit = false;
        FeedList _images;
        int _total = 0;
        std::vector<PicturePtr> _loaders;
        int _counter = 0;
        int _next = 0;
        std::string _text;
        bool mMiniAdsActive = false;
        int _delayMiniAds = 0;
        FeedList _imagesMiniAd;
        int _totalMiniAd = 0;
        std::vector<PicturePtr> _loadersMiniAd;
        int _counterMiniAd = 0;
        bool mMiniAdsReady = false;
        /// The address of the last fetch of the feed.
        std::string feedRequest;
    };
    /// Read only: only the panel changes its fields.
    const Fields& fields() const { return m_fields; }

    /// The panel's own identity in the feed.
    FeedIdentity identity() const;

private:
    /// One list's loads under way; replacing the list cancels them, so a replaced list's
    /// pictures never land in the new list's slots.
    struct Loads {
        std::vector<HttpClient::RequestId> requests;
        void cancelAll(HttpClient& http);
    };
    void LoadImages();
    void LoadMiniAdsImages();
    void startLoads(const FeedList& list, Loads& loads, std::vector<PicturePtr>& slots, bool big);
    void ImageLoaded(int index, const PictureOutcome& outcome);
    void ImageMiniAdLoaded(int index, const PictureOutcome& outcome);
    Clip::Ptr pictureArea() const;

    Fields m_fields;
    /// Open, or sliding in.
    bool m_open = false;
    Clip& m_clip;
    PromotionContext m_context;
    HttpClient::RequestId m_feedFetch = 0;
    Loads m_bigLoads, m_miniLoads;
    Clip::Ptr m_onShow;
    std::vector<ScopedConnection> m_connections;
};

}  // namespace fw
