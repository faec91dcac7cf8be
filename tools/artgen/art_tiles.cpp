// Map tiles: 32 × 32, lit from the top left, every texture repeating with
// the tile so that neighbouring cells of the same class join without seams.

#include <algorithm>
#include <array>

#include "artgen/art.hpp"

namespace artgen {
namespace {

constexpr int T = 32;

int wrap(int v) { return ((v % T) + T) % T; }

// Smooth value noise (0–255) on a grid of `cell` pixels that repeats every
// tile.
int vnoise(int x, int y, int cell, std::uint32_t seed) {
  const int n = T / cell;
  x = wrap(x);
  y = wrap(y);
  const int gx = x / cell, gy = y / cell, fx = x % cell, fy = y % cell;
  auto g = [&](int i, int j) {
    return static_cast<int>(hash3(((i % n) + n) % n, ((j % n) + n) % n, seed) & 255);
  };
  // Smoothstep weights, in 1/256.
  auto sm = [cell](int f) {
    const int t = f * 256 / cell;
    return t * t * (768 - 2 * t) / 65536;
  };
  const int wx = sm(fx), wy = sm(fy);
  const int a = g(gx, gy) * (256 - wx) + g(gx + 1, gy) * wx;
  const int b = g(gx, gy + 1) * (256 - wx) + g(gx + 1, gy + 1) * wx;
  return (a * (256 - wy) + b * wy) / 65536;
}

int jitter(int x, int y, std::uint32_t seed, int amp) {
  return static_cast<int>(hash3(wrap(x), wrap(y), seed) % static_cast<std::uint32_t>(2 * amp + 1)) -
         amp;
}

// Picks one of a palette's entries from a 0–255 value.
Color pick(const std::vector<Color>& pal, int v) {
  v = std::clamp(v, 0, 255);
  return pal[static_cast<size_t>(v * static_cast<int>(pal.size()) / 256)];
}

struct GrassPalette {
  std::vector<Color> ground;
  Color shadow, base, mid, tip;
};

GrassPalette grass_palette(int kind) {
  // The two grasses lie side by side all over the map, so they share their
  // ground colours closely; the green grass is a touch brighter and lusher.
  if (kind == 3)
    return GrassPalette{{{38, 90, 35}, {44, 100, 39}, {50, 110, 43}, {57, 118, 47}, {66, 128, 53}},
                        {30, 72, 30},
                        {44, 98, 40},
                        {78, 142, 60},
                        {118, 176, 84}};
  return GrassPalette{{{36, 86, 34}, {42, 96, 38}, {48, 106, 42}, {55, 114, 46}, {64, 124, 52}},
                      {28, 68, 28},
                      {42, 92, 38},
                      {70, 130, 54},
                      {104, 160, 74}};
}

// A tuft of blades rising from (x, y); taller for the lush grass.
void tuft(Surface& s, int x, int y, const GrassPalette& p, bool tall, int lean) {
  put_wrap(s, x - 1, y + 1, p.shadow);
  put_wrap(s, x, y + 1, p.shadow);
  put_wrap(s, x + 1, y + 1, p.shadow);
  put_wrap(s, x, y, p.base);
  put_wrap(s, x - 1, y, p.base);
  put_wrap(s, x + 1, y, p.base);
  // Three blades: left, middle (tallest), right.
  const int h_mid = tall ? 4 : 3, h_side = tall ? 3 : 2;
  for (int k = 1; k <= h_mid; ++k)
    put_wrap(s, x + (k >= 3 ? lean : 0), y - k, k == h_mid ? p.tip : p.mid);
  for (int k = 1; k <= h_side; ++k) {
    put_wrap(s, x - 1 - (k >= 2 ? 1 : 0), y - k, k == h_side ? p.tip : p.mid);
    put_wrap(s, x + 1 + (k >= 2 ? 1 : 0), y - k, k == h_side ? p.tip : p.mid);
  }
}

void grass_into(Surface& s, int kind) {
  const GrassPalette p = grass_palette(kind);
  const std::uint32_t seed = kind == 3 ? 303 : 100;
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      // Mostly fine grain: broad patches would repeat visibly tile after tile.
      const int v = vnoise(x, y, 16, seed) / 6 + vnoise(x, y, 4, seed + 1) / 3 + 64 +
                    jitter(x, y, seed + 2, 44);
      put(s, x, y, pick(p.ground, v));
    }
  Rng r(seed + 7);
  const int tufts = kind == 3 ? 9 : 6;
  for (int i = 0; i < tufts; ++i) {
    const int x = r.range(0, T - 1), y = r.range(0, T - 1);
    tuft(s, x, y, p, kind == 3, r.range(-1, 1));
  }
  if (kind == 3) {
    // A few small flowers.
    const Color petals[2] = {{214, 206, 116}, {206, 210, 220}};
    for (int i = 0; i < 2; ++i) {
      const int x = r.range(0, T - 1), y = r.range(0, T - 1);
      const Color c = petals[i % 2];
      put_wrap(s, x, y - 1, c);
      put_wrap(s, x - 1, y, c);
      put_wrap(s, x + 1, y, c);
      put_wrap(s, x, y + 1, shade(c, -50));
      put_wrap(s, x, y, Color(220, 150, 60));
    }
  }
}

// Draws `layer` (an object with transparency) over `s` with a soft shadow
// offset to the lower right.
void place_with_shadow(Surface& s, const Surface& layer, int dx, int dy, int strength) {
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x)
      if (layer.get_at(x - dx, y - dy).a >= 128) blend(s, x, y, Color(10, 24, 8, strength));
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      const Color c = layer.get_at(x, y);
      if (c.a) blend(s, x, y, c);
    }
}

// Slab floors (rune and broken tiles): joints on the right and bottom edges,
// a lighter lip on the top and left, so a field of slabs shows a grid.
void slab(Surface& s, Color base, std::uint32_t seed) {
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      Color c = shade(base, (vnoise(x, y, 8, seed) - 128) / 12 + jitter(x, y, seed + 1, 5));
      if (x == 0 || y == 0) c = shade(c, 16);
      if (x == 1 || y == 1) c = shade(c, 6);
      if (x == T - 2 || y == T - 2) c = shade(c, -12);
      if (x == T - 1 || y == T - 1) c = scale_rgb(base, 50);
      put(s, x, y, c);
    }
  // Speckles.
  Rng r(seed + 9);
  for (int i = 0; i < 14; ++i) {
    const int x = r.range(2, T - 3), y = r.range(2, T - 3);
    put(s, x, y, shade(s.get_at(x, y), r.chance(1, 2) ? -16 : 14));
  }
}

// A crack: a dark line with a lit lower-right lip.
void crack(Surface& s, const std::vector<Point>& pts, Color base) {
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    line(s, Point{pts[i].x + 1, pts[i].y + 1}, Point{pts[i + 1].x + 1, pts[i + 1].y + 1},
         shade(base, 22));
  for (size_t i = 0; i + 1 < pts.size(); ++i) line(s, pts[i], pts[i + 1], scale_rgb(base, 45));
}

// A hole in a slab, showing dirt; the upper edge casts a shadow inside.
void hole(Surface& s, const std::vector<Point>& pts, Color base, std::uint32_t seed) {
  Surface mask(T, T);
  fill_poly(mask, pts, Color(255, 255, 255));
  const Color dirt(92, 72, 46);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      if (!mask.get_at(x, y).a) continue;
      Color c = shade(dirt, jitter(x, y, seed, 8));
      if (!mask.get_at(x, y - 1).a || !mask.get_at(x - 1, y).a)
        c = Color(52, 40, 26);
      else if (!mask.get_at(x, y - 2).a)
        c = shade(dirt, -22);
      put(s, x, y, c);
    }
  // The broken rim catches light on the far side.
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x)
      if (!mask.get_at(x, y).a && (mask.get_at(x, y - 1).a || mask.get_at(x - 1, y).a))
        put(s, x, y, shade(base, 20));
}

}  // namespace

Surface grass_tile(int kind) {
  Surface s(T, T);
  grass_into(s, kind);
  return s;
}

Surface water_tile(int phase) {
  Surface s(T, T);
  const int lift = phase == 0 ? 0 : 13;
  const std::vector<Color> pal = {{20, 62, 146}, {26, 72, 160}, {32, 82, 172}, {40, 94, 184}};
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      // Long diagonal swells plus fine ripples.
      const int swell = ((x + 2 * y + phase * 11) % 16) < 3 ? 36 : 0;
      const int v =
          vnoise(x, y, 16, 40) / 2 + vnoise(x + 5, y, 8, 41) / 4 + swell + jitter(x, y, 42, 14);
      put(s, x, y, shade(pick(pal, v), lift));
    }
  // Wave crests: short arcs with a bright top and a dark trough under them.
  Rng r(phase == 0 ? 51 : 77);
  const Color crest = shade(Color(96, 148, 214), lift), foam = Color(182, 214, 240);
  for (int i = 0; i < 7; ++i) {
    const int x = r.range(0, T - 1), y = r.range(0, T - 1), len = r.range(3, 5);
    for (int k = 0; k < len; ++k) {
      const bool end = k == 0 || k == len - 1;
      put_wrap(s, x + k, y + (end ? 1 : 0), end ? crest : foam);
      put_wrap(s, x + k, y + (end ? 2 : 1), shade(Color(18, 54, 130), lift));
    }
  }
  // Glints.
  for (int i = 0; i < 4; ++i)
    put_wrap(s, r.range(0, T - 1), r.range(0, T - 1), Color(210, 232, 250));
  return s;
}

Surface wall_tile(int variant) {
  Surface s(T, T);
  const Color mortar(50, 42, 36);
  const std::uint32_t seed = 900u + static_cast<std::uint32_t>(variant) * 17u;
  fill_rect(s, Rect{0, 0, T, T}, mortar);
  // Four courses of blocks, 8 pixels high, joints staggered by half a block;
  // the joint grid is the same in every variant so the variants join.
  for (int course = 0; course < 4; ++course) {
    const int y0 = course * 8;
    const int off = course % 2 == 0 ? 0 : 8;
    for (int b = -1; b < 2; ++b) {
      const int x0 = off + b * 16;
      const std::uint32_t id = hash3(course, b + 2, seed);
      const int tone = static_cast<int>(id % 25) - 12;
      const Color base = shade(Color(122, 110, 96), tone);
      for (int y = y0; y < y0 + 7; ++y)
        for (int x = x0 + 1; x < x0 + 16; ++x) {
          if (x < 0 || x >= T) continue;
          Color c = shade(base, jitter(x, y, seed + 3, 6) + (vnoise(x, y, 4, seed + 4) - 128) / 16);
          if (y == y0)
            c = shade(c, 20);
          else if (y == y0 + 6)
            c = shade(c, -26);
          if (x == x0 + 1)
            c = shade(c, 12);
          else if (x == x0 + 15)
            c = shade(c, -18);
          put(s, x, y, c);
        }
      // Variant details on some blocks.
      Rng r(id);
      if (variant == 2 && id % 3 == 0) {
        // A crack running across the face.
        int cx = x0 + r.range(4, 10), cy = y0 + 1;
        for (int k = 0; k < 5; ++k) {
          put_wrap(s, cx, cy, Color(62, 54, 46));
          put_wrap(s, cx + 1, cy, shade(base, 14));
          cx += r.range(-1, 1);
          ++cy;
        }
      }
      if (variant == 3 && id % 2 == 0) {
        // Moss creeping over the lower edge.
        const int mx = x0 + r.range(2, 9);
        for (int k = 0; k < 7; ++k) {
          const int h = 1 + static_cast<int>(hash3(mx + k, course, seed) % 3);
          for (int j = 0; j < h; ++j)
            if (mx + k > x0 && mx + k < x0 + 16)
              put_wrap(s, mx + k, y0 + 6 - j, j == h - 1 ? Color(96, 132, 60) : Color(64, 100, 44));
        }
      }
      if (variant == 1 && id % 4 == 1) {
        // A chipped corner.
        put_wrap(s, x0 + 14, y0 + 5, mortar);
        put_wrap(s, x0 + 15, y0 + 5, mortar);
        put_wrap(s, x0 + 15, y0 + 4, mortar);
        put_wrap(s, x0 + 14, y0 + 4, shade(base, -30));
      }
    }
  }
  return s;
}

Surface stone_tile() {
  Surface s(T, T);
  grass_into(s, 0);
  Surface rock(T, T);
  const std::vector<Point> outline = {{6, 14},  {9, 8},   {15, 5},  {22, 6}, {27, 11},
                                      {28, 18}, {25, 24}, {17, 27}, {9, 26}, {5, 21}};
  fill_poly(rock, outline, Color(128, 122, 112));
  // Light from the top left: shade by distance along the light direction.
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      if (!rock.get_at(x, y).a) continue;
      const int d = (x - 16) + (y - 16);  // −22 … 22
      int v = -d * 2 + jitter(x, y, 611, 7);
      if (!rock.get_at(x - 1, y - 1).a) v += 26;  // lit rim
      if (!rock.get_at(x + 1, y + 1).a) v -= 30;  // shadowed rim
      put(rock, x, y, shade(Color(124, 118, 108), v));
    }
  // Facets and a crack.
  line(rock, Point{15, 6}, Point{13, 13}, Color(150, 146, 138));
  line(rock, Point{13, 13}, Point{7, 17}, Color(150, 146, 138));
  line(rock, Point{13, 14}, Point{20, 19}, Color(88, 82, 76));
  line(rock, Point{20, 19}, Point{22, 25}, Color(88, 82, 76));
  put(rock, 11, 9, Color(184, 180, 172));
  put(rock, 12, 9, Color(170, 166, 158));
  put(rock, 11, 10, Color(170, 166, 158));
  // A little lichen.
  put(rock, 21, 9, Color(150, 156, 90));
  put(rock, 22, 9, Color(128, 140, 80));
  put(rock, 22, 10, Color(150, 156, 90));
  outline_color(rock, Color(46, 42, 38));
  place_with_shadow(s, rock, 2, 2, 110);
  return s;
}

Surface log_tile() {
  Surface s(T, T);
  grass_into(s, 0);
  Surface log(T, T);
  const Color bark(104, 70, 40);
  // Body lying across the tile, a little tilted.
  for (int x = 3; x <= 25; ++x) {
    const int top = 11 + (x > 14 ? 1 : 0), bot = 21 + (x > 14 ? 1 : 0);
    for (int y = top; y <= bot; ++y) {
      const int t = (y - top) * 100 / (bot - top);  // 0 at top, 100 at bottom
      int v = t < 25 ? 26 : t < 60 ? 4 : t < 85 ? -14 : -30;
      // Bark ridges along the length.
      if (hash3(y, x / 3, 5) % 4 == 0) v -= 16;
      v += jitter(x, y, 6, 4);
      put(log, x, y, shade(bark, v));
    }
  }
  // Rounded far end.
  fill_ellipse(log, 4, 16, 2, 5, shade(bark, -6));
  // Cut face at the near end with growth rings.
  const int fx = 26, fy = 17;
  fill_ellipse(log, fx, fy, 4, 6, Color(196, 156, 100));
  fill_ellipse(log, fx, fy, 3, 4, Color(172, 132, 82));
  fill_ellipse(log, fx, fy, 2, 3, Color(196, 156, 100));
  fill_ellipse(log, fx, fy, 1, 1, Color(150, 110, 66));
  // A crack in the face.
  put(log, fx + 1, fy - 4, Color(120, 84, 50));
  put(log, fx + 1, fy - 3, Color(120, 84, 50));
  // A broken branch stub on top and a knot.
  fill_rect(log, Rect{12, 8, 3, 4}, shade(bark, 10));
  put(log, 12, 8, shade(bark, 30));
  put(log, 14, 11, shade(bark, -20));
  fill_ellipse(log, 19, 17, 1, 1, Color(70, 46, 26));
  // Moss on the upper side.
  for (int x = 6; x < 11; ++x) put(log, x, 11, Color(92, 132, 56));
  put(log, 7, 12, Color(78, 116, 50));
  outline_color(log, Color(50, 32, 18));
  place_with_shadow(s, log, 1, 3, 120);
  return s;
}

Surface road_tile() {
  Surface s(T, T);
  const std::vector<Color> pal = {
      {126, 92, 52}, {138, 102, 58}, {148, 112, 64}, {158, 122, 72}, {168, 132, 80}};
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      const int v = vnoise(x, y, 8, 60) / 2 + vnoise(x, y, 4, 61) / 4 + 32 + jitter(x, y, 62, 40);
      put(s, x, y, pick(pal, v));
    }
  // Pebbles: a light top, a dark underside.
  Rng r(64);
  for (int i = 0; i < 6; ++i) {
    const int x = r.range(0, T - 1), y = r.range(0, T - 1);
    const bool big = r.chance(1, 3);
    const Color c = r.chance(1, 2) ? Color(170, 146, 112) : Color(152, 128, 96);
    put_wrap(s, x, y, shade(c, 12));
    put_wrap(s, x + 1, y, c);
    if (big) {
      put_wrap(s, x, y + 1, c);
      put_wrap(s, x + 1, y + 1, shade(c, -24));
      put_wrap(s, x, y + 2, Color(112, 82, 46));
      put_wrap(s, x + 1, y + 2, Color(112, 82, 46));
    } else {
      put_wrap(s, x, y + 1, Color(116, 86, 48));
      put_wrap(s, x + 1, y + 1, Color(116, 86, 48));
    }
  }
  return s;
}

Surface rune_tile(int glyph) {
  Surface s(T, T);
  const Color base(94, 84, 116);
  slab(s, base, 700u + static_cast<std::uint32_t>(glyph));
  Surface g(T, T);
  const Color core(196, 170, 255);
  switch (glyph) {
    case 1:  // a stem with two branches raised to the right
      line(g, Point{12, 7}, Point{12, 24}, core);
      line(g, Point{12, 12}, Point{20, 7}, core);
      line(g, Point{12, 17}, Point{20, 12}, core);
      break;
    case 2: {  // a ring crossed by a stem
      for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
          const int dx = 2 * x + 1 - 32, dy = 2 * y + 1 - 32;
          const int d2 = dx * dx + dy * dy;
          if (d2 <= 14 * 14 && d2 > 11 * 11) put(g, x, y, core);
        }
      line(g, Point{15, 6}, Point{15, 25}, core);
      break;
    }
    case 3:  // a triangle with an eye
      line(g, Point{15, 7}, Point{23, 22}, core);
      line(g, Point{23, 22}, Point{8, 22}, core);
      line(g, Point{8, 22}, Point{15, 7}, core);
      fill_rect(g, Rect{15, 16, 2, 2}, core);
      break;
    default:  // a zigzag bolt
      line(g, Point{20, 7}, Point{11, 13}, core);
      line(g, Point{11, 13}, Point{20, 18}, core);
      line(g, Point{20, 18}, Point{11, 24}, core);
      break;
  }
  // Carved groove around the glyph, then a soft glow.
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      if (g.get_at(x, y).a) continue;
      const bool side = g.get_at(x - 1, y).a || g.get_at(x + 1, y).a || g.get_at(x, y - 1).a ||
                        g.get_at(x, y + 1).a;
      const bool diag = g.get_at(x - 1, y - 1).a || g.get_at(x + 1, y - 1).a ||
                        g.get_at(x - 1, y + 1).a || g.get_at(x + 1, y + 1).a;
      if (side)
        put(s, x, y, mix(Color(52, 40, 80), Color(150, 120, 230), 110));
      else if (diag)
        blend(s, x, y, Color(150, 120, 230, 70));
    }
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x)
      if (g.get_at(x, y).a) put(s, x, y, (x + y) % 5 == 0 ? Color(236, 222, 255) : core);
  return s;
}

Surface broken_tile(int variant) {
  Surface s(T, T);
  const Color base(120, 108, 86);
  const std::uint32_t seed = 800u + static_cast<std::uint32_t>(variant);
  slab(s, base, seed);
  const Color weed(76, 124, 52);
  if (variant == 1) {
    crack(s, {{2, 6}, {9, 11}, {14, 10}, {21, 18}, {28, 25}}, base);
    crack(s, {{14, 10}, {16, 3}}, base);
    crack(s, {{21, 18}, {19, 27}}, base);
    put(s, 10, 10, weed);
    put(s, 22, 17, weed);
    put(s, 22, 16, shade(weed, 30));
  } else if (variant == 2) {
    hole(s, {{19, 19}, {31, 15}, {31, 31}, {15, 31}}, base, seed);
    crack(s, {{2, 13}, {8, 15}, {14, 21}, {18, 20}}, base);
    crack(s, {{8, 15}, {6, 24}}, base);
    put(s, 24, 24, weed);
    put(s, 25, 23, shade(weed, 30));
    put(s, 23, 25, weed);
  } else {
    hole(s, {{10, 12}, {18, 9}, {23, 16}, {17, 23}, {9, 19}}, base, seed);
    crack(s, {{10, 12}, {4, 5}}, base);
    crack(s, {{18, 9}, {22, 2}}, base);
    crack(s, {{23, 16}, {29, 19}}, base);
    crack(s, {{17, 23}, {18, 29}}, base);
    crack(s, {{9, 19}, {3, 22}}, base);
    put(s, 15, 16, weed);
    put(s, 16, 15, shade(weed, 30));
    put(s, 14, 17, weed);
  }
  return s;
}

Surface tree_tile() {
  // Transparent outside the crown, but with the plain grass colour stored
  // under alpha 0: the game draws this tile opaque.
  Surface s(T, T);
  grass_into(s, 0);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) s.row(y)[x] &= 0x00FFFFFFu;

  struct Blob {
    int cx, cy, r;
  };
  // Back to front: lower-right clusters first so the lit ones sit on top.
  const std::vector<Blob> blobs = {{21, 22, 8}, {11, 22, 8}, {23, 13, 8}, {16, 17, 11},
                                   {9, 13, 7},  {16, 24, 7}, {15, 9, 7},  {14, 14, 6}};
  const Color dark(30, 74, 30), mid(48, 104, 40), light(74, 136, 54), hi(112, 170, 76);
  Surface crown(T, T);
  for (const Blob& b : blobs) {
    const int hx = b.cx - b.r / 3, hy = b.cy - b.r / 3;
    for (int y = b.cy - b.r; y <= b.cy + b.r; ++y)
      for (int x = b.cx - b.r; x <= b.cx + b.r; ++x) {
        const int dx = x - b.cx, dy = y - b.cy;
        if (dx * dx + dy * dy > b.r * b.r || x < 0 || y < 0 || x >= T || y >= T) continue;
        const int ex = x - hx, ey = y - hy;
        const int t = (ex * ex + ey * ey) * 100 / (b.r * b.r);
        Color c = t < 20 ? light : t < 70 ? mid : dark;
        // Leaf texture.
        const std::uint32_t h = hash3(x, y, 901);
        if (h % 7 == 0)
          c = shade(c, -14);
        else if (h % 11 == 0)
          c = shade(c, 16);
        // The rim of each cluster is drawn darker so clusters read apart.
        if (dx * dx + dy * dy > (b.r - 1) * (b.r - 1) && (dx > 0 || dy > 0))
          c = scale_rgb(dark, 80);
        put(crown, x, y, c);
      }
  }
  // Highlights on the lit clusters.
  for (const Point p :
       std::vector<Point>{{12, 11}, {13, 10}, {19, 10}, {11, 19}, {18, 15}, {8, 12}})
    put(crown, p.x, p.y, hi);
  outline_color(crown, Color(18, 46, 18));
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x)
      if (crown.get_at(x, y).a) put(s, x, y, crown.get_at(x, y));
  return s;
}

Surface bridge_tile() {
  // Road on the left half (the same texture as the road tile, so it joins a
  // road to the left), a plank deck on the right half: boards laid across,
  // a kerb beam on the inner edge and a railing with posts on the outer one.
  Surface s = road_tile();
  for (int y = 0; y < T; ++y) put(s, 15, y, shade(s.get_at(15, y), -30));
  const Color wood(160, 118, 68), gap(66, 44, 26);
  for (int board = 0; board < 4; ++board) {
    const int y0 = board * 8;
    const Color bw = shade(wood, static_cast<int>(hash3(board, 0, 1010) % 17) - 8);
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = 17; x < 29; ++x) {
        Color c = bw;
        if (y == y0 + 7)
          c = gap;
        else if (y == y0)
          c = shade(bw, 14);
        else if (y == y0 + 6)
          c = shade(bw, -18);
        c = shade(c, jitter(x, y, 1012, 3));
        put(s, x, y, c);
      }
    // Grain streaks along each board.
    Rng r(1013 + static_cast<std::uint64_t>(board));
    for (int k = 0; k < 3; ++k) {
      const int gy = y0 + r.range(1, 5), gx = r.range(17, 24), len = r.range(3, 6);
      for (int x = gx; x < std::min(29, gx + len); ++x) put(s, x, gy, shade(bw, -20));
    }
    // Nail heads near both ends.
    put(s, 18, y0 + 3, shade(bw, -50));
    put(s, 27, y0 + 3, shade(bw, -50));
  }
  for (int y = 0; y < T; ++y) {
    // Kerb beam on the road side.
    put(s, 16, y, Color(92, 62, 36));
    // Railing beam on the far side.
    put(s, 29, y, Color(132, 94, 54));
    put(s, 30, y, Color(108, 74, 42));
    put(s, 31, y, Color(64, 42, 24));
  }
  // Railing posts, every half tile.
  for (int py : {2, 18}) {
    fill_rect(s, Rect{28, py, 4, 5}, Color(118, 82, 46));
    fill_rect(s, Rect{28, py, 4, 1}, Color(168, 126, 76));
    fill_rect(s, Rect{28, py, 1, 5}, Color(150, 110, 64));
    fill_rect(s, Rect{28, py + 5, 4, 1}, Color(52, 34, 20));
  }
  return s;
}

}  // namespace artgen
