/*
 * Declares the twenty level arrays as read-only spans, so users need no array sizes.
 */
#pragma once
// The level arrays, one file each (levelN.cpp).
#include <cstddef>
#include <span>

#include "code/levels/LevelRecord.h"

namespace fw::levels {
// FW_DECLARE_LEVEL(7) declares level7. The extern matters: a const at namespace scope would
// otherwise be private to each source file.
#define FW_DECLARE_LEVEL(n) extern const std::span<const LevelRecord> level##n;
FW_DECLARE_LEVEL(1) FW_DECLARE_LEVEL(2) FW_DECLARE_LEVEL(3) FW_DECLARE_LEVEL(4) FW_DECLARE_LEVEL(5)
FW_DECLARE_LEVEL(6) FW_DECLARE_LEVEL(7) FW_DECLARE_LEVEL(8) FW_DECLARE_LEVEL(9) FW_DECLARE_LEVEL(10)
FW_DECLARE_LEVEL(11) FW_DECLARE_LEVEL(12) FW_DECLARE_LEVEL(13) FW_DECLARE_LEVEL(14) FW_DECLARE_LEVEL(15)
FW_DECLARE_LEVEL(16) FW_DECLARE_LEVEL(17) FW_DECLARE_LEVEL(18) FW_DECLARE_LEVEL(19) FW_DECLARE_LEVEL(20)
#undef FW_DECLARE_LEVEL
}  // namespace fw::levels
