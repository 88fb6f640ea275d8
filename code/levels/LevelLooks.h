#pragma once
// How each level looks beyond its own clip.

namespace fw::levels {

/// The background frame level `level` (1 to 20) shows: 1 frosty morning, 2 bright noon, 3 dusk,
/// 4 night. Any other number gives 1.
int skyFrame(int level);

}  // namespace fw::levels
