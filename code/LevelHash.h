#pragma once
// What a level's race is built from, as one SHA-256: its ground records and the markers of its
// clip that the race reads (the start and restart positions, the checkpoints, the props). A ride
// carries the hash of the level it was ridden on, so a ride of a changed level is never taken
// for a ride of this one.

#include <vector>

#include "code/RideFile.h"
#include "platform/display/Catalog.h"

namespace fw {

/// The hash of level `level` as this game builds it (the level's clip class "Level<n>").
LevelHash levelHash(const Catalog& catalog, int level);
/// The hashes of levels 1 to `levels`, index 0 level 1.
std::vector<LevelHash> levelHashes(const Catalog& catalog, int levels);

}  // namespace fw
