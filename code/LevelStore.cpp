/*
 * Finds a level's ground records by comparing names down a fixed table; a level number is first
 * turned into such a name, so both lookups share one path and one empty result.
 */
#include "code/LevelStore.h"

#include <array>
#include <string>

#include "code/levels/Levels.h"

namespace fw {

namespace {
struct NamedLevel {
    const char* name;
    const std::span<const LevelRecord>* records;
};
// Needs exactly LEVEL_COUNT entries: a shorter list would leave null names at the end for byName
// to compare with.
const std::array<NamedLevel, LevelStore::LEVEL_COUNT> kLevels{{
    {"level1", &levels::level1},   {"level2", &levels::level2},   {"level3", &levels::level3},
    {"level4", &levels::level4},   {"level5", &levels::level5},   {"level6", &levels::level6},
    {"level7", &levels::level7},   {"level8", &levels::level8},   {"level9", &levels::level9},
    {"level10", &levels::level10}, {"level11", &levels::level11}, {"level12", &levels::level12},
    {"level13", &levels::level13}, {"level14", &levels::level14}, {"level15", &levels::level15},
    {"level16", &levels::level16}, {"level17", &levels::level17}, {"level18", &levels::level18},
    {"level19", &levels::level19}, {"level20", &levels::level20},
}};
}  // namespace

std::span<const LevelRecord> LevelStore::byName(std::string_view arrayName) {
    for (const auto& l : kLevels)
        if (arrayName == l.name) return *l.records;
    return {};
}

std::span<const LevelRecord> LevelStore::level(int n) {
    // Level 0 or 21 makes a name the table lacks, so the span comes back empty.
    return byName("level" + std::to_string(n));
}

}  // namespace fw
