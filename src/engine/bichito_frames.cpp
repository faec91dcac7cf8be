/*
 * Slices the night creature's sheet into scaled walk frames, four per facing, keyed by facing
 * word.
 */
#include "engine/bichito_frames.hpp"

#include <vector>

#include "gfx/blit.hpp"
#include "gfx/image.hpp"

namespace tv {

std::optional<FrameTable> load_bichito_frames(const std::string& path, int target_size) {
  const gfx::Surface sheet = gfx::load_image(path);
  if (!sheet.valid()) return std::nullopt;
  constexpr int kFramesPerRow = 4;
  FrameTable table;
  for (std::string_view facing : FACINGS) {
    // Rows follow this sheet's own order, so "derecha" reads row 2 and "izquierda" row 3.
    const int row = BICHITO_DIR_ROW(facing);
    std::vector<gfx::Surface> frames;
    for (int i = 0; i < kFramesPerRow; ++i) {
      gfx::Surface frame(BICHITO_FRAME_W, BICHITO_FRAME_H);
      gfx::blit_replace(
          frame, sheet, gfx::Point{0, 0},
          gfx::Rect{i * BICHITO_FRAME_W, row * BICHITO_FRAME_H, BICHITO_FRAME_W, BICHITO_FRAME_H});
      // Scaling both sides to target_size turns each 424 × 600 cut into a square.
      frames.push_back(gfx::scale(frame, target_size, target_size));
    }
    table.emplace(std::string(facing), std::move(frames));
  }
  return table;
}

}  // namespace tv
