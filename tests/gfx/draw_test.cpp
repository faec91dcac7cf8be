/*
 * Checks the drawing primitives (rectangles, circles, ellipses, lines and polygons) and the
 * blend_pixel and blend_over_opaque pixel formulas. Probe tests name pixels that must and must not
 * be painted. Reference tests rebuild coverage from a definition: the pixel-centre ellipse rule,
 * an error-stepping line loop, and an even-odd polygon test that also counts edges. shapes()
 * supplies overlapping primitives that take a colour and a Paint mode. mask_of draws one in
 * Replace mode on a clear surface to get its coverage, and the blend, clip and cover tests require
 * other modes to touch exactly that set of pixels.
 */
#include "gfx/draw.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tv::gfx {

void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// kInk is opaque white. painted() compares against it exactly, so blended pixels never count as
// painted.
const Color kInk(255, 255, 255);
// Fully transparent black, which is what untouched pixels of a new surface read as.
const Color kClear(0, 0, 0, 0);

using DrawFn = std::function<void(Surface&, Color, Paint)>;

struct Shape {
  std::string name;
  DrawFn draw;
};

// The five points are listed in star order, so the polygon's edges cross one another.
const std::vector<Point> kStar = {{32, 4}, {44, 58}, {6, 22}, {58, 22}, {20, 58}};

// Shapes whose parts meet or overlap, used by the tests that hold for every
// primitive (clip, single blending).
std::vector<Shape> shapes() {
  // Every shape lies inside 64 × 64 and forwards both colour and mode, so one list serves both
  // Replace and Blend tests.
  return {
      {"filled rect",
       [](Surface& s, Color c, Paint m) {
         draw_rect(s, c, {5, 6, 40, 30}, 0, 0, m);
       }},
      {"rect border",
       [](Surface& s, Color c, Paint m) {
         draw_rect(s, c, {5, 6, 40, 30}, 3, 0, m);
       }},
      {"rounded fill",
       [](Surface& s, Color c, Paint m) {
         draw_rect(s, c, {5, 6, 40, 30}, 0, 9, m);
       }},
      {"rounded border",
       [](Surface& s, Color c, Paint m) {
         draw_rect(s, c, {5, 6, 40, 30}, 2, 6, m);
       }},
      {"rounded border wider than radius",
       [](Surface& s, Color c, Paint m) {
         draw_rect(s, c, {5, 6, 40, 30}, 5, 3, m);
       }},
      {"disc",
       [](Surface& s, Color c, Paint m) {
         draw_circle(s, c, {30, 30}, 17, 0, m);
       }},
      {"ring",
       [](Surface& s, Color c, Paint m) {
         draw_circle(s, c, {30, 30}, 17, 3, m);
       }},
      {"thin ring",
       [](Surface& s, Color c, Paint m) {
         draw_circle(s, c, {30, 30}, 9, 1, m);
       }},
      {"ellipse",
       [](Surface& s, Color c, Paint m) {
         draw_ellipse(s, c, {7, 11, 41, 24}, 0, m);
       }},
      {"ellipse ring",
       [](Surface& s, Color c, Paint m) {
         draw_ellipse(s, c, {7, 11, 41, 24}, 4, m);
       }},
      {"steep thick line",
       [](Surface& s, Color c, Paint m) {
         draw_line(s, c, {9, 58}, {27, 3}, 4, m);
       }},
      {"shallow thick line",
       [](Surface& s, Color c, Paint m) {
         draw_line(s, c, {60, 20}, {2, 41}, 5, m);
       }},
      {"star fill", [](Surface& s, Color c, Paint m) { draw_polygon(s, c, kStar, 0, m); }},
      {"star outline", [](Surface& s, Color c, Paint m) { draw_polygon(s, c, kStar, 3, m); }},
  };
}

bool painted(const Surface& s, int x, int y) { return s.get_at(x, y) == kInk; }

// The mask is row-major, with index y * 64 + x, and is drawn in Replace mode so that only pixels
// equal to kInk count.
std::vector<bool> mask_of(const Shape& shape) {
  Surface s(64, 64);
  shape.draw(s, kInk, Paint::Replace);
  std::vector<bool> m;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) m.push_back(painted(s, x, y));
  return m;
}

TEST(BlendPixel, SourceOverByTheFormula) {
  struct Case {
    Color dst, src, want;
  };
  // Colours are packed, blended and unpacked, so each case also checks the round trip through pack
  // and unpack.
  const Case cases[] = {
      // A transparent source keeps the target, an opaque one replaces it.
      {Color(10, 20, 30, 40), Color(200, 100, 50, 0), Color(10, 20, 30, 40)},
      {Color(10, 20, 30, 40), Color(200, 100, 50, 255), Color(200, 100, 50, 255)},
      // Over a transparent target the source stays as it is.
      {Color(0, 0, 0, 0), Color(255, 0, 0, 128), Color(255, 0, 0, 128)},
      // Half red over opaque blue: (255 × 128 + 0) / 255 and 255 × 127 / 255, rounded.
      {Color(0, 0, 255, 255), Color(255, 0, 0, 128), Color(128, 0, 127, 255)},
      // Both translucent: out_a = 100 + 200 × 155 / 255 = 221.6…→222;
      // r = (200 × 100 + 10 × 200 × 155 / 255) / 221.57 = 96.25→96, and so on.
      {Color(10, 20, 30, 200), Color(200, 100, 50, 100), Color(96, 56, 39, 222)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unpack(blend_pixel(pack(c.dst), pack(c.src))), c.want)
        << "src " << int(c.src.a) << " over dst " << int(c.dst.a);
}

TEST(BlendPixel, OpaqueTargetShortcutMatchesTheDivisionForEveryValue) {
  // Every (source, target, source alpha) for one channel, the others held
  // apart so that a carry between the channels would show.
  for (std::uint32_t sa = 0; sa < 256; ++sa)
    for (std::uint32_t s = 0; s < 256; ++s)
      for (std::uint32_t d = 0; d < 256; ++d) {
        const std::uint32_t src = (sa << 24) | (s << 16) | ((255 - s) << 8) | s;
        const std::uint32_t dst = 0xFF000000u | (d << 16) | (d << 8) | (255 - d);
        // The formula with plain division, rounded to nearest.
        const std::uint32_t x = s * sa + d * (255 - sa), y = (255 - s) * sa + d * (255 - sa),
                            z = s * sa + (255 - d) * (255 - sa);
        // (2x + 255) / 510 rounds x / 255 to the nearest integer, with halves going up. For the
        // half-red case, x = 255 × 128 = 32640 gives (65280 + 255) / 510 = 128.
        const std::uint32_t want = 0xFF000000u | ((2 * x + 255) / 510) << 16 |
                                   ((2 * y + 255) / 510) << 8 | (2 * z + 255) / 510;
        ASSERT_EQ(blend_over_opaque(dst, src), want) << sa << " " << s << " " << d;
        // The general blend_pixel is held to the same result only for source alphas 1 to 254.
        if (sa != 0 && sa != 255) {
          ASSERT_EQ(blend_pixel(dst, src), want) << sa << " " << s << " " << d;
        }
      }
}

TEST(Draw, ProbesInsideOnTheEdgeAndOutside) {
  struct Case {
    std::string name;
    std::function<void(Surface&)> draw;
    std::vector<Point> in, out;
  };
  // The triangle is small enough to probe its corners and its sloped edges directly.
  static const std::vector<Point> kTriangle = {{32, 22}, {28, 28}, {36, 28}};
  const Case cases[] = {
      {"filled rect",
       [](Surface& s) {
         draw_rect(s, kInk, {10, 10, 20, 10});
       },
       {{10, 10}, {29, 19}, {20, 15}},
       {{9, 10}, {30, 10}, {10, 20}, {10, 9}}},
      {"2-px border",
       [](Surface& s) {
         draw_rect(s, kInk, {10, 10, 20, 10}, 2);
       },
       {{10, 10}, {11, 11}, {28, 15}, {20, 18}, {29, 19}},
       {{12, 12}, {20, 15}, {27, 17}, {30, 15}}},
      {"border meeting itself fills",
       [](Surface& s) {
         // A 6 px wide rectangle with a 3 px border on each side leaves no inside, so columns 10
         // to 15 are all painted.
         draw_rect(s, kInk, {10, 10, 6, 20}, 3);
       },
       {{12, 20}, {13, 20}},
       {{16, 20}}},
      // Corner discs centred on (15, 15): pixel centre (11.5, 11.5) is 4.95 away.
      {"rounded fill",
       [](Surface& s) {
         // Pixel (10, 10) has its centre 7.07 from the corner centre, so it is left out. (11, 11)
         // is 4.95 away, so it is painted.
         draw_rect(s, kInk, {10, 10, 20, 20}, 0, 5);
       },
       {{11, 11}, {10, 15}, {13, 10}, {28, 28}, {20, 20}},
       {{10, 10}, {10, 12}, {12, 10}, {29, 29}}},
      // Inner corner of radius 3 around the same centre keeps the 2-px width.
      {"rounded border",
       [](Surface& s) {
         draw_rect(s, kInk, {10, 10, 20, 20}, 2, 5);
       },
       {{15, 10}, {11, 11}, {12, 12}, {29, 20}},
       {{10, 10}, {15, 12}, {13, 13}, {20, 20}}},
      {"radius clamped to half the smaller side",
       [](Surface& s) {
         // A 20 × 8 rectangle with radius 100 gets radius 4. Corner (10, 10) stays clear while
         // (10, 13) is painted.
         draw_rect(s, kInk, {10, 10, 20, 8}, 0, 100);
       },
       {{10, 13}, {10, 14}, {29, 13}, {20, 10}},
       {{10, 10}, {10, 17}, {29, 10}}},
      {"disc r=12",
       [](Surface& s) {
         // Pixel centres 20.5 and 43.5 lie 11.5 from the centre 32, inside radius 12. Centres 19.5
         // and 44.5 lie 12.5 away, outside.
         draw_circle(s, kInk, {32, 32}, 12);
       },
       {{20, 32}, {43, 32}, {32, 20}, {32, 43}, {24, 24}, {32, 32}},
       {{19, 32}, {44, 32}, {32, 19}, {32, 44}, {23, 23}}},
      {"ring r=12 w=2",
       [](Surface& s) {
         draw_circle(s, kInk, {32, 32}, 12, 2);
       },
       {{20, 32}, {21, 32}, {43, 32}, {32, 20}},
       {{22, 32}, {32, 32}, {19, 32}}},
      {"width >= radius is a disc",
       [](Surface& s) {
         // Width 4 equals radius 4, so there is no inner hole and the centre (32, 32) is painted.
         draw_circle(s, kInk, {32, 32}, 4, 4);
       },
       {{28, 32}, {32, 32}, {31, 31}},
       {{27, 32}, {36, 32}}},
      {"radius 1 is 2x2",
       [](Surface& s) {
         // The four pixels around (32, 32) have centres 0.707 from it, inside radius 1. The next
         // ring out is at least 1.58 away.
         draw_circle(s, kInk, {32, 32}, 1);
       },
       {{31, 31}, {32, 31}, {31, 32}, {32, 32}},
       {{30, 31}, {33, 32}, {31, 30}, {32, 33}}},
      {"ellipse",
       [](Surface& s) {
         draw_ellipse(s, kInk, {6, 4, 20, 24});
       },
       {{16, 16}, {6, 16}, {25, 16}, {16, 4}, {16, 27}},
       {{5, 16}, {26, 16}, {6, 4}, {16, 28}}},
      {"ellipse ring",
       [](Surface& s) {
         draw_ellipse(s, kInk, {6, 4, 20, 24}, 2);
       },
       {{6, 16}, {7, 16}, {25, 16}},
       {{8, 16}, {16, 16}, {5, 16}}},
      {"ellipse one pixel wide",
       [](Surface& s) {
         // A 1 px wide box gives a single column at x 30 running over the box's full height.
         draw_ellipse(s, kInk, {30, 10, 1, 9});
       },
       {{30, 10}, {30, 18}},
       {{29, 14}, {31, 14}, {30, 19}}},
      {"3-px vertical line",
       [](Surface& s) {
         draw_line(s, kInk, {16, 28}, {16, 4}, 3);
       },
       {{15, 4}, {16, 16}, {17, 28}},
       {{14, 10}, {18, 10}, {16, 3}, {16, 29}}},
      // Even widths add the extra pixel below (right of) the line.
      {"2-px horizontal line",
       [](Surface& s) {
         draw_line(s, kInk, {40, 50}, {60, 50}, 2);
       },
       {{40, 50}, {60, 51}},
       {{40, 49}, {40, 52}, {39, 50}, {61, 50}}},
      {"4-px vertical line",
       [](Surface& s) {
         // Width 4 puts one pixel left of column 30 and two to its right, covering 29 to 32.
         draw_line(s, kInk, {30, 5}, {30, 15}, 4);
       },
       {{29, 5}, {32, 15}},
       {{28, 10}, {33, 10}, {30, 4}}},
      {"single point, 3 px",
       [](Surface& s) {
         draw_line(s, kInk, {5, 5}, {5, 5}, 3);
       },
       {{4, 5}, {5, 5}, {6, 5}},
       {{5, 4}, {5, 6}, {3, 5}}},
      {"triangle",
       [](Surface& s) { draw_polygon(s, kInk, kTriangle); },
       {{32, 22}, {28, 28}, {36, 28}, {29, 27}, {32, 25}},
       {{31, 22}, {33, 22}, {32, 29}, {28, 27}}},
      {"triangle outline",
       [](Surface& s) { draw_polygon(s, kInk, kTriangle, 1); },
       {{32, 22}, {30, 28}, {34, 25}},
       {{32, 26}, {32, 21}}},
  };
  for (const Case& c : cases) {
    Surface s(64, 64);
    // Each surface starts clear, so any painted out-point fails the exact comparison with kClear.
    c.draw(s);
    for (Point p : c.in)
      EXPECT_TRUE(painted(s, p.x, p.y)) << c.name << " (" << p.x << "," << p.y << ")";
    for (Point p : c.out)
      EXPECT_EQ(s.get_at(p.x, p.y), kClear) << c.name << " (" << p.x << "," << p.y << ")";
  }
}

TEST(Draw, DegenerateArgumentsDrawNothing) {
  const std::vector<Point> two = {{1, 1}, {30, 30}};
  // The cases are a zero radius, a negative width, a zero or negative size, a zero line width, a
  // two-point polygon and a fully transparent ink in Blend mode.
  const std::function<void(Surface&)> cases[] = {
      [](Surface& s) {
        draw_circle(s, kInk, {10, 10}, 0);
      },
      [](Surface& s) {
        draw_circle(s, kInk, {10, 10}, 5, -1);
      },
      [](Surface& s) {
        draw_rect(s, kInk, {5, 5, 0, 10});
      },
      [](Surface& s) {
        draw_rect(s, kInk, {5, 5, 10, -3});
      },
      [](Surface& s) {
        draw_rect(s, kInk, {5, 5, 10, 10}, -1);
      },
      [](Surface& s) {
        draw_ellipse(s, kInk, {5, 5, 0, 7});
      },
      [](Surface& s) {
        draw_line(s, kInk, {1, 1}, {20, 20}, 0);
      },
      [&](Surface& s) { draw_polygon(s, kInk, two); },
      [](Surface& s) {
        // Blending an alpha-0 colour must leave even a clear target exactly as it was.
        draw_rect(s, kInk.with_alpha(0), {0, 0, 32, 32}, 0, 0, Paint::Blend);
      },
  };
  for (const auto& draw : cases) {
    Surface s(32, 32);
    draw(s);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(s.get_at(x, y), kClear) << x << "," << y;
  }
}

// The pixel rule of circles and ellipses, checked pixel by pixel against its
// definition for many sizes, odd and even.
TEST(Draw, EllipsesFollowThePixelCentreRule) {
  auto inside = [](Rect e, int x, int y) {
    const double cx = e.x + e.w / 2.0, cy = e.y + e.h / 2.0;
    // The pixel centre is mapped into the unit circle of the ellipse. For a 20 × 24 box at (6, 4),
    // pixel (6, 16) maps to u = (6.5 − 16) / 10 = −0.95, which is inside.
    const double u = (x + 0.5 - cx) / (e.w / 2.0), v = (y + 0.5 - cy) / (e.h / 2.0);
    // The 1e-12 slack keeps centres that lie exactly on the boundary from failing by
    // floating-point rounding.
    return u * u + v * v <= 1.0 + 1e-12;
  };
  for (int w = 1; w <= 23; w += 2)
    for (int h : {1, 2, 5, 8, 13, 20}) {
      // Widths are odd, and adding h % 3 to them mixes in even widths too, so both centre parities
      // are covered.
      const Rect e{3, 4, w + (h % 3), h};
      Surface s(32, 32);
      draw_ellipse(s, kInk, e);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
          ASSERT_EQ(painted(s, x, y), inside(e, x, y))
              << e.w << "x" << e.h << " at " << x << "," << y;
    }
  for (int r = 1; r <= 15; ++r)
    for (int width : {0, 1, 2, 5}) {
      Surface s(34, 34);
      draw_circle(s, kInk, {17, 16}, r, width);
      for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 34; ++x) {
          const double dx = x + 0.5 - 17, dy = y + 0.5 - 16, d2 = dx * dx + dy * dy;
          // An inner radius of 0 or below means a full disc. For r = 12 and width 2, the inner
          // radius is 10, and a pixel is painted when its centre distance d satisfies 10 < d ≤ 12.
          const int inner = width == 0 ? 0 : r - width;
          const bool want = d2 <= double(r) * r && (inner <= 0 || d2 > double(inner) * inner);
          ASSERT_EQ(painted(s, x, y), want) << "r=" << r << " w=" << width << " " << x << "," << y;
        }
    }
}

TEST(Draw, ThinLinesFollowTheBresenhamPath) {
  // The first line is also drawn reversed, which pins down the path in both directions.
  const std::pair<Point, Point> lines[] = {{{3, 5}, {33, 9}},
                                           {{33, 9}, {3, 5}},
                                           {{2, 30}, {9, 1}},
                                           {{20, 20}, {2, 2}},
                                           {{0, 7}, {31, 8}}};
  for (const auto& [a, b] : lines) {
    Surface s(40, 40);
    draw_line(s, kInk, a, b);
    // The error-accumulating loop, step by step.
    Surface want(40, 40);
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // Error starts at half the larger delta, negated when y changes more. Each step moves x, y or
    // both by comparing the old error against −dx and dy.
    int err = (dx > dy ? dx : -dy) / 2;
    for (;;) {
      want.set_at(x, y, kInk);
      if (x == b.x && y == b.y) break;
      const int e2 = err;
      if (e2 > -dx) err -= dy, x += sx;
      if (e2 < dy) err += dx, y += sy;
    }
    for (int py = 0; py < 40; ++py)
      for (int px = 0; px < 40; ++px)
        ASSERT_EQ(s.get_at(px, py), want.get_at(px, py)) << px << "," << py;
  }
}

TEST(Draw, PolygonFillCoversInsideAndEdgePixels) {
  // Reference: the point (x, y) is inside by the even-odd rule or on an edge.
  auto on_edge = [](Point p, Point a, Point b) {
    // The cross product is computed in 64 bits so it is exact. A zero cross product together with
    // the bounding-box test means the point lies on segment ab.
    const long long cross = 1LL * (b.x - a.x) * (p.y - a.y) - 1LL * (b.y - a.y) * (p.x - a.x);
    return cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
  };
  auto covered = [&](const std::vector<Point>& poly, int x, int y) {
    bool in = false;
    // j trails i, so the pairs run through every edge, including the closing one from the last
    // point back to the first.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
      const Point a = poly[j], b = poly[i];
      // Pixels on an edge count even where the even-odd rule would put them outside.
      if (on_edge({x, y}, a, b)) return true;
      // The half-open test on y keeps a shared vertex from toggling twice. x must lie left of
      // where the edge crosses row y.
      if ((a.y > y) != (b.y > y) && x < a.x + double(y - a.y) * (b.x - a.x) / double(b.y - a.y))
        in = !in;
    }
    return in;
  };
  const std::vector<std::vector<Point>> polys = {
      {{3, 3}, {30, 8}, {20, 30}, {5, 20}},
      {{3, 3}, {30, 3}, {30, 10}, {15, 10}, {15, 30}, {3, 30}},  // L shape
      {{16, 2}, {20, 30}, {2, 10}, {30, 10}, {6, 30}},           // star, hollow centre
      {{2, 2}, {30, 2}, {16, 16}, {30, 30}, {2, 30}, {16, 16}},  // bow tie
      {{5, 28}, {10, 5}, {15, 28}, {20, 5}, {25, 28}},           // W
  };
  for (const auto& poly : polys) {
    Surface s(32, 32);
    draw_polygon(s, kInk, poly);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(painted(s, x, y), covered(poly, x, y))
            << "polygon from (" << poly[0].x << "," << poly[0].y << ") at " << x << "," << y;
  }
}

TEST(Draw, BlendModePaintsEachPixelOnce) {
  const Color bg(0, 0, 255), ink(255, 0, 0, 128);
  // Half red over opaque blue, blended once, gives (128, 0, 127, 255). A pixel blended twice would
  // differ.
  const Color once = unpack(blend_pixel(pack(bg), pack(ink)));
  ASSERT_EQ(once, Color(128, 0, 127, 255));
  for (const Shape& shape : shapes()) {
    // Every pixel in the shape's Replace mask must be blended exactly once, even where the shape's
    // parts overlap. Every other pixel must stay blue.
    const std::vector<bool> mask = mask_of(shape);
    Surface s(64, 64);
    s.fill(bg);
    shape.draw(s, ink, Paint::Blend);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(s.get_at(x, y), mask[size_t(y * 64 + x)] ? once : bg)
            << shape.name << " at " << x << "," << y;
  }
}

TEST(Draw, BlendModeMatchesBlendPixelOverAnyTarget) {
  Surface s(256, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 256; ++x) {
      // Each row has a single target alpha, from opaque through 0, 1, half and 254. Odd rows hold
      // runs of 16 equal pixels and even rows change at every pixel.
      const int alphas[] = {255, 0, 1, 128, 254, 77};
      // Runs of equal pixels and changing ones.
      const int v = y % 2 == 0 ? x : (x / 16) * 16;
      s.set_at(x, y, Color(v, 255 - v, (v * 7) % 256, alphas[y]));
    }
  for (const Color ink : {Color(255, 0, 0, 128), Color(10, 200, 90, 1), Color(255, 255, 255, 254),
                          Color(3, 4, 5, 255)}) {
    Surface t = s.copy();
    // The fill covers the whole surface, so every pixel must equal one blend_pixel of its own
    // target colour with ink.
    draw_rect(t, ink, t.rect(), 0, 0, Paint::Blend);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 256; ++x)
        ASSERT_EQ(pack(t.get_at(x, y)), blend_pixel(pack(s.get_at(x, y)), pack(ink)))
            << x << "," << y << " ink alpha " << int(ink.a);
  }
}

TEST(Draw, TranslucentRectsOverAnOpaqueTargetAtTheEdges) {
  // Fills clipped at every edge, a single pixel, a single column, odd widths
  // and empty rectangles, at the alphas where shortcuts could go wrong.
  Surface base(13, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) base.set_at(x, y, Color((x * 41) % 256, y * 23, 255 - x, 255));
  struct Case {
    Rect r, clip;
  };
  const Rect all{0, 0, 13, 11};
  const Case cases[] = {
      {{-3, 2, 7, 5}, all},
      {{9, 2, 10, 5}, all},
      {{2, -4, 5, 6}, all},
      {{2, 8, 5, 9}, all},
      {{-1, -1, 15, 13}, all},
      {{5, 5, 1, 1}, all},
      {{4, 0, 1, 11}, all},
      {{1, 3, 9, 1}, all},
      {{5, 5, 0, 4}, all},
      {{5, 5, 3, -1}, all},
      {{0, 0, 13, 11}, {1, 2, 11, 7}},
      {{0, 0, 13, 11}, {12, 10, 1, 1}},
  };
  // Alphas 0, 1, 128, 254 and 255 are the values where shortcuts for transparent, opaque or
  // near-edge inks could differ from the formula.
  for (const int alpha : {0, 1, 128, 254, 255}) {
    const Color ink(250, 7, 133, alpha);
    for (const Case& c : cases) {
      Surface s = base.copy();
      s.set_clip(c.clip);
      draw_rect(s, ink, c.r, 0, 0, Paint::Blend);
      // The guard on c.r.empty() below makes empty rectangles expect no change at all, whatever
      // intersect returns for them.
      const Rect hit = c.r.intersect(c.clip);
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
          const std::uint32_t was = pack(base.get_at(x, y));
          ASSERT_EQ(pack(s.get_at(x, y)),
                    !c.r.empty() && hit.contains(x, y) ? blend_pixel(was, pack(ink)) : was)
              << "rect " << c.r.x << "," << c.r.y << " " << c.r.w << "x" << c.r.h << " alpha "
              << alpha << " at " << x << "," << y;
        }
    }
  }
}

TEST(Draw, ReplaceModeSetsAlphaAsGiven) {
  Surface s(8, 8);
  s.fill(Color(9, 9, 9));
  // With no Paint argument, the circle replaces pixels, alpha included.
  draw_circle(s, Color(200, 100, 0, 60), {4, 4}, 2);
  EXPECT_EQ(s.get_at(4, 4), Color(200, 100, 0, 60));
  EXPECT_EQ(s.get_at(0, 0), Color(9, 9, 9));
}

TEST(Draw, EveryShapeRespectsTheClip) {
  // The clip cuts through every shape in the list.
  const Rect clip{15, 12, 20, 25};
  for (const Shape& shape : shapes()) {
    const std::vector<bool> mask = mask_of(shape);
    Surface s(64, 64);
    // Each painted pixel must be both inside the clip and in the shape's unclipped mask.
    s.set_clip(clip);
    shape.draw(s, kInk, Paint::Replace);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(painted(s, x, y), clip.contains(x, y) && mask[size_t(y * 64 + x)])
            << shape.name << " at " << x << "," << y;

    Surface outside(64, 64);
    // A clip lying wholly outside the surface must stop both Replace and Blend drawing.
    outside.set_clip({100, 100, 10, 10});
    shape.draw(outside, kInk, Paint::Replace);
    shape.draw(outside, kInk.with_alpha(90), Paint::Blend);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(outside.get_at(x, y), kClear) << shape.name;
  }
}

// Covered pixels keep what they held; every other pixel comes out as drawn
// without covers. Each set of covers is met by the shapes differently: they
// overlap, run off the surface and one spans a whole row band; one cover is
// exactly the box of the rectangles and holds the ellipses' boxes; covers
// meet no shape; a grid of more covers than a shape picks.
TEST(Draw, EveryShapeLeavesCoveredPixelsAlone) {
  std::vector<Rect> grid;
  // The grid has 11 rows of 9 covers, 99 in all, which is more than 32. The loop below lets
  // covered pixels be drawn for such sets.
  for (int y = 1; y < 64; y += 6)
    for (int x = 1; x < 64; x += 7) grid.push_back({x, y, 3, 2});
  // The first set overlaps and runs off the surface. The second is exactly the rectangles' box
  // plus a larger one. The third meets no shape.
  const std::vector<std::vector<Rect>> cover_sets = {
      {{10, 10, 20, 8}, {20, 14, 30, 10}, {0, 40, 64, 3}, {55, 50, 30, 30}},
      {{5, 6, 40, 30}, {2, 2, 60, 40}},
      {{62, 0, 2, 2}, {0, 62, 3, 2}},
      grid,
  };
  auto background = [](Surface& s) {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) s.set_at(x, y, Color(x * 4, y * 4, 90));
  };
  for (std::size_t set = 0; set < cover_sets.size(); ++set) {
    const std::vector<Rect>& covers = cover_sets[set];
    auto covered = [&](int x, int y) {
      for (const Rect& c : covers)
        if (c.contains(x, y)) return true;
      return false;
    };
    for (const Paint mode : {Paint::Replace, Paint::Blend})
      for (const Shape& shape : shapes()) {
        Surface want(64, 64), got(64, 64);
        background(want);
        background(got);
        // Blend uses a translucent ink, so a covered pixel that was wrongly blended differs from
        // the background.
        const Color ink = mode == Paint::Blend ? Color(250, 20, 120, 140) : kInk;
        shape.draw(want, ink, mode);
        {
          CoverScope scope(got);
          for (const Rect& c : covers) scope.add(c);
          shape.draw(got, ink, mode);
        }
        // The covers last only as long as the CoverScope, and the surface has none left once it
        // ends.
        EXPECT_TRUE(got.covered().empty());
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 64; ++x) {
            const Color kept(x * 4, y * 4, 90);
            // Past the covers a shape picks, a covered pixel may be drawn.
            if (covers.size() > 32 && covered(x, y) && got.get_at(x, y) == want.get_at(x, y))
              continue;
            // A covered pixel must keep the background. Every other pixel must match the drawing
            // made without covers.
            ASSERT_EQ(got.get_at(x, y), covered(x, y) ? kept : want.get_at(x, y))
                << shape.name << (mode == Paint::Blend ? " blended" : "") << ", covers " << set
                << ", at " << x << "," << y;
          }
      }
  }
}

// A row met by more covers than can be sorted still paints every pixel
// outside them.
TEST(Draw, RowsMetByManyCoversStillPaintTheRest) {
  Surface want(64, 4), got(64, 4);
  want.fill(Color(10, 20, 30));
  got.fill(Color(10, 20, 30));
  // The translucent fill is blended over an opaque ground, so every written pixel differs from the
  // ground.
  draw_rect(want, Color(200, 0, 0, 100), want.rect(), 0, 0, Paint::Blend);
  CoverScope scope(got);
  // The covers are added right to left, at x 62, 59 and down to 2, which makes 21 one-pixel covers
  // on rows 1 and 2.
  for (int x = 62; x >= 2; x -= 3) scope.add({x, 1, 1, 2});
  draw_rect(got, Color(200, 0, 0, 100), got.rect(), 0, 0, Paint::Blend);
  // Rows 0 and 3, and columns with x % 3 ≠ 2, are outside every cover and must match. Covered
  // pixels are not checked.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x)
      if (y == 0 || y == 3 || x % 3 != 2) ASSERT_EQ(got.get_at(x, y), want.get_at(x, y)) << x;
}

TEST(Draw, FarAwayCoordinatesStayExact) {
  Surface s(16, 16);
  // The diagonal from very far off must still pass exactly through the pixels where x == y.
  draw_line(s, kInk, {-1000000000, -1000000000}, {1000000000, 1000000000});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(painted(s, x, y), x == y) << x << "," << y;

  Surface big(16, 16);
  // Each call below uses values at the int limits. Together they must leave every pixel of the
  // small surface painted, and since all of them replace with the same ink, it is enough that some
  // call painted each pixel.
  draw_circle(big, kInk, {8, 8}, INT_MAX);
  draw_ellipse(big, kInk, {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  draw_rect(big, kInk, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 5, INT_MAX);
  // The three corners of this triangle sit at the extremes of int.
  const std::vector<Point> wide = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}};
  draw_polygon(big, kInk, wide, 2);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_TRUE(painted(big, x, y)) << x << "," << y;
}

TEST(Draw, InvalidSurfaceIsIgnored) {
  // A default-built Surface is not valid. Each draw call below must return without effect, and the
  // surface stays invalid.
  Surface none;
  draw_rect(none, kInk, {0, 0, 10, 10});
  draw_circle(none, kInk, {5, 5}, 4, 0, Paint::Blend);
  draw_line(none, kInk, {0, 0}, {9, 9}, 3);
  draw_polygon(none, kInk, kStar);
  EXPECT_FALSE(none.valid());
}

}  // namespace
}  // namespace tv::gfx
