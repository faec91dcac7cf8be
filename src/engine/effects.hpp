#pragma once
// Short-lived pictures of play: rising damage and healing numbers, the ring
// of a blow, the sparks of a heal, blood on the ground and the timed
// inspection box.
//
// Every object counts its remaining frames in `timer`; update() lowers it by
// one, and the game loop drops an object once its timer is 0 or below
// (drop_expired). World positions are map pixels (tile × 32); draw() turns
// them into view positions by taking their whole part and subtracting the
// camera. The tooltip alone lives on the logical canvas.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/constants.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

// Removes every object whose timer ran out (0 or below), keeping the order.
template <typename T>
void drop_expired(std::vector<T>& objects) {
  std::erase_if(objects, [](const T& o) { return o.timer <= 0; });
}

// A text (damage, healing, experience, gold) that rises half a pixel per
// frame and fades over its last frames.
class FloatingText {
 public:
  static constexpr int DUR = 50;

  // `font` must outlive the text (the game's fonts live for the whole run).
  FloatingText(std::string text, double wx, double wy, gfx::Color color, gfx::Font& font);

  void update();
  // Centred horizontally on wx, top at wy.
  void draw(gfx::Surface& dst, int cam_x, int cam_y) const;
  // Opacity of the picture at the current timer: min(255, 6 × timer).
  int opacity() const;

  std::string text;
  double wx, wy;
  gfx::Color color;
  gfx::Font* font;
  int timer = DUR;
};

// The growing, fading ring of a blow.
class AttackEffect {
 public:
  AttackEffect(double wx, double wy) : wx(wx), wy(wy) {}

  void update() { --timer; }
  void draw(gfx::Surface& dst, int cam_x, int cam_y) const;
  int radius() const;
  int opacity() const;

  double wx, wy;
  int timer = ATTACK_DUR;
};

// Green sparks rising from the healed spot.
class HealEffect {
 public:
  static constexpr int DUR = 40;
  static constexpr gfx::Color COLOR{80, 255, 120};

  struct Particle {
    int offset;    // horizontal offset in pixels, −14 … 14
    double speed;  // pixels risen per frame, 0.6 … 1.6
    int radius;    // 3 … 6
  };

  // Draws the ten particles from the game's random source.
  HealEffect(double wx, double wy);

  void update() { --timer; }
  void draw(gfx::Surface& dst, int cam_x, int cam_y) const;
  int opacity() const;

  double wx, wy;
  int timer = DUR;
  std::array<Particle, 10> particles{};
};

// Blood on a tile: a small splatter for a blow, a big one for a kill.
class BloodSplatter {
 public:
  static constexpr int BIG_DUR = 600;
  static constexpr int SMALL_DUR = 300;
  static constexpr gfx::Color COLOR{180, 20, 20};

  struct Spot {
    int dx, dy;  // offset from the tile's centre
    int radius;
  };

  // Draws the spots from the game's random source.
  BloodSplatter(int col, int row, bool big = false);

  void update() { --timer; }
  void draw(gfx::Surface& dst, int cam_x, int cam_y) const;
  // min(200, 200 × timer / 300): a big splatter keeps full strength for its
  // first half, a small one fades from the start.
  int opacity() const;

  int col, row;
  int timer;
  std::vector<Spot> spots;
};

// The inspection box: lines of yellow text above a canvas point, kept inside
// the canvas.
class Tooltip {
 public:
  static constexpr int DUR = 180;

  // `text` is split at line breaks. `font` must outlive the tooltip.
  Tooltip(std::string_view text, int x, int y, gfx::Font& font, int timer = DUR);

  void update() { --timer; }
  // Onto the logical canvas.
  void draw(gfx::Surface& canvas) const;
  // The box as it is drawn: left, top, width and height on the canvas.
  gfx::Rect box() const;

  std::vector<std::string> lines;
  int x, y;
  gfx::Font* font;
  int timer;
};

}  // namespace tv
