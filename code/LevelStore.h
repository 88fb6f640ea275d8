#pragma once
// The twenty levels' ground, compiled into the program. A level's array is found by its name,
// "level" followed by the number.

#include <span>
#include <string_view>

#include "code/levels/LevelRecord.h"

namespace fw {

class LevelStore {
public:
    static constexpr int LEVEL_COUNT = 20;
    /// The records of the array called `arrayName` ("level1" .. "level20"); empty for any other name.
    static std::span<const LevelRecord> byName(std::string_view arrayName);
    /// The records of level n (1 to 20); empty outside that range.
    static std::span<const LevelRecord> level(int n);
};

}  // namespace fw
