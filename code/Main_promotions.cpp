#include <iostream>

#include "code/Main.h"

namespace fw {

void Main::openLink(const std::string& address) {
    // Web pages and the two stores may leave the game; anything else (javascript:, file:,
    // intent:, a bare word, an address with a space in it) is refused.
    if (!isWebAddress(address) && !isStoreAddress(address)) {
        links.refused.push_back(address);
        std::cerr << "frostwheel: refused to open '" << printableLink(address) << "': not a web or store address\n";
        return;
    }
    if (!m_platform.host.openUrl(address.c_str())) {
        links.refused.push_back(address);
        std::cerr << "frostwheel: the device could not open '" << printableLink(address) << "'\n";
        return;
    }
    links.opened.push_back(address);
}

const std::string& Main::storeLink() const {
    const RunConfig& run = m_shared.run;
    return run.TYPE_DEVICE == RunConfig::ANDROID_DEVICE ? run.promotion.androidStoreLink
                                                        : run.promotion.iosStoreLink;
}

ScreenContext Main::screenContext() {
    MainShared& s = m_shared;
    return ScreenContext{s.run,       s.controls,       s.raceFlags,       s.currentLevel, s.difficultyMod,
                         s.showInstr, m_platform.stage, m_platform.tweens, *this};
}

PromotionContext Main::promotionContext() {
    return PromotionContext{m_shared.run,
                            m_platform.stage,
                            m_platform.tweens,
                            m_platform.http,
                            m_platform.random,
                            m_platform.clock,
                            m_promotionPanel,
                            [this](const std::string& address) { openLink(address); },
                            [this] { playButtonSound(); }};
}

std::optional<bool> Main::promotionOnline() const {
    if (PromotionPanel* panel = promotionPanel()) return panel->online();
    return std::nullopt;
}

void Main::onNetworkChange() {
    if (PromotionPanel* panel = promotionPanel()) panel->initAD();
}

bool Main::raceFrozen() const {
    const PromotionPanel* panel = promotionPanel();
    return lifecycle.pauseGame || lifecycle.exitScreenPop || (panel && panel->isOpen());
}

bool Main::resultsOwed() const {
    // A replay owes no results: it ends back where it came from.
    return raceRunning() && !m_replay && raceState.canShowResults && (m_shared.raceFlags.gameOver || m_shared.raceFlags.levelPass);
}

void Main::onInterstitialClosed() {
    // Results only for a race that is decided and still owes them, as its countdown would give
    // them; a race in progress and the menus are left alone.
    if (!resultsOwed()) return;
    outcome.result = m_shared.raceFlags.gameOver ? "lost" : "win";
    if (outcome.result == "lost") outcome.mesaj = "Try Again";
    // The results come now, as the design has it; the race's ride runs on to where the
    // countdown would have handed it off, so its time and result are what riding it again gives
    // (and no ride is worth less for an ad closed in its countdown).
    m_bestRides->finishRide(rideOutTheCountdown());
    raceState.canShowResults = false;
    showResults();
    stopEngineSounds();
}

}  // namespace fw
