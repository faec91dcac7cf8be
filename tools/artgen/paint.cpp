/*
 * Provides deterministic painting primitives: a seeded generator and a stateless position hash for
 * noise, integer colour arithmetic and table-driven sine, pixel writes, shape rasterisers, an
 * outline pass and a bitmap font. Every shape routine ends in put (replace) or blend (alpha over),
 * picked by its bm flag. Ellipses and polygons test pixel centres in doubled coordinates, so
 * half-pixel positions stay integers. The outline pass reads whatever alpha is already on the
 * surface, so it belongs after the shapes it should surround. The only state is each Rng's counter
 * and the glyph table built on first use.
 */
#include "artgen/paint.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "gfx/draw.hpp"

namespace artgen {

// The state moves by a fixed step on every call and the output is a mix of the new state, so the
// sequence depends only on the seed and how many draws came before.
std::uint32_t Rng::next() {
  s_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = s_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

// An empty or inverted range returns lo without drawing, so it does not advance the state; a
// chance(n, 1) call, which is range(0, 0), leaves later draws unchanged.
int Rng::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Example: range(3, 5) gives span 3, so the result is 3 plus next() % 3, one of 3, 4 or 5.
  const std::uint32_t span = static_cast<std::uint32_t>(hi - lo) + 1;
  return lo + static_cast<int>(next() % span);
}

// A pure function of its three inputs with no state, so the same cell and seed always give the
// same value; negative coordinates are cast to unsigned first.
std::uint32_t hash3(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

namespace {
int clamp8(int v) { return std::clamp(v, 0, 255); }
}  // namespace

// The +128 rounds to nearest: mixing 0 and 255 at t = 128 gives (32640 + 128) >> 8 = 128, and t =
// 256 returns b exactly.
Color mix(Color a, Color b, int t) {
  t = std::clamp(t, 0, 256);
  auto m = [t](int x, int y) { return (x * (256 - t) + y * t + 128) >> 8; };
  return Color(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}

// Alpha is kept; each channel is clamped, so shade((250, 10, 0), 20) gives (255, 30, 20).
Color shade(Color c, int d) {
  return Color(clamp8(c.r + d), clamp8(c.g + d), clamp8(c.b + d), c.a);
}

// Division truncates, so 199 at 50 per cent becomes 99; per cents above 100 brighten but stop at
// 255.
Color scale_rgb(Color c, int pct) {
  return Color(clamp8(c.r * pct / 100), clamp8(c.g * pct / 100), clamp8(c.b * pct / 100), c.a);
}

namespace {
// A quarter wave, one entry per degree from 0 to 90 inclusive; isin mirrors it into the other
// three quadrants.
constexpr std::array<int, 91> kSin = {
    0,    18,   36,   54,   71,   89,   107,  125,  143,  160,  178, 195, 213, 230, 248,  265,
    282,  299,  316,  333,  350,  367,  384,  400,  416,  433,  449, 465, 481, 496, 512,  527,
    543,  558,  573,  587,  602,  616,  630,  644,  658,  672,  685, 698, 711, 724, 737,  749,
    761,  773,  784,  796,  807,  818,  828,  839,  849,  859,  868, 878, 887, 896, 904,  912,
    920,  928,  935,  943,  949,  956,  962,  968,  974,  979,  984, 989, 994, 998, 1002, 1005,
    1008, 1011, 1014, 1016, 1018, 1020, 1022, 1023, 1023, 1024, 1024};
}  // namespace

int isin(int deg) {
  // C++ keeps the sign of %, so a negative angle is lifted into [0, 360): −30 becomes 330.
  deg %= 360;
  if (deg < 0) deg += 360;
  if (deg <= 90) return kSin[static_cast<size_t>(deg)];
  if (deg <= 180) return kSin[static_cast<size_t>(180 - deg)];
  if (deg <= 270) return -kSin[static_cast<size_t>(deg - 180)];
  // Example: 150 reads kSin[30], 200 gives −kSin[20] and 330 gives −kSin[30].
  return -kSin[static_cast<size_t>(360 - deg)];
}
int icos(int deg) { return isin(deg + 90); }

void put(Surface& s, int x, int y, Color c) { s.set_at(x, y, c); }

void blend(Surface& s, int x, int y, Color c) {
  // row() is indexed directly below, so writes outside the surface are dropped here.
  if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) return;
  std::uint32_t& p = s.row(y)[x];
  p = tv::gfx::blend_pixel(p, tv::gfx::pack(c));
}

// Needs a non-zero width and height. The double modulo wraps negatives too: x = −1 on a 16-wide
// tile becomes 15.
void put_wrap(Surface& s, int x, int y, Color c) {
  const int w = s.width(), h = s.height();
  s.set_at(((x % w) + w) % w, ((y % h) + h) % h, c);
}

// Clipping is left to put, and when bottom() or right() is not past the start nothing is drawn.
void fill_rect(Surface& s, Rect r, Color c) {
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) put(s, x, y, c);
}

void blend_rect(Surface& s, Rect r, Color c) {
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) blend(s, x, y, c);
}

// The inside test is dx²/rx² + dy²/ry² ≤ 1 multiplied through by rx²·ry², with 64-bit products so
// large radii cannot overflow; zero or negative radii draw nothing.
void fill_ellipse2(Surface& s, int cx2, int cy2, int rx2, int ry2, Color c, bool bm) {
  if (rx2 <= 0 || ry2 <= 0) return;
  const long long rx = rx2, ry = ry2;
  // The scan box reaches one pixel past the halved bounds because integer halving truncates toward
  // zero, which for negative coordinates rounds the wrong way.
  for (int y = (cy2 - ry2) / 2 - 1; y <= (cy2 + ry2) / 2 + 1; ++y) {
    for (int x = (cx2 - rx2) / 2 - 1; x <= (cx2 + rx2) / 2 + 1; ++x) {
      // Pixel centre, doubled: 2x + 1.
      const long long dx = 2LL * x + 1 - cx2, dy = 2LL * y + 1 - cy2;
      if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry)
        bm ? blend(s, x, y, c) : put(s, x, y, c);
    }
  }
}

// The radius becomes r + ½ pixel. With rx = ry = 0 only the centre pixel passes: its neighbour has
// dx = 2, and 4 > 1.
void fill_ellipse(Surface& s, int cx, int cy, int rx, int ry, Color c, bool bm) {
  // Centre on the pixel centre: doubled centre 2cx + 1.
  fill_ellipse2(s, 2 * cx + 1, 2 * cy + 1, 2 * rx + 1, 2 * ry + 1, c, bm);
}

// Integer Bresenham for every octant: sx and sy give the direction and dy is stored negated, so
// one error term decides both steps and a diagonal move takes both.
void line(Surface& s, Point a, Point b, Color c, int w, bool bm) {
  int x0 = a.x, y0 = a.y;
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  // Brush offsets: w = 1 gives 0..0, w = 2 gives 0..1, w = 3 gives −1..1, w = 4 gives −1..2, so
  // even widths reach one pixel further right and down; w = 0 acts like 1.
  const int lo = -(w - 1) / 2, hi = w / 2;
  for (;;) {
    for (int oy = lo; oy <= hi; ++oy)
      for (int ox = lo; ox <= hi; ++ox)
        bm ? blend(s, x0 + ox, y0 + oy, c) : put(s, x0 + ox, y0 + oy, c);
    // Both endpoints are painted, since the check follows the stamp.
    if (x0 == b.x && y0 == b.y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void fill_poly(Surface& s, const std::vector<Point>& pts, Color c, bool bm) {
  if (pts.size() < 3) return;
  int ymin = pts[0].y, ymax = pts[0].y;
  for (const auto& p : pts) {
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  const size_t n = pts.size();
  for (int y = ymin; y <= ymax; ++y) {
    // Crossings of the scanline through pixel centres (y + 0.5), doubled.
    std::vector<long long> xs2;
    // Vertex rows are even and scanline centres odd, so a vertex never lies exactly on a scanline;
    // horizontal edges never pass the crossing test, so den is never zero.
    const long long yc2 = 2LL * y + 1;
    for (size_t i = 0; i < n; ++i) {
      const Point p = pts[i], q = pts[(i + 1) % n];
      const long long py = 2LL * p.y, qy = 2LL * q.y;
      if ((py <= yc2 && qy > yc2) || (qy <= yc2 && py > yc2)) {
        // x2 = 2·(p.x + (yc − p.y)·(q.x − p.x)/(q.y − p.y)), floored.
        const long long num = (yc2 - py) * (q.x - p.x);
        const long long den = qy - py;
        long long t = num / den;
        // Division truncates toward zero, so t is lowered by one when the signs differ and there
        // is a remainder, which rounds toward negative infinity: −3 / 2 gives −2, not −1.
        if ((num % den != 0) && ((num < 0) != (den < 0))) --t;
        xs2.push_back(2LL * p.x + t);
      }
    }
    std::sort(xs2.begin(), xs2.end());
    // Sorted crossings pair into inside spans (even-odd rule), and an unpaired last crossing is
    // ignored.
    for (size_t i = 0; i + 1 < xs2.size(); i += 2) {
      // Pixels whose centre 2x + 1 lies in [a, b).
      for (long long x = (xs2[i]) / 2 - 1; x <= xs2[i + 1] / 2 + 1; ++x) {
        const long long xc2 = 2 * x + 1;
        if (xc2 >= xs2[i] && xc2 < xs2[i + 1])
          bm ? blend(s, static_cast<int>(x), y, c) : put(s, static_cast<int>(x), y, c);
      }
    }
  }
}

namespace {
template <typename Pick>
void outline_impl(Surface& s, Pick pick) {
  const int w = s.width(), h = s.height();
  // Working from a snapshot keeps outline pixels written in this pass from counting as opaque
  // neighbours, so the outline stays one pixel wide.
  std::vector<std::uint32_t> src(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[y * w + x] = s.row(y)[x];
  auto at = [&](int x, int y) -> std::uint32_t {
    // Off the surface counts as transparent, so regions touching the edge get no outline there.
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return src[y * w + x];
  };
  const int dx[4] = {0, -1, 1, 0}, dy[4] = {-1, 0, 0, 1};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The top byte of the packed pixel is read as alpha; pixels with alpha at least 128 are
      // never changed, and fainter ones are replaced, not blended.
      if ((at(x, y) >> 24) >= 128) continue;
      // Neighbours are checked up, left, right, down, and the first opaque one chooses the colour.
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t n = at(x + dx[k], y + dy[k]);
        if ((n >> 24) >= 128) {
          put(s, x, y, pick(tv::gfx::unpack(n)));
          break;
        }
      }
    }
  }
}
}  // namespace

// Example: pct 50 turns a neighbour (200, 100, 40) into (100, 50, 20), always fully opaque.
void outline_dark(Surface& s, int pct) {
  outline_impl(
      s, [pct](Color n) { return Color(n.r * pct / 100, n.g * pct / 100, n.b * pct / 100, 255); });
}

void outline_color(Surface& s, Color c) {
  outline_impl(s, [c](Color) { return c; });
}

// ---- Pixel font ----------------------------------------------------------------

namespace {

using Glyph = std::vector<std::string>;

// Built once on first call. Each row is five columns with '#' marking a lit pixel; letters with
// descenders have nine rows, and space has none, so it draws blank.
const std::map<char, Glyph>& glyphs() {
  static const std::map<char, Glyph> g = {
      {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
      {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
      {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
      {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
      {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
      {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
      {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
      {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
      {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
      {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
      {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
      {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
      {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
      {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
      {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
      {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
      {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
      {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
      {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
      {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
      {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
      {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
      {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
      {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
      {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
      {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
      {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
      {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
      {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
      {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
      {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
      {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
      {'c', {".....", ".....", ".###.", "#....", "#....", "#....", ".###."}},
      {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
      {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
      {'f', {"..##.", ".#...", "####.", ".#...", ".#...", ".#...", ".#..."}},
      {'g', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
      {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}},
      {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
      {'j', {"...#.", ".....", "..##.", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
      {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
      {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
      {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
      {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
      {'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
      {'q', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"}},
      {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
      {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
      {'t', {".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."}},
      {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
      {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
      {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
      {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
      {'y', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
      {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
      {' ', {}},
      {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
      {',', {".....", ".....", ".....", ".....", ".....", "..#..", "..#..", ".#..."}},
      // Punctuation that follows a word sits at the left of its cell.
      {':', {".....", ".....", "#....", ".....", ".....", "#....", "....."}},
      {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
      {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
      {'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
      {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
      {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
      {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
      {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
      {'"', {".#.#.", ".#.#.", ".....", ".....", ".....", ".....", "....."}},
      {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
      {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
  };
  return g;
}

const Glyph& glyph(char ch) {
  const auto& g = glyphs();
  auto it = g.find(ch);
  // Characters missing from the table draw as '?'.
  if (it == g.end()) it = g.find('?');
  return it->second;
}

}  // namespace

int text_width(std::string_view text, int scale) {
  if (text.empty()) return 0;
  // Each character advances six columns and the trailing gap is dropped: "AB" at scale 2 gives (12
  // − 1) × 2 = 22.
  return (static_cast<int>(text.size()) * 6 - 1) * scale;
}

std::vector<std::vector<bool>> text_mask(std::string_view text) {
  const int w = text_width(text, 1);
  // Nine rows leave room for descenders. Glyph rows are at most five wide, so the last column
  // written, 6n − 2, stays inside width 6n − 1.
  std::vector<std::vector<bool>> m(9,
                                   std::vector<bool>(static_cast<size_t>(std::max(w, 0)), false));
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = glyph(text[i]);
    for (size_t r = 0; r < g.size(); ++r)
      for (size_t c = 0; c < g[r].size(); ++c)
        if (g[r][c] == '#') m[r][i * 6 + c] = true;
  }
  return m;
}

// (x, y) is the top-left of the top glyph row. Each lit cell becomes a scale × scale square,
// blended so the colour's alpha shows.
void draw_text(Surface& s, std::string_view text, int x, int y, int scale, Color c) {
  const auto m = text_mask(text);
  for (size_t r = 0; r < m.size(); ++r)
    for (size_t k = 0; k < m[r].size(); ++k)
      if (m[r][k])
        blend_rect(
            s, Rect{x + static_cast<int>(k) * scale, y + static_cast<int>(r) * scale, scale, scale},
            c);
}

}  // namespace artgen
