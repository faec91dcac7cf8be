// Screen pictures: the strip left of the game view, the splash picture with
// the title, and the play button that sits on it.

#include <algorithm>
#include <array>

#include "artgen/art.hpp"

namespace artgen {
namespace {

// 4 × 4 ordered-dither thresholds (0–15).
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A flame: layered teardrops from red to a white-hot core, the tip
// flicking to the right.
void flame(Surface& s, int cx, int base_y, int size) {
  const Color layers[4] = {{214, 64, 24}, {246, 128, 30}, {255, 198, 70}, {255, 248, 214}};
  for (int i = 0; i < 4; ++i) {
    const int r = size * (4 - i) / 4;
    if (r <= 0) continue;
    const int cy = base_y - r - i * size / 10;
    fill_ellipse(s, cx, cy, r, r, layers[i]);
    // Sides of the tongue as fractions of r (tenths), from the left round
    // up to the tip and down the right.
    const int pts[][2] = {{-10, 0}, {-9, -6}, {-7, -12}, {-4, -18}, {-1, -23}, {2, -27},
                          {3, -24}, {5, -18}, {8, -11},  {10, -5},  {10, 0}};
    std::vector<Point> poly;
    for (const auto& q : pts) poly.push_back(Point{cx + q[0] * r / 10, cy + q[1] * r / 10});
    fill_poly(s, poly, layers[i]);
  }
}

// Round glow of `c`: opacity falls off with the squared distance.
void glow(Surface& s, int cx, int cy, int radius, Color c, int max_alpha) {
  const long long r2 = static_cast<long long>(radius) * radius;
  for (int y = std::max(0, cy - radius); y < std::min(s.height(), cy + radius); ++y)
    for (int x = std::max(0, cx - radius); x < std::min(s.width(), cx + radius); ++x) {
      const long long d2 =
          static_cast<long long>(x - cx) * (x - cx) + static_cast<long long>(y - cy) * (y - cy);
      if (d2 >= r2) continue;
      const long long t = (r2 - d2) * 256 / r2;  // 0 … 256
      const int a = static_cast<int>(max_alpha * t * t / (256 * 256));
      if (a > 0) blend(s, x, y, c.with_alpha(a));
    }
}

// A ridge line by midpoint displacement: heights[x] for x in [0, w].
std::vector<int> ridge(int w, int base, int amp, std::uint64_t seed) {
  std::vector<int> h(static_cast<size_t>(w) + 1, base);
  Rng r(seed);
  int step = 1;
  while (step < w) step *= 2;
  std::vector<int> pts(static_cast<size_t>(step) + 1, base);
  pts[0] = base + r.range(-amp, amp) / 2;
  pts[static_cast<size_t>(step)] = base + r.range(-amp, amp) / 2;
  for (int len = step, a = amp; len > 1; len /= 2, a = a * 12 / 20) {
    for (int i = 0; i + len <= step; i += len) {
      const int m = i + len / 2;
      pts[static_cast<size_t>(m)] =
          (pts[static_cast<size_t>(i)] + pts[i + len]) / 2 + r.range(-a, a);
    }
  }
  for (int x = 0; x <= w; ++x) h[static_cast<size_t>(x)] = pts[static_cast<size_t>(x)];
  return h;
}

void pine(Surface& s, int x, int base_y, int h, Color c) {
  fill_rect(s, Rect{x - 1, base_y - h / 6, 3, h / 6 + 1}, c);
  for (int tier = 0; tier < 3; ++tier) {
    const int top = base_y - h + tier * h / 4;
    const int bot = base_y - h / 6 - (2 - tier) * h / 8;
    const int half = (bot - top) * 2 / 5 + 2;
    fill_poly(s, {{x, top}, {x + half, bot}, {x - half, bot}}, c);
  }
}

// The upscaled title mask: each font pixel becomes a k × k block, outer
// corners cut and inner corners filled so the letters look carved.
std::vector<std::vector<bool>> title_mask(std::string_view text, int k) {
  const auto m = text_mask(text);
  const int mh = static_cast<int>(m.size()), mw = mh ? static_cast<int>(m[0].size()) : 0;
  auto on = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < mw && y < mh &&
           m[static_cast<size_t>(y)][static_cast<size_t>(x)];
  };
  std::vector<std::vector<bool>> b(mh * k, std::vector<bool>(mw * k, false));
  const int cut = k / 3;
  for (int y = 0; y < mh; ++y)
    for (int x = 0; x < mw; ++x) {
      for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx) {
          // Distance into each corner of the block.
          const int ix[2] = {dx, k - 1 - dx}, iy[2] = {dy, k - 1 - dy};
          const int sx[2] = {-1, 1}, sy[2] = {-1, 1};
          bool set = on(x, y);
          for (int cx = 0; cx < 2; ++cx)
            for (int cy = 0; cy < 2; ++cy) {
              if (ix[cx] + iy[cy] >= cut) continue;
              const bool hn = on(x + sx[cx], y), vn = on(x, y + sy[cy]),
                         dn = on(x + sx[cx], y + sy[cy]);
              if (set && !hn && !vn && !dn)
                set = false;  // outer corner
              else if (!on(x, y) && hn && vn)
                set = true;  // inner corner
            }
          if (set) b[y * k + dy][x * k + dx] = true;
        }
    }
  return b;
}

// Carved golden title text with a dark outline and a deep drop.
void title_text(Surface& s, std::string_view text, int x0, int y0, int k, int outline, int depth,
                Color top, Color bottom, Color edge, Color drop) {
  const auto b = title_mask(text, k);
  const int h = static_cast<int>(b.size()), w = h ? static_cast<int>(b[0].size()) : 0;
  auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && b[static_cast<size_t>(y)][static_cast<size_t>(x)];
  };
  // Outline around the letters and their drop.
  for (int y = -outline; y < h + outline + depth; ++y)
    for (int x = -outline; x < w + outline + depth; ++x) {
      bool near = false;
      for (int dy = -outline; dy <= outline && !near; ++dy)
        for (int dx = -outline; dx <= outline && !near; ++dx) {
          if (std::abs(dx) + std::abs(dy) > outline + 1) continue;
          for (int d = 0; d <= depth && !near; d += std::max(1, depth / 3))
            near = in(x + dx - d, y + dy - d);
        }
      if (near) put(s, x0 + x, y0 + y, edge);
    }
  for (int d = depth; d >= 1; --d)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (in(x, y)) put(s, x0 + x + d, y0 + y + d, shade(drop, -d * 4));
  // Only the visible 7-row body of the glyphs takes the gradient.
  const int body_h = k * 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!in(x, y)) continue;
      const int band = std::min(y, body_h - 1) * 256 / body_h;
      Color c = mix(top, bottom, band);
      if ((y * 4 / std::max(k, 1) + kBayer[x % 4][y % 4] / 4) % 7 == 3) c = shade(c, 8);
      if (!in(x, y - 1) || !in(x, y - 2))
        c = shade(top, 24);
      else if (!in(x - 1, y))
        c = shade(c, 16);
      else if (!in(x, y + 1) || !in(x + 1, y))
        c = shade(c, -40);
      put(s, x0 + x, y0 + y, c);
    }
}

}  // namespace

Surface left_border() {
  constexpr int W = 40, H = 640;
  Surface s(W, H);
  const Color stone(36, 30, 44);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Color c = shade(stone, static_cast<int>(hash3(x / 2, y / 2, 1201) % 9) - 4 +
                                 static_cast<int>(hash3(x / 6, y / 6, 1202) % 7) - 3);
      if (x <= 1)
        c = Color(16, 12, 22);
      else if (x == 2)
        c = shade(stone, 20);
      else if (x == 34)
        c = shade(stone, -14);
      else if (x == 35)
        c = Color(120, 88, 40);
      else if (x == 36)
        c = Color(214, 172, 88);
      else if (x == 37)
        c = Color(164, 124, 56);
      else if (x >= 38)
        c = Color(14, 10, 18);
      put(s, x, y, c);
    }
  // Carved panels, each holding an ornament: a flame or a rune diamond.
  for (int p = 0; p < 8; ++p) {
    const int y0 = p * 80 + 6;
    const Rect r{6, y0, 25, 68};
    for (int y = r.y; y < r.bottom(); ++y)
      for (int x = r.x; x < r.right(); ++x) {
        Color c = shade(s.get_at(x, y), -12);
        if (y == r.y || x == r.x)
          c = Color(14, 10, 20);  // shadowed upper lip
        else if (y == r.bottom() - 1 || x == r.right() - 1)
          c = shade(stone, 26);  // lit lower lip
        put(s, x, y, c);
      }
    const int cx = 18, cy = y0 + 34;
    if (p % 2 == 0) {
      glow(s, cx, cy - 4, 14, Color(255, 140, 40), 90);
      flame(s, cx, cy + 10, 6);
    } else {
      const Color g(170, 140, 240);
      glow(s, cx, cy, 13, Color(140, 110, 230), 70);
      line(s, Point{cx, cy - 12}, Point{cx + 8, cy}, g);
      line(s, Point{cx + 8, cy}, Point{cx, cy + 12}, g);
      line(s, Point{cx, cy + 12}, Point{cx - 8, cy}, g);
      line(s, Point{cx - 8, cy}, Point{cx, cy - 12}, g);
      line(s, Point{cx, cy - 6}, Point{cx, cy + 6}, Color(220, 206, 255));
      line(s, Point{cx - 3, cy}, Point{cx + 3, cy}, Color(220, 206, 255));
    }
    // Gold studs between panels.
    const int sy = p * 80 + 77;
    put(s, 18, sy, Color(226, 186, 100));
    put(s, 17, sy, Color(150, 110, 50));
    put(s, 19, sy, Color(150, 110, 50));
    put(s, 18, sy + 1, Color(100, 70, 30));
  }
  return s;
}

Surface splash() {
  constexpr int W = 1040, H = 640, HORIZON = 430;
  Surface s(W, H);
  // Sky: dithered bands from deep night down to a violet glow.
  const std::array<Color, 7> sky = {{{8, 6, 22},
                                     {14, 10, 34},
                                     {22, 14, 48},
                                     {34, 20, 62},
                                     {52, 28, 76},
                                     {78, 38, 84},
                                     {108, 52, 82}}};
  const int nb = static_cast<int>(sky.size()) - 1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int v = std::min(y, HORIZON) * nb * 16 / HORIZON + kBayer[y % 4][x % 4];
      put(s, x, y, sky[static_cast<size_t>(std::min(v / 16, nb))]);
    }
  // Stars, denser high up.
  Rng r(2024);
  for (int i = 0; i < 260; ++i) {
    const int x = r.range(0, W - 1);
    const int y = r.range(0, 330) * r.range(0, 330) / 330;
    const int b = r.range(120, 255);
    const Color c(b, b, std::min(255, b + 20));
    put(s, x, y, c);
    if (r.chance(1, 9)) {
      const Color d = shade(c, -90);
      put(s, x - 1, y, d);
      put(s, x + 1, y, d);
      put(s, x, y - 1, d);
      put(s, x, y + 1, d);
    }
  }
  // Moon with a halo and craters.
  glow(s, 930, 92, 100, Color(200, 190, 230), 60);
  fill_ellipse(s, 930, 92, 36, 36, Color(238, 232, 210));
  fill_ellipse(s, 940, 99, 32, 32, Color(226, 220, 196));
  fill_ellipse(s, 918, 82, 7, 6, Color(214, 206, 184));
  fill_ellipse(s, 944, 106, 9, 8, Color(208, 200, 178));
  fill_ellipse(s, 932, 70, 4, 3, Color(216, 208, 186));
  fill_ellipse(s, 954, 84, 4, 4, Color(212, 204, 182));
  // Far mountains with a moonlit rim, nearer hills.
  // Far mountains: a few peaks with slopes, roughened by a little noise.
  const int peaks[][3] = {{40, 322, 70},  {190, 300, 80}, {330, 338, 60}, {470, 292, 90},
                          {640, 326, 70}, {760, 284, 85}, {900, 318, 75}, {1010, 296, 80}};
  const auto rough = ridge(W, 0, 34, 77);
  std::vector<int> far(static_cast<size_t>(W) + 1, 400);
  for (int x = 0; x <= W; ++x) {
    int top = 400;
    for (const auto& pk : peaks) top = std::min(top, pk[1] + std::abs(x - pk[0]) * 100 / pk[2]);
    far[static_cast<size_t>(x)] = top + rough[static_cast<size_t>(x)];
  }
  const auto nearh = ridge(W, 452, 36, 91);
  for (int x = 0; x < W; ++x) {
    const int top = far[static_cast<size_t>(x)];
    for (int y = top; y < H; ++y) put(s, x, y, y == top ? Color(88, 62, 118) : Color(42, 26, 62));
    // Snow caps on the highest peaks.
    if (top < 312)
      for (int y = top + 1; y < std::min(top + 6, 318); ++y) put(s, x, y, Color(112, 96, 140));
  }
  // Ruined towers on the left hill, two windows lit.
  const Color tower(22, 14, 34);
  fill_rect(s, Rect{96, 318, 34, 150}, tower);
  fill_rect(s, Rect{130, 350, 70, 120}, tower);
  fill_rect(s, Rect{200, 300, 28, 170}, tower);
  for (int k = 0; k < 4; ++k) {
    fill_rect(s, Rect{96 + k * 9, 310, 5, 8}, tower);
    fill_rect(s, Rect{200 + k * 8, 292, 4, 8}, tower);
  }
  for (int k = 0; k < 7; ++k) fill_rect(s, Rect{132 + k * 10, 343, 5, 7}, tower);
  fill_poly(s, {{226, 300}, {236, 330}, {226, 330}}, sky[5]);  // broken edge
  fill_rect(s, Rect{110, 340, 4, 7}, Color(255, 196, 96));
  fill_rect(s, Rect{210, 322, 4, 6}, Color(255, 180, 80));
  for (int x = 0; x < W; ++x) {
    const int top = nearh[static_cast<size_t>(x)];
    for (int y = top; y < H; ++y) put(s, x, y, y == top ? Color(50, 34, 66) : Color(26, 18, 40));
  }
  // Forest of pines, leaving a clearing in the middle.
  Rng t(515);
  for (int i = 0; i < 70; ++i) {
    int x = t.range(0, W);
    if (x > 400 && x < 640) x = x < 520 ? x - 140 : x + 140;
    const int h = t.range(40, 86);
    pine(s, x, t.range(478, 500), h, Color(14, 10, 24));
  }
  // Ground and the path winding up to the flame.
  for (int y = 490; y < H; ++y)
    for (int x = 0; x < W; ++x)
      put(s, x, y, shade(Color(18, 14, 26), static_cast<int>(hash3(x / 3, y / 3, 1301) % 7) - 3));
  for (int y = 470; y < H; ++y) {
    const int half = 8 + (y - 470) * 60 / (H - 470);
    const int cx = 520 + isin((y - 470) * 2) * 30 / 1024;
    for (int x = cx - half; x <= cx + half; ++x) {
      const bool edge = x <= cx - half + 1 || x >= cx + half - 1;
      put(s, x, y,
          shade(edge ? Color(44, 34, 40) : Color(60, 46, 48),
                static_cast<int>(hash3(x / 2, y / 2, 1302) % 9) - 4));
    }
  }
  // The wandering flame and the light it casts.
  glow(s, 520, 392, 230, Color(255, 120, 40), 110);
  glow(s, 520, 392, 90, Color(255, 190, 90), 120);
  flame(s, 520, 424, 24);
  for (int i = 0; i < 18; ++i) {
    const int x = 520 + t.range(-60, 60), y = 400 - t.range(10, 120);
    put(s, x, y, i % 3 ? Color(255, 210, 110) : Color(255, 250, 220));
  }
  // Title.
  // Centred on what is drawn: the colon's cell is empty right of its dots.
  const int title_w = text_width("TOLVANE:", 12) - 4 * 12;
  title_text(s, "TOLVANE:", (W - title_w) / 2, 70, 12, 4, 8, Color(255, 236, 150),
             Color(214, 116, 30), Color(34, 12, 8), Color(110, 48, 18));
  const int sub_w = text_width("La Llama Errante", 5);
  title_text(s, "La Llama Errante", (W - sub_w) / 2, 196, 5, 2, 3, Color(246, 234, 210),
             Color(200, 170, 140), Color(26, 14, 30), Color(70, 40, 60));
  // Ornamental rules on both sides of the subtitle.
  for (int side = 0; side < 2; ++side) {
    const int x0 = side == 0 ? (W - sub_w) / 2 - 150 : (W + sub_w) / 2 + 26;
    const int y = 214;
    fill_rect(s, Rect{x0, y, 124, 2}, Color(196, 150, 62));
    fill_rect(s, Rect{x0, y + 2, 124, 1}, Color(90, 56, 20));
    const int dx = side == 0 ? x0 + 124 + 6 : x0 - 8;
    fill_poly(s, {{dx, y - 5}, {dx + 5, y + 1}, {dx, y + 7}, {dx - 5, y + 1}},
              Color(236, 196, 100));
  }
  return s;
}

Surface play_button() {
  constexpr int W = 300, H = 80, X = 370, Y = 556;
  // The corners outside the rounded frame show the splash picture behind the
  // button's place, so the opaque button blends into it.
  static const Surface bg = splash();
  Surface s(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) put(s, x, y, bg.get_at(X + x, Y + y));
  const int R = 12;
  auto inside = [&](int x, int y, int inset) {
    const int l = inset, t = inset, rr = W - 1 - inset, b = H - 1 - inset;
    if (x < l || x > rr || y < t || y > b) return false;
    const int r = R - inset;
    const int cx = x < l + r ? l + r : x > rr - r ? rr - r : x;
    const int cy = y < t + r ? t + r : y > b - r ? b - r : y;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (!inside(x, y, 1)) continue;
      Color c;
      if (!inside(x, y, 2))
        c = Color(40, 18, 8);  // dark rim
      else if (!inside(x, y, 5))
        c = y < H / 2 ? Color(232, 190, 96) : Color(170, 120, 44);  // gold
      else if (!inside(x, y, 6))
        c = Color(60, 20, 12);  // inner groove
      else {
        c = mix(Color(128, 40, 26), Color(62, 16, 14), (y - 6) * 256 / (H - 12));
        if (y < 12) c = shade(c, 18);
        if ((x + y) % 11 == 0 && y > 14) c = shade(c, -6);
      }
      put(s, x, y, c);
    }
  // Rivets on the gold frame.
  for (const Point p : std::vector<Point>{{14, 14}, {W - 15, 14}, {14, H - 15}, {W - 15, H - 15}}) {
    fill_ellipse(s, p.x, p.y, 2, 2, Color(246, 212, 120));
    put(s, p.x + 1, p.y + 1, Color(120, 80, 24));
  }
  const std::string_view label = "JUGAR AHORA";
  const int k = 4, tw = text_width(label, k), tx = (W - tw) / 2, ty = (H - 7 * k) / 2;
  draw_text(s, label, tx + 2, ty + 3, k, Color(28, 6, 4));
  const auto m = text_mask(label);
  for (size_t r = 0; r < 7; ++r)
    for (size_t c = 0; c < m[r].size(); ++c) {
      if (!m[r][c]) continue;
      const Color col = r < 3   ? Color(255, 240, 170)
                        : r < 5 ? Color(255, 214, 110)
                                : Color(236, 170, 70);
      fill_rect(s, Rect{tx + static_cast<int>(c) * k, ty + static_cast<int>(r) * k, k, k}, col);
    }
  return s;
}

}  // namespace artgen
