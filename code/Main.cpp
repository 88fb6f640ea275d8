#include "code/Main.h"

#include "code/Bike.h"
#include "code/CrashEffects.h"
#include "code/LevelHash.h"
#include "code/LevelStore.h"
#include "code/Obiect.h"
#include "code/Viewport.h"
#include "code/custom_contact_listener.h"

namespace fw {

RaceObjects::RaceObjects() = default;
RaceObjects::RaceObjects(RaceObjects&&) noexcept = default;
RaceObjects& RaceObjects::operator=(RaceObjects&&) noexcept = default;
RaceObjects::~RaceObjects() = default;

Main::Main(Platform& platform, MainShared& shared, RideShadows shadows)
    : m_platform(platform),
      m_shared(shared),
      m_ads(platform.ads, shared.run),
      m_raceContext{platform.catalog,
                    platform.sound,
                    shared.soundOn,
                    shared.race.dinamicObjects,
                    m_race.tags,
                    [this] { return raceFrozen(); },
                    [this](bool flag) { showTextTrick(flag); },
                    [this](CrashPart part, physics::Vec2 at) {
                        if (m_race.crashEffects) m_race.crashEffects->show(part, at);
                    }} {
    // The progress store is opened before the constructor's own work.
    saveData = m_platform.openStore(m_shared.run.gameName + "Progress");
    m_settingsRecord = std::make_unique<SettingsRecord>(m_platform.openStore(SettingsRecord::NAME));
    // The level count is the run's setting, fixed before the records open.
    m_levelHashes = fw::levelHashes(m_platform.catalog, LevelStore::LEVEL_COUNT);
    m_bestRides = std::make_unique<BestRides>(m_platform.openStore(BestTimes::NAME), LevelStore::LEVEL_COUNT,
                                              m_platform.openBlob, m_shared.run.gameName, *m_settingsRecord,
                                              m_platform.catalog, m_levelHashes, std::move(shadows));
    // The records server answers under the one server setting of the game, the feed's.
    m_records = std::make_unique<OnlineRecords>(m_platform.http, m_shared.run.promotion.feedServer + "/api/v1",
                                                m_platform.openBlob);
    // Its waits (a retry after no answer, a 429's Retry-After) run on the game's clock.
    m_records->useClock(&m_platform.clock);
    // Every new best's ride is queued for the records server as it is taken.
    m_bestRides->onNewBestRide = [this](int level, const std::string& bytes) {
        m_records->bestKept(level, bytes);
        m_nameAsked = false;
    };

    m_root = Clip::create("root");
    m_platform.stage.root().addChild(m_root);

    // Show-all scaling of the 700 x 525 stage is the display's fixed mode on every backend.
    resize();
    m_platform.host.keepAwake(true);
    m_rootTick = m_platform.stage.enterFrame.connect([this] { onRootTick(); });
    m_recordsTick = m_platform.stage.enterFrame.connect([this] { updateRecords(); });
    enterRootFrame(1);
}

Main::~Main() {
    if (audio.musicCh) audio.musicCh->onComplete({});
    if (_world) _world->setContactListener(nullptr);
    resetLevel();
    closeNameEntry();
    m_buttons.clear();
    m_root->removeFromParent();
    if (m_promotionHolder) m_promotionHolder->removeFromParent();
}

void Main::enterRootFrame(int frame) {
    m_rootFrame = frame;
    // The splash is an element of frame 1 only: it goes when the timeline moves past it.
    if (frame != 1 && m_splash.clip) {
        m_splash.clip->removeFromParent();
        m_splash.clip.reset();
    }
    if (frame == 1) startPreloader();
    if (frame == 3) showTitle(true);
}

// The root's own three-frame timeline: it only moves while the splash lets it play on.
void Main::onRootTick() {
    if (!m_rootPlaying) return;
    if (m_rootFrame < 3) enterRootFrame(m_rootFrame + 1);
}

void Main::subscribeButtons(const Clip::Ptr& screen, std::initializer_list<const char*> names) {
    m_buttons.subscribe(screen, names, [this](ClickEvent& e) { buttonClick(e); });
}

}  // namespace fw
