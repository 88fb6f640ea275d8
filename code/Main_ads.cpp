#include "code/Main.h"

namespace fw {

// The desktop build has no advertising service and no promotion feed yet: these are the places
// where they attach. The race start treats the feed as online until the promotion holder says
// otherwise.
void Main::addAds() {}
void Main::showInterstitial() {}
void Main::adStepForWin() {}
void Main::adStepForLoss() {}
void Main::adStepForPopup() {}
void Main::adStepForPopupClosed() {}
void Main::onNetworkChange() {}
std::optional<bool> Main::promotionOnline() const { return m_promotionOnline; }

}  // namespace fw
