#pragma once
// The night creature's sprite sheet: 4 columns × 4 rows of 424 × 600 frames
// (a 1696 × 2400 picture), one row per facing in the order "frente",
// "espalda", "derecha", "izquierda" (left and right sit in the opposite
// rows from the orc sheets).

#include <optional>
#include <string>

#include "engine/constants.hpp"
#include "engine/creature.hpp"

namespace tv {

// Cuts the sheet at `path` into a table facing word → four frames, each
// squeezed (not cropped) to target_size × target_size. Parts of a frame that
// lie outside a smaller sheet stay transparent. Nothing when the file cannot
// be read or decoded.
std::optional<FrameTable> load_bichito_frames(const std::string& path,
                                              int target_size = BICHITO_SIZE);

}  // namespace tv
