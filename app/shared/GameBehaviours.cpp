#include "app/shared/GameBehaviours.h"

#include "controls/ScreenControl.h"
#include "controls/ScreenControl2.h"
#include "screens/containerHolder.h"
#include "screens/diffbtns.h"
#include "screens/preloaderScreen.h"

namespace fw {

void registerSplashBehaviour(Catalog& catalog) {
    catalog.registerBehaviour("preloaderScreen", [](Clip& c) { return std::make_unique<preloaderScreen>(c); });
}

void registerScreenBehaviours(Catalog& catalog, const ScreenContext& context) {
    catalog.registerBehaviour("ScreenControl",
                              [context](Clip& c) { return std::make_unique<ScreenControl>(c, context); });
    catalog.registerBehaviour("ScreenControl2",
                              [context](Clip& c) { return std::make_unique<ScreenControl2>(c, context); });
    catalog.registerBehaviour("containerHolder",
                              [context](Clip& c) { return std::make_unique<containerHolder>(c, context); });
    catalog.registerBehaviour("diffbtns", [context](Clip& c) { return std::make_unique<diffbtns>(c, context); });
}

}  // namespace fw
