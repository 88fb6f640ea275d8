#pragma once
#include <functional>

namespace fw {
class Catalog;
class Main;
/// Attaches the code of the self-wiring clips (touch overlays, level grid, difficulty switch)
/// to their classes. `game` gives the game root once it exists.
void registerGameBehaviours(Catalog& catalog, std::function<Main*()> game);
}  // namespace fw
