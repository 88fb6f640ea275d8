/*
 * Gives the catalog one factory per self-wiring clip class, each wrapping the clip it is handed in
 * its behaviour object; four of the five also receive the way to reach the game root.
 */
#include "code/GameBehaviours.h"

#include "code/Main.h"
#include "controls/ScreenControl.h"
#include "controls/ScreenControl2.h"
#include "screens/containerHolder.h"
#include "screens/diffbtns.h"
#include "screens/preloaderScreen.h"

namespace fw {

void registerGameBehaviours(Catalog& catalog, std::function<Main*()> game) {
    catalog.registerBehaviour("preloaderScreen", [](Clip& c) { return std::make_unique<preloaderScreen>(c); });
    // The lambda copies `game`, since the parameter is gone once registration returns.
    catalog.registerBehaviour("ScreenControl", [game](Clip& c) { return std::make_unique<ScreenControl>(c, game); });
    catalog.registerBehaviour("ScreenControl2", [game](Clip& c) { return std::make_unique<ScreenControl2>(c, game); });
    catalog.registerBehaviour("containerHolder", [game](Clip& c) { return std::make_unique<containerHolder>(c, game); });
    catalog.registerBehaviour("diffbtns", [game](Clip& c) { return std::make_unique<diffbtns>(c, game); });
}

}  // namespace fw
