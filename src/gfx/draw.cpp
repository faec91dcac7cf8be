#include "gfx/draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/blend_rows.hpp"
#include "gfx/draw_log.hpp"

namespace tv::gfx {

std::uint32_t blend_pixel(std::uint32_t dst, std::uint32_t src) {
  const std::uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const std::uint32_t da = dst >> 24;
  if (da == 255) return blend_over_opaque(dst, src);
  // Weight of the target under the source, scaled by 255.
  const std::uint32_t dw = da * (255 - sa);   // 0 … 65025
  const std::uint32_t oa255 = sa * 255 + dw;  // out alpha × 255
  std::uint32_t out = ((oa255 + 127) / 255) << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    const std::uint32_t s = (src >> sh) & 0xFF, d = (dst >> sh) & 0xFF;
    const std::uint32_t v = (s * sa * 255 + d * dw + oa255 / 2) / oa255;
    out |= (v > 255 ? 255 : v) << sh;
  }
  return out;
}

namespace {

// Shapes are computed in 64-bit (and 128-bit for products of two extents) so
// that any int coordinates work; only the clipped spans come back to int.
using i64 = std::int64_t;
using i128 = __int128;

// Floor and ceiling of n / d for d > 0 (plain `/` truncates toward zero).
i128 floor_div(i128 n, i128 d) {
  i128 q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
i128 ceil_div(i128 n, i128 d) {
  i128 q = n / d;
  return (n % d != 0 && n > 0) ? q + 1 : q;
}

struct Box {
  i64 x, y, w, h;
  i64 right() const { return x + w; }
  i64 bottom() const { return y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
};

Box box(Rect r) { return Box{r.x, r.y, r.w, r.h}; }

// Writes clipped runs of one colour, either replacing the pixels or blending
// over them. Blending takes shortcuts for opaque and transparent targets,
// giving exactly the result of blend_pixel. Runs leave out the target's
// covered pixels.
class Painter {
 public:
  Painter(Surface& s, Color c, Paint mode)
      : s_(s),
        clip_(box(s.clip())),
        src_(pack(c)),
        blend_(mode == Paint::Blend && c.a != 255),
        covers_(s, Rect{}) {
    live_ = s.valid() && !clip_.empty() && !(mode == Paint::Blend && c.a == 0);
  }

  bool live() const { return live_; }
  // Picks the covers that meet `b` (the shape's box, or the clip for shapes
  // without one); no pixel outside it may be painted after. False when one
  // cover hides all of it, or it leaves the clip. Until this is called no
  // cover is looked at.
  bool limit_to(const Box& b) {
    const i64 x0 = std::max(b.x, clip_.x), y0 = std::max(b.y, clip_.y);
    const i64 x1 = std::min(b.right(), clip_.right()), y1 = std::min(b.bottom(), clip_.bottom());
    if (x0 >= x1 || y0 >= y1) return false;
    if (s_.covered().empty()) return true;
    covers_.pick(s_, Rect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)});
    return !covers_.all();
  }
  const Box& clip() const { return clip_; }
  // First and last row of the clip that rows y0 … y1 (inclusive) touch.
  i64 first_row(i64 y0) const { return std::max(y0, clip_.y); }
  i64 last_row(i64 y1) const { return std::min(y1, clip_.bottom() - 1); }

  // Row y, columns x0 … x1 inclusive.
  void hspan(i64 y, i64 x0, i64 x1) {
    if (y < clip_.y || y >= clip_.bottom()) return;
    x0 = std::max(x0, clip_.x);
    x1 = std::min(x1, clip_.right() - 1);
    if (x0 > x1) return;
    std::uint32_t* row = s_.row(int(y));
    const auto paint = [&](int a, int b) {
      if (blend_)
        blend_run(row + a, b - a, 1);
      else
        std::fill_n(row + a, b - a, src_);
    };
    if (covers_.none())
      paint(int(x0), int(x1) + 1);
    else
      covers_.for_each_uncovered_run(int(y), int(x0), int(x1) + 1, paint);
  }

  // Column x, rows y0 … y1 inclusive.
  void vspan(i64 x, i64 y0, i64 y1) {
    if (x < clip_.x || x >= clip_.right()) return;
    y0 = std::max(y0, clip_.y);
    y1 = std::min(y1, clip_.bottom() - 1);
    if (y0 > y1) return;
    if (!covers_.none()) {
      // Rare (a line across covered pixels): pixel by pixel.
      for (i64 y = y0; y <= y1; ++y) hspan(y, x, x);
      return;
    }
    std::uint32_t* d = s_.row(int(y0)) + x;
    const std::ptrdiff_t n = y1 - y0 + 1, step = s_.pitch();
    if (blend_) {
      blend_run(d, n, step);
    } else {
      for (std::ptrdiff_t i = 0; i < n; ++i) d[i * step] = src_;
    }
  }

 private:
  void blend_run(std::uint32_t* d, std::ptrdiff_t n, std::ptrdiff_t step) const {
    if (step == 1) {
      blend_color_row(d, n, src_);
      return;
    }
    // A column: repeat the last result while the target pixel repeats.
    std::uint32_t last_in = d[0], last_out = blend_pixel(last_in, src_);
    for (std::ptrdiff_t i = 0; i < n; ++i) {
      std::uint32_t& p = d[i * step];
      if (p != last_in) {
        last_in = p;
        last_out = blend_pixel(p, src_);
      }
      p = last_out;
    }
  }

  Surface& s_;
  Box clip_;
  std::uint32_t src_;
  bool blend_;
  bool live_ = false;
  CoversIn covers_;
};

// Columns [l, r] of row y that lie inside the ellipse inscribed in `e` (y must
// be one of e's rows). False when no pixel centre of the row is inside.
//
// With X = 2 (x + ½ − ex) and Y = 2 (y + ½ − ey) measured from the centre,
// a pixel is inside when X² h² + Y² w² ≤ w² h². X has the parity of w + 1.
bool ellipse_row(const Box& e, i64 y, i64& l, i64& r) {
  const i64 w = e.w, h = e.h;
  const i64 Y = 2 * (y - e.y) + 1 - h;
  if (Y <= -h || Y >= h) return false;
  // Both sides stay below 2^128 for extents below 2^32 (any int radius).
  using u128 = unsigned __int128;
  const u128 hh = u128(h) * u128(h);
  const u128 ay = u128(Y < 0 ? -Y : Y);
  const u128 rhs = u128(w) * u128(w) * (hh - ay * ay);  // bound on X² h²
  const double ratio = double(Y) / double(h);
  i64 m = i64(double(w) * std::sqrt(std::max(0.0, 1.0 - ratio * ratio)));
  while (u128(m + 1) * u128(m + 1) * hh <= rhs) ++m;
  while (m > 0 && u128(m) * u128(m) * hh > rhs) --m;
  if (((m + w + 1) & 1) != 0) --m;
  if (m < 0) return false;
  l = e.x + (w - 1 - m) / 2;
  r = e.x + (w - 1 + m) / 2;
  return true;
}

// Filled ellipse, or its ring of `width` pixels.
void ellipse_shape(Painter& p, const Box& e, i64 width) {
  if (e.empty() || width < 0 || !p.live() || !p.limit_to(e)) return;
  width = std::min(width, std::max(e.w, e.h));
  const Box in{e.x + width, e.y + width, e.w - 2 * width, e.h - 2 * width};
  const bool ring = width > 0 && !in.empty();
  const i64 y1 = p.last_row(e.bottom() - 1);
  for (i64 y = p.first_row(e.y); y <= y1; ++y) {
    i64 l, r, il, ir;
    if (!ellipse_row(e, y, l, r)) continue;
    if (ring && y >= in.y && y < in.bottom() && ellipse_row(in, y, il, ir)) {
      p.hspan(y, l, std::max(il, l) - 1);
      p.hspan(y, std::min(ir, r) + 1, r);
    } else {
      p.hspan(y, l, r);
    }
  }
}

// Columns [l, r] of row y of the rectangle `b` with corners of radius `rad`
// (0 ≤ rad ≤ half the smaller side): a corner row is cut where the quarter
// disc centred `rad` in from both edges ends.
void rounded_row(const Box& b, i64 rad, i64 y, i64& l, i64& r) {
  l = b.x;
  r = b.right() - 1;
  if (rad <= 0) return;
  Box disc{b.x, 0, 2 * rad, 2 * rad};
  if (y < b.y + rad)
    disc.y = b.y;
  else if (y >= b.bottom() - rad)
    disc.y = b.bottom() - 2 * rad;
  else
    return;
  i64 dl = b.x + rad, dr;
  ellipse_row(disc, y, dl, dr);
  const i64 inset = dl - b.x;
  l += inset;
  r -= inset;
}

// One thick line as runs: `row(y, x0, x1)` for mostly vertical lines,
// `column(x, y0, y1)` for mostly horizontal ones. Only the steps whose main
// coordinate falls inside `clip` are visited.
//
// Step i of the Bresenham path (0 … n, n = the larger of |dx| and |dy|) moves
// i along the main axis and floor((i × m + (n − 1) / 2) / n) along the other
// (m = the smaller), which is where the usual error-accumulating loop lands.
template <typename Row, typename Column>
void line_runs(const Box& clip, Point a, Point b, i64 width, Row row, Column column) {
  if (width < 1) return;
  const i64 half = width / 2, lead = half - (width % 2 == 0 ? 1 : 0);
  const i64 dx = std::abs(i64(b.x) - a.x), dy = std::abs(i64(b.y) - a.y);
  const i64 sx = b.x < a.x ? -1 : 1, sy = b.y < a.y ? -1 : 1;
  const bool vertical = dx <= dy;
  const i64 n = vertical ? dy : dx, m = vertical ? dx : dy;
  // Main-axis start, direction and the clip's extent along that axis.
  const i64 m0 = vertical ? a.y : a.x, ms = vertical ? sy : sx;
  const i64 c0 = vertical ? clip.y : clip.x;
  const i64 c1 = (vertical ? clip.bottom() : clip.right()) - 1;
  i64 i0 = ms > 0 ? c0 - m0 : m0 - c1;
  i64 i1 = ms > 0 ? c1 - m0 : m0 - c0;
  i0 = std::max<i64>(i0, 0);
  i1 = std::min(i1, n);
  const i64 o0 = vertical ? a.x : a.y, os = vertical ? sx : sy;
  for (i64 i = i0; i <= i1; ++i) {
    const i64 k = n > 0 ? i64((i128(i) * m + (n - 1) / 2) / n) : 0;
    const i64 major = m0 + ms * i, minor = o0 + os * k;
    if (vertical)
      row(major, minor - lead, minor + half);
    else
      column(major, minor - lead, minor + half);
  }
}

struct Run {
  i64 y, x0, x1;
};

// Paints runs given in any order, overlapping or not, each pixel once.
void paint_runs(Painter& p, std::vector<Run>& runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Run& u, const Run& v) { return u.y != v.y ? u.y < v.y : u.x0 < v.x0; });
  for (std::size_t i = 0; i < runs.size();) {
    Run cur = runs[i++];
    while (i < runs.size() && runs[i].y == cur.y && runs[i].x0 <= cur.x1 + 1)
      cur.x1 = std::max(cur.x1, runs[i++].x1);
    p.hspan(cur.y, cur.x0, cur.x1);
  }
}

void polygon_fill(Painter& p, std::span<const Point> pts) {
  i64 miny = pts[0].y, maxy = pts[0].y;
  for (const Point& q : pts) {
    miny = std::min<i64>(miny, q.y);
    maxy = std::max<i64>(maxy, q.y);
  }
  // Crossings as (floor, ceil) of the exact x; sorting by that pair orders
  // them as the exact values would wherever it matters for painting.
  std::vector<std::pair<i64, i64>> xs;
  std::vector<Run> runs;
  const std::size_t count = pts.size();
  const i64 y1 = p.last_row(maxy);
  for (i64 y = p.first_row(miny); y <= y1; ++y) {
    xs.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const Point& u = pts[i == 0 ? count - 1 : i - 1];
      const Point& v = pts[i];
      if (u.y == v.y) {
        // A horizontal edge is all boundary.
        if (y == u.y) runs.push_back(Run{y, std::min(u.x, v.x), std::max(u.x, v.x)});
        continue;
      }
      const Point& top = u.y < v.y ? u : v;
      const Point& bot = u.y < v.y ? v : u;
      // Edges cross the half-open rows [top, bottom); the bottom corner is
      // added as a boundary point so that it is never lost.
      if (y == bot.y) runs.push_back(Run{y, bot.x, bot.x});
      if (y < top.y || y >= bot.y) continue;
      const i128 num = i128(y - top.y) * (i64(bot.x) - top.x);
      const i64 den = i64(bot.y) - top.y;
      xs.emplace_back(top.x + i64(floor_div(num, den)), top.x + i64(ceil_div(num, den)));
    }
    std::sort(xs.begin(), xs.end());
    // Even-odd: inside between crossings 1–2, 3–4, …; pixels on a crossing
    // count as inside.
    for (std::size_t j = 0; j + 1 < xs.size(); j += 2)
      if (xs[j].second <= xs[j + 1].first) runs.push_back(Run{y, xs[j].second, xs[j + 1].first});
  }
  paint_runs(p, runs);
}

void polygon_outline(Painter& p, std::span<const Point> pts, i64 width) {
  std::vector<Run> runs;
  const Box& clip = p.clip();
  auto row = [&](i64 y, i64 x0, i64 x1) {
    if (y < clip.y || y >= clip.bottom()) return;
    x0 = std::max(x0, clip.x);
    x1 = std::min(x1, clip.right() - 1);
    if (x0 <= x1) runs.push_back(Run{y, x0, x1});
  };
  auto column = [&](i64 x, i64 y0, i64 y1) {
    if (x < clip.x || x >= clip.right()) return;
    y0 = std::max(y0, clip.y);
    y1 = std::min(y1, clip.bottom() - 1);
    for (i64 y = y0; y <= y1; ++y) runs.push_back(Run{y, x, x});
  };
  const std::size_t count = pts.size();
  for (std::size_t i = 0; i < count; ++i)
    line_runs(clip, pts[i == 0 ? count - 1 : i - 1], pts[i], width, row, column);
  paint_runs(p, runs);
}

// A box holding every pixel a line of `width` through `pts` may paint.
Rect points_box(std::span<const Point> pts, int width) {
  i64 x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (Point q : pts) {
    x0 = std::min<i64>(x0, q.x);
    y0 = std::min<i64>(y0, q.y);
    x1 = std::max<i64>(x1, q.x);
    y1 = std::max<i64>(y1, q.y);
  }
  const i64 m = i64(width) + 2;
  const auto clamp = [](i64 v) {
    return static_cast<int>(std::clamp<i64>(v, -(1 << 29), 1 << 29));
  };
  const int l = clamp(x0 - m), t = clamp(y0 - m);
  return Rect{l, t, clamp(x1 + m + 1) - l, clamp(y1 + m + 1) - t};
}

}  // namespace

void draw_rect(Surface& dst, Color c, Rect r, int width, int radius, Paint mode) {
  if (dst.recording()) {
    dst.record(KeyHash(10).add(c).add(r).add(width).add(radius).add(int(mode)).value(), r);
    return;
  }
  Painter p(dst, c, mode);
  const Box b = box(r);
  if (b.empty() || width < 0 || !p.live() || !p.limit_to(b)) return;
  const i64 side = std::min(b.w, b.h);
  const i64 rad = std::clamp<i64>(radius, 0, side / 2);
  // A border that would meet itself fills the rectangle.
  const bool ring = width > 0 && 2 * i64(width) < side;
  const Box in{b.x + width, b.y + width, b.w - 2 * i64(width), b.h - 2 * i64(width)};
  const i64 irad = std::max<i64>(0, rad - width);
  const i64 y1 = p.last_row(b.bottom() - 1);
  for (i64 y = p.first_row(b.y); y <= y1; ++y) {
    i64 l, rr;
    rounded_row(b, rad, y, l, rr);
    if (ring && y >= in.y && y < in.bottom()) {
      i64 il, ir;
      rounded_row(in, irad, y, il, ir);
      p.hspan(y, l, std::max(il, l) - 1);
      p.hspan(y, std::min(ir, rr) + 1, rr);
    } else {
      p.hspan(y, l, rr);
    }
  }
}

void draw_circle(Surface& dst, Color c, Point center, int radius, int width, Paint mode) {
  if (radius < 1 || width < 0) return;
  if (dst.recording()) {
    dst.record(KeyHash(11).add(c).add(center).add(radius).add(width).add(int(mode)).value(),
               Rect{center.x - radius - 1, center.y - radius - 1, 2 * radius + 2, 2 * radius + 2});
    return;
  }
  Painter p(dst, c, mode);
  const i64 rad = radius;
  ellipse_shape(p, Box{center.x - rad, center.y - rad, 2 * rad, 2 * rad}, width);
}

void draw_ellipse(Surface& dst, Color c, Rect r, int width, Paint mode) {
  if (dst.recording()) {
    dst.record(KeyHash(12).add(c).add(r).add(width).add(int(mode)).value(), r.inflate(2, 2));
    return;
  }
  Painter p(dst, c, mode);
  ellipse_shape(p, box(r), width);
}

void draw_line(Surface& dst, Color c, Point a, Point b, int width, Paint mode) {
  if (dst.recording()) {
    const Point ends[] = {a, b};
    if (width >= 1)
      dst.record(KeyHash(13).add(c).add(a).add(b).add(width).add(int(mode)).value(),
                 points_box(ends, width));
    return;
  }
  Painter p(dst, c, mode);
  if (width < 1 || !p.live() || !p.limit_to(p.clip())) return;
  // Runs of one line lie on distinct rows (or columns), so none overlap.
  line_runs(
      p.clip(), a, b, width, [&](i64 y, i64 x0, i64 x1) { p.hspan(y, x0, x1); },
      [&](i64 x, i64 y0, i64 y1) { p.vspan(x, y0, y1); });
}

void draw_polygon(Surface& dst, Color c, std::span<const Point> pts, int width, Paint mode) {
  if (dst.recording()) {
    if (pts.size() < 3 || width < 0) return;
    KeyHash key(14);
    key.add(c).add(width).add(int(mode));
    for (Point q : pts) key.add(q);
    dst.record(key.value(), points_box(pts, width));
    return;
  }
  Painter p(dst, c, mode);
  if (pts.size() < 3 || width < 0 || !p.live() || !p.limit_to(p.clip())) return;
  if (width == 0)
    polygon_fill(p, pts);
  else
    polygon_outline(p, pts, width);
}

}  // namespace tv::gfx
