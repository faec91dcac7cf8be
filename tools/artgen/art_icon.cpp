// The program's icon: the hero standing on grass in the warm light of a
// flame, on a rounded night-blue tile.

#include <algorithm>
#include <cstdint>

#include "artgen/art.hpp"

namespace artgen {

namespace {

constexpr int kBig = 256;

// Inside a square of side `size` with corners rounded by `radius`, inset by
// `inset` on every side.
bool in_rounded_square(int x, int y, int size, int inset, int radius) {
  const int lo = inset, hi = size - 1 - inset;
  if (x < lo || x > hi || y < lo || y > hi) return false;
  const int cx = x < lo + radius ? lo + radius : (x > hi - radius ? hi - radius : x);
  const int cy = y < lo + radius ? lo + radius : (y > hi - radius ? hi - radius : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

Surface icon_design() {
  Surface s(kBig, kBig);
  const Surface grass = grass_tile(3);
  const Surface hero = player_sprite("frente");
  constexpr int kInset = 8, kRadius = 44, kHorizon = 172;
  for (int y = 0; y < kBig; ++y)
    for (int x = 0; x < kBig; ++x) {
      if (!in_rounded_square(x, y, kBig, kInset, kRadius)) continue;
      Color c = y < kHorizon ? mix(Color(14, 20, 52), Color(44, 58, 104), y * 256 / kHorizon)
                             : grass.get_at(x % 32, y % 32);
      // The flame's warm light, strongest around the hero.
      const int dx = x - 128, dy = y - 118;
      const int d2 = dx * dx + dy * dy;
      constexpr int kLight = 118 * 118;
      if (d2 < kLight) c = mix(c, Color(255, 186, 92), (kLight - d2) * 150 / kLight);
      put(s, x, y, c);
    }
  // The hero, three times larger, feet on the grass.
  constexpr int kScale = 3;
  const int left = 128 - hero.width() * kScale / 2, top = 206 - hero.height() * kScale;
  for (int y = 0; y < hero.height() * kScale; ++y)
    for (int x = 0; x < hero.width() * kScale; ++x) {
      const Color c = hero.get_at(x / kScale, y / kScale);
      if (c.a) blend(s, left + x, top + y, c);
    }
  // The flame floating beside the hero: a red outer drop, an orange and a
  // pale core.
  const auto flame = [&s](int cx, int base, int w, int h, Color c) {
    fill_ellipse(s, cx, base - w, w, w, c);
    fill_poly(s, {{cx - w, base - w}, {cx, base - h}, {cx + w, base - w}}, c);
  };
  flame(196, 112, 22, 78, Color(214, 64, 28));
  flame(196, 110, 15, 58, Color(246, 150, 40));
  flame(196, 106, 8, 36, Color(255, 236, 150));
  // A dark rim around the tile.
  for (int y = 0; y < kBig; ++y)
    for (int x = 0; x < kBig; ++x)
      if (in_rounded_square(x, y, kBig, kInset, kRadius) &&
          !in_rounded_square(x, y, kBig, kInset + 4, kRadius - 4))
        put(s, x, y, Color(22, 16, 12));
  return s;
}

// Area-weighted reduction (premultiplied alpha), integer arithmetic only.
Surface reduce(const Surface& src, int size) {
  const int n = src.width();
  Surface out(size, size);
  for (int oy = 0; oy < size; ++oy)
    for (int ox = 0; ox < size; ++ox) {
      // Output pixel (ox, oy) covers [ox * n, (ox + 1) * n) in units of
      // 1 / size source pixel.
      std::int64_t r = 0, g = 0, b = 0, a = 0, total = 0;
      for (int sy = oy * n / size; sy < n && sy * size < (oy + 1) * n; ++sy) {
        const int wy = std::min((sy + 1) * size, (oy + 1) * n) - std::max(sy * size, oy * n);
        for (int sx = ox * n / size; sx < n && sx * size < (ox + 1) * n; ++sx) {
          const int wx = std::min((sx + 1) * size, (ox + 1) * n) - std::max(sx * size, ox * n);
          const Color c = src.get_at(sx, sy);
          const std::int64_t w = static_cast<std::int64_t>(wx) * wy;
          r += w * c.r * c.a;
          g += w * c.g * c.a;
          b += w * c.b * c.a;
          a += w * c.a;
          total += w;
        }
      }
      if (a == 0) continue;
      out.set_at(
          ox, oy,
          Color(static_cast<int>((r + a / 2) / a), static_cast<int>((g + a / 2) / a),
                static_cast<int>((b + a / 2) / a), static_cast<int>((a + total / 2) / total)));
    }
  return out;
}

}  // namespace

Surface app_icon(int size) {
  Surface big = icon_design();
  if (size == kBig) return big;
  return reduce(big, size);
}

std::vector<ArtFile> icon_files(const std::string& name) {
  std::vector<ArtFile> f;
  for (int size : {48, 256})
    f.push_back(
        {"hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + name + ".png",
         Format::PngAlpha, [size] { return app_icon(size); }});
  return f;
}

}  // namespace artgen
