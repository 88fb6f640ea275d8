#pragma once
// The composition root's wiring of the self-wiring clips: the code of the splash, the touch
// overlays, the level grid, the difficulty switch and the promotions attached to their catalogue
// classes.

#include "code/GameContexts.h"
#include "platform/display/Catalog.h"

namespace fw {

/// The splash needs nothing of the game; it shows before the game root is made.
void registerSplashBehaviour(Catalog& catalog);
/// The screens and overlays, each given `context` (which must outlive the catalogue's clips).
void registerScreenBehaviours(Catalog& catalog, const ScreenContext& context);
/// The promotion panel, the small promotion boxes and the social-page buttons.
void registerPromotionBehaviours(Catalog& catalog, const PromotionContext& context);

}  // namespace fw
