#pragma once
#include <vector>

#include "platform/display/Catalog.h"

namespace fw {

/// Every class, child and frame count the game relies on, checked at start-up so that a missing
/// piece of art stops the game with one clear message instead of failing mid-race.
std::vector<Catalog::Requirement> gameAssetRequirements();
std::vector<std::string> gameSoundRequirements();
/// Every class a level's markers make a prop or checkpoint from must exist, so that a misspelt
/// marker stops the game at start-up rather than at that level's start.
void requireLevelProps(const Catalog& catalog);

}  // namespace fw
