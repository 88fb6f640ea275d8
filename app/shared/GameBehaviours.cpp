/*
 * Ties catalogue class names to the C++ objects that give their clips behaviour, by registering
 * for each name a factory that builds the object around the clip it is handed. The three functions
 * are split by what must exist first: the splash factory takes only a clip, so it can be
 * registered before the game root is made, while the other two need contexts built from that root.
 * GameSession::start calls them in that order.
 */
#include "app/shared/GameBehaviours.h"

#include "controls/ScreenControl.h"
#include "controls/ScreenControl2.h"
#include "screens/BigAdContainerHolder.h"
#include "screens/SocialButton.h"
#include "screens/containerHolder.h"
#include "screens/diffbtns.h"
#include "screens/mobileSmallAd.h"
#include "screens/preloaderScreen.h"

namespace fw {

void registerSplashBehaviour(Catalog& catalog) {
    catalog.registerBehaviour("preloaderScreen", [](Clip& c) { return std::make_unique<preloaderScreen>(c); });
}

// Each lambda copies the context, so the caller may pass a temporary, as GameSession::start does.
void registerScreenBehaviours(Catalog& catalog, const ScreenContext& context) {
    catalog.registerBehaviour("ScreenControl",
                              [context](Clip& c) { return std::make_unique<ScreenControl>(c, context); });
    catalog.registerBehaviour("ScreenControl2",
                              [context](Clip& c) { return std::make_unique<ScreenControl2>(c, context); });
    catalog.registerBehaviour("containerHolder",
                              [context](Clip& c) { return std::make_unique<containerHolder>(c, context); });
    catalog.registerBehaviour("diffbtns", [context](Clip& c) { return std::make_unique<diffbtns>(c, context); });
}

void registerPromotionBehaviours(Catalog& catalog, const PromotionContext& context) {
    catalog.registerBehaviour("BigAdContainerHolder",
                              [context](Clip& c) { return std::make_unique<BigAdContainerHolder>(c, context); });
    catalog.registerBehaviour("mobileSmallAd",
                              [context](Clip& c) { return std::make_unique<mobileSmallAd>(c, context); });
    // The menus' social button clicks; the race HUD's stays silent.
    catalog.registerBehaviour("SocialButton",
                              [context](Clip& c) { return std::make_unique<SocialButton>(c, context, true); });
    // The second catalogue name builds the same SocialButton class; only the last argument
    // differs.
    catalog.registerBehaviour("RaceShareButton",
                              [context](Clip& c) { return std::make_unique<SocialButton>(c, context, false); });
}

}  // namespace fw
