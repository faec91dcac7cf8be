#pragma once
// Layers of the game view kept between frames: the terrain and the factors
// of the night overlay. Each gives exactly the pixels of drawing it afresh.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/world.hpp"
#include "gfx/surface.hpp"

namespace tv {

// The terrain of the view kept between frames. draw() gives the target
// exactly what filling it with `background` and draw_map would, repainting
// only what changed: the strips a camera step brings into view, everything
// after a new view size, new pictures or a new background. A picture is told
// by its pixel buffer and opacity: one changed in place is not noticed.
class MapLayer {
 public:
  void draw(gfx::Surface& target, int cam_x, int cam_y, const TileSprites& tspr,
            gfx::Color background);

 private:
  // What each picture was when painted: its pixels and opacity.
  struct PictureId {
    const std::uint32_t* pixels = nullptr;
    int alpha = -1;
    friend bool operator==(const PictureId&, const PictureId&) = default;
  };
  using Pictures = std::array<PictureId, 24>;
  gfx::Surface layer_;
  gfx::Rect shown_{};  // the world rectangle the layer holds
  bool valid_ = false;
  Pictures pictures_{};
  gfx::Color background_;
};

// draw_darkness keeps the overlay's per-pixel factors from one call to the
// next and works them out again only when the darkness level, the facing,
// the light's place on the target or the target's clip changed. This one
// works them out afresh on every call (the same pixels): the reference.
void draw_darkness_afresh(gfx::Surface& surface, double visual_x, double visual_y,
                          std::string_view direction, int cam_x, int cam_y);

}  // namespace tv
