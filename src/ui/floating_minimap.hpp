#pragma once
// The floating minimap (M): a circle 110 pixels across over the game view
// showing the explored world around the player, nearby creatures as red
// dots, a day/night ring with the needle of the real clock, compass letters
// and two zoom buttons. It can be dragged anywhere; a press and release
// without moving asks the game to walk to the tile under the point.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/creature.hpp"
#include "engine/events.hpp"
#include "engine/player.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

// What the minimap made of an event.
enum class MinimapResult { Unused, Used, ClickMap };

class FloatingMinimap {
 public:
  static constexpr std::array<double, 5> ZOOM_LEVELS = {0.6, 0.8, 1.0, 1.3, 1.6};
  static constexpr int RADIUS = 55;
  static constexpr int SIZE = 2 * RADIUS;  // 110

  // Builds the circular mask at once.
  explicit FloatingMinimap(gfx::Font& font);

  MinimapResult handle_event(const InputEvent& e, gfx::Point p);
  // The map tile under a canvas point (clamped to the map).
  Tile get_map_pos(gfx::Point p, const Player& player) const;
  void draw(gfx::Surface& canvas, const Player& player, std::span<Creature* const> creatures);

  double zoom() const { return ZOOM_LEVELS[static_cast<std::size_t>(zoom_idx)]; }
  gfx::Point center() const { return {x + RADIUS, y + RADIUS}; }
  gfx::Point minus_center() const { return {x + RADIUS - 20, y + 114 + 8}; }
  gfx::Point plus_center() const { return {x + RADIUS + 20, y + 114 + 8}; }

  gfx::Font* font;
  int x = 60, y = 60;
  int zoom_idx = 2;
  int radius = RADIUS;
  bool dragging = false;
  gfx::Point _drag_off;
  bool _drag_moved = false;
  gfx::Surface _mm_base;  // one pixel per tile, built at the first draw
  gfx::Surface _mask;
  bool visible = true;

 private:
  // The explored cells around the player (v × v from tile (ox, oy)).
  void draw_cells(const Player& player, int v, int ox, int oy);

  static constexpr int DECOR = 200;  // the ring, sun, moon and letters, centred
  gfx::Surface view_;                // v × v cells of the scaled picture
  gfx::Surface cells_;               // v × v explored cells, without dots
  Tile cells_at_{-1, -1};            // the player's tile cells_ was drawn for
  std::uint64_t cells_fog_ = 0;      // the fog version it was drawn for
  std::vector<Tile> dots_;           // this frame's creature dots, in cells
  std::vector<Tile> last_dots_;      // the dots view_ was last built with
  gfx::Surface next_;                // v × v cells of this frame
  gfx::Surface scaled_;              // the view stretched to 110 × 110 and masked
  gfx::Surface decor_;
};

}  // namespace tv
