/*
 * Checks the recording mode of Surface, in which draw calls go into a DrawLog as entries of a key
 * and a box instead of into pixels. It also checks damage_between, which turns the differences
 * between two logs into at most a given number of rectangles, and Surface's limit, stamp and view
 * behaviour. ops() lists each drawing primitive once, so a single loop can paint it for real on
 * one surface and record it on an identical one. changed_box and holds turn pixel differences into
 * a rectangle and test whether one rectangle lies inside another. The key tests demand that equal
 * drawing gives equal entries and that any input the pixels depend on changes them.
 */
#include "gfx/draw_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv::gfx {
namespace {

const Color kGround(10, 20, 30);

// A picture with opaque, translucent and clear pixels.
Surface sprite() {
  Surface s(10, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) s.set_at(x, y, Color(25 * x, 30 * y, 90, (x * 40 + y * 9) % 256));
  return s;
}

// Op holds one drawing call by name. Every call draws onto the given surface, and the blit calls
// also read the given source.
struct Op {
  const char* name;
  std::function<void(Surface&, const Surface&)> draw;
  // When this is false, the boxes an op records may leave the clip, and only their coverage of
  // painted pixels is checked. set_at is the only op marked so.
  bool keeps_to_clip = true;
};

const std::vector<Op>& ops() {
  // The list is static, so it is built once and shared by every test that walks it.
  static const std::vector<Op> list = {
      {"fill",
       [](Surface& d, const Surface&) {
         d.fill(Color(200, 0, 0), {5, 6, 30, 20});
       }},
      {"set_at", [](Surface& d, const Surface&) { d.set_at(7, 9, Color(1, 2, 3)); }, false},
      {"rect",
       [](Surface& d, const Surface&) {
         draw_rect(d, Color(0, 200, 0), {-5, 2, 40, 30});
       }},
      {"rect border, rounded",
       [](Surface& d, const Surface&) {
         draw_rect(d, Color(0, 200, 0, 120), {3, 3, 50, 30}, 3, 6, Paint::Blend);
       }},
      {"circle",
       [](Surface& d, const Surface&) {
         draw_circle(d, Color(9, 9, 200), {30, 20}, 14);
       }},
      {"circle ring",
       [](Surface& d, const Surface&) {
         draw_circle(d, Color(9, 9, 200), {60, 40}, 9, 2);
       }},
      {"ellipse",
       [](Surface& d, const Surface&) {
         draw_ellipse(d, Color(90, 9, 20), {8, 4, 41, 17}, 3);
       }},
      {"thick line",
       [](Surface& d, const Surface&) {
         draw_line(d, Color(255, 255, 0), {2, 40}, {58, 3}, 5);
       }},
      {"polygon",
       [](Surface& d, const Surface&) {
         const Point pts[] = {{4, 4}, {50, 10}, {30, 44}, {-6, 30}};
         draw_polygon(d, Color(0, 90, 90), pts);
       }},
      {"polygon outline",
       [](Surface& d, const Surface&) {
         const Point pts[] = {{10, 10}, {40, 12}, {25, 35}};
         draw_polygon(d, Color(0, 90, 90, 200), pts, 4, Paint::Blend);
       }},
      {"blit",
       [](Surface& d, const Surface& s) {
         blit(d, s, {20, 15});
       }},
      {"blit of an area",
       [](Surface& d, const Surface& s) {
         blit(d, s, {-3, 30}, Rect{2, 1, 6, 5});
       }},
      {"blit_alpha",
       [](Surface& d, const Surface& s) {
         blit_alpha(d, s, {40, 2}, 100);
       }},
      {"blit_replace",
       [](Surface& d, const Surface& s) {
         blit_replace(d, s, {58, 44});
       }},
      {"blit_sub",
       [](Surface& d, const Surface& s) {
         blit_sub(d, s, {1, 1});
       }},
      {"blit_add_rgb",
       [](Surface& d, const Surface& s) {
         blit_add_rgb(d, s, {11, 21});
       }},
      {"blit_mult",
       [](Surface& d, const Surface& s) {
         blit_mult(d, s, {31, 11});
       }},
  };
  return list;
}

// The smallest rectangle holding every pixel where the two surfaces differ.
Rect changed_box(const Surface& a, const Surface& b) {
  // The box grows one differing pixel at a time by union. An empty result means the two surfaces
  // hold the same packed words.
  Rect box{};
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.row(y)[x] != b.row(y)[x]) box = union_of(box, Rect{x, y, 1, 1});
  return box;
}

// An empty inner rectangle counts as held. Otherwise, inner must survive intersection with outer
// unchanged.
bool holds(Rect outer, Rect inner) { return inner.empty() || outer.intersect(inner) == inner; }

// What a drawing operation records must cover every pixel it paints, and
// recording must paint nothing, with or without a clip.
TEST(DrawLog, RecordedBoxesHoldEveryPaintedPixelAndRecordingPaintsNothing) {
  const Surface src = sprite();
  // Recorded boxes are moved by this origin, and each box is moved back by subtracting it before
  // comparison.
  const Point origin{100, 200};
  for (const Op& op : ops()) {
    // The second clip cuts every op. Its nonzero x is also what marks the trace as clipped.
    for (const Rect clip : {Rect{0, 0, 70, 50}, Rect{9, 5, 30, 22}}) {
      SCOPED_TRACE(std::string(op.name) + (clip.x ? ", clipped" : ""));
      Surface before(70, 50), painted(70, 50), recorded(70, 50);
      for (Surface* s : {&before, &painted, &recorded}) {
        s->fill(kGround);
        s->set_clip(clip);
      }
      op.draw(painted, src);
      DrawLog log;
      // From here on, drawing on recorded goes into log. The next check requires that none of it
      // reaches the pixels.
      recorded.record_into(&log, origin);
      op.draw(recorded, src);
      EXPECT_TRUE(changed_box(before, recorded).empty());
      const Rect changed = changed_box(before, painted);
      Rect boxes{};
      for (const DrawLog::Entry& e : log.entries()) {
        // Recorded boxes must stay inside the clip, except for ops that do not keep to it.
        const Rect b{e.box.x - origin.x, e.box.y - origin.y, e.box.w, e.box.h};
        EXPECT_TRUE(holds(clip, b) || !op.keeps_to_clip) << "a box leaves the clip";
        boxes = union_of(boxes, b);
      }
      // Boxes may be larger than what was painted, but together they must hold every changed
      // pixel.
      EXPECT_TRUE(holds(boxes, changed))
          << "painted " << changed.x << "," << changed.y << " " << changed.w << "x" << changed.h;
    }
  }
}

// The same drawing gives the same entries; a change of any value the pixels
// depend on gives another entry.
TEST(DrawLog, KeysFollowEveryValueThePixelsDependOn) {
  Surface src = sprite();
  // The entries are copied out because the log is destroyed when the lambda returns.
  auto record = [&](const std::function<void(Surface&)>& draw) {
    Surface canvas(80, 60);
    DrawLog log;
    canvas.record_into(&log);
    draw(canvas);
    return std::vector<DrawLog::Entry>(log.entries().begin(), log.entries().end());
  };
  auto scene = [&](Color c, Point at, int width) {
    // src is captured by reference, so changes made to it later show in the recordings made
    // afterwards.
    return [&src, c, at, width](Surface& d) {
      draw_rect(d, c, {5, 5, 20, 10}, width);
      blit(d, src, at);
    };
  };
  const auto base = record(scene(Color(1, 2, 3), {30, 30}, 0));
  EXPECT_EQ(base, record(scene(Color(1, 2, 3), {30, 30}, 0)));
  EXPECT_NE(base, record(scene(Color(1, 2, 4), {30, 30}, 0)));
  EXPECT_NE(base, record(scene(Color(1, 2, 3), {31, 30}, 0)));
  EXPECT_NE(base, record(scene(Color(1, 2, 3), {30, 30}, 2)));
  // The picture's pixels, then its opacity.
  src.set_at(0, 0, Color(7, 7, 7));
  EXPECT_NE(base, record(scene(Color(1, 2, 3), {30, 30}, 0)));
  // This recording, made after the pixel change, is the baseline for the opacity comparison, so
  // only the opacity differs between the two.
  const auto repainted = record(scene(Color(1, 2, 3), {30, 30}, 0));
  src.set_alpha(128);
  EXPECT_NE(repainted, record(scene(Color(1, 2, 3), {30, 30}, 0)));
}

// Rebuilds a log from bare entries with add, in their listed order.
DrawLog log_of(const std::vector<DrawLog::Entry>& entries) {
  DrawLog log;
  for (const DrawLog::Entry& e : entries) log.add(e.key, e.box);
  return log;
}

TEST(DrawLog, DamageIsWhatDiffersInOrder) {
  // b spans x 20 to 29 and c spans x 25 to 34, so they overlap. b_moved keeps b's key and moves it
  // 2 px right. For "one moved", the damage is the union of the old and new box, {20, 0, 12, 10}.
  const DrawLog::Entry a{1, {0, 0, 10, 10}}, b{2, {20, 0, 10, 10}}, c{3, {25, 0, 10, 10}},
      d{4, {60, 0, 10, 10}}, b_moved{2, {22, 0, 10, 10}}, new_one{9, {80, 40, 5, 5}};
  struct Case {
    const char* name;
    std::vector<DrawLog::Entry> before, now;
    std::vector<Rect> damage;
  };
  const Case cases[] = {
      {"the same", {a, b, c, d}, {a, b, c, d}, {}},
      {"one moved", {a, b, c, d}, {a, b_moved, c, d}, {{20, 0, 12, 10}}},
      {"one added in front", {a, b, c, d}, {new_one, a, b, c, d}, {{80, 40, 5, 5}}},
      {"one dropped", {a, b, c, d}, {a, c, d}, {{20, 0, 10, 10}}},
      // b and c overlap: their order shows where they do.
      {"two swapped", {a, b, c, d}, {a, c, b, d}, {{25, 0, 10, 10}}},
      {"from nothing", {}, {a, d}, {{0, 0, 10, 10}, {60, 0, 10, 10}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Rect> out;
    // At most 8 rectangles are allowed. Their order is not fixed, so both lists are sorted by (x,
    // y) before the comparison.
    damage_between(log_of(k.before), log_of(k.now), 8, out);
    std::vector<Rect> want = k.damage;
    auto order = [](Rect p, Rect q) { return std::tie(p.x, p.y) < std::tie(q.x, q.y); };
    std::sort(out.begin(), out.end(), order);
    std::sort(want.begin(), want.end(), order);
    EXPECT_EQ(out, want);
  }
}

TEST(DrawLog, DamageKeepsToTheMostRectanglesAndHoldsEveryBox) {
  std::vector<DrawLog::Entry> before, now;
  for (int i = 0; i < 40; ++i) {
    // Every key differs between before and now, so every box on both sides is damage. Spreading 40
    // boxes over 500 × 300 forces damage_between to merge them down to the limit.
    before.push_back({std::uint64_t(i), {(i * 37) % 500, (i * 53) % 300, 6, 6}});
    now.push_back({std::uint64_t(i + 1000), {(i * 41) % 500, (i * 29) % 300, 6, 6}});
  }
  for (const std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{6}}) {
    std::vector<Rect> out;
    damage_between(log_of(before), log_of(now), most, out);
    // Each box from either log must lie wholly inside one output rectangle, however few rectangles
    // are allowed.
    EXPECT_LE(out.size(), most);
    for (const auto* list : {&before, &now})
      for (const DrawLog::Entry& e : *list)
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](Rect r) { return holds(r, e.box); }));
  }
}

TEST(Surface, LimitHoldsWhateverClipIsSetMeanwhile) {
  Surface s(40, 30);
  s.fill(kGround);
  // The limit restricts drawing on its own, apart from the clip.
  s.limit_to({10, 10, 5, 5});
  {
    // Widening the clip, whether through ClipScope or set_clip, must not get past the limit.
    ClipScope wider(s, {0, 0, 40, 30});
    s.set_clip({0, 0, 40, 30});
    s.fill(Color(255, 0, 0));
    draw_rect(s, Color(0, 255, 0), {0, 0, 12, 40});
  }
  // unlimit is called before the checks, so only the pixels painted during the limit are compared.
  s.unlimit();
  Surface ground(40, 30);
  ground.fill(kGround);
  // Only the 5 × 5 limit changed. Inside it, the rectangle overwrote the red fill up to column 11,
  // so (11, 11) is green and (13, 11) is still red.
  EXPECT_EQ(changed_box(ground, s), (Rect{10, 10, 5, 5}));
  EXPECT_EQ(s.get_at(11, 11), Color(0, 255, 0));
  EXPECT_EQ(s.get_at(13, 11), Color(255, 0, 0));
}

TEST(Surface, StampsChangeWithThePixelsOnly) {
  Surface a(8, 8), b(8, 8);
  // Two new surfaces must get different stamps.
  const std::uint64_t first = a.stamp();
  EXPECT_NE(first, b.stamp());
  // Reading through a const reference must not change the stamp, and neither must serving as a
  // blit source.
  const Surface& read_only = a;
  EXPECT_EQ(read_only.row(3)[2], 0u);
  EXPECT_EQ(read_only.get_at(1, 1), Color(0, 0, 0, 0));
  blit(b, a, {0, 0});
  EXPECT_EQ(a.stamp(), first);
  a.fill(Color(1, 1, 1), {0, 0, 2, 2});
  EXPECT_NE(a.stamp(), first);
  const std::uint64_t second = a.stamp();
  // Writing through non-const row() changes the stamp, even when no drawing function is used.
  a.row(0)[0] = 5;
  EXPECT_NE(a.stamp(), second);
  // A copy gets a stamp of its own rather than sharing the original's.
  EXPECT_NE(a.copy().stamp(), a.stamp());
}

TEST(Surface, AViewDrawsOnItsParent) {
  Surface parent(30, 20);
  // The view maps its own (0, 0) to parent (5, 4).
  Surface view = Surface::view_of(parent, {5, 4, 10, 8});
  ASSERT_EQ(view.rect(), (Rect{0, 0, 10, 8}));
  // The rectangle extends past the view on every side, yet only the view's 10 × 8 area of the
  // parent changes. The next check asks for a view reaching past the parent's far corner: its
  // rectangle is cut to the part inside the parent, 5 × 5.
  draw_rect(view, Color(9, 8, 7), {-3, -3, 40, 40});
  Surface empty(30, 20);
  EXPECT_EQ(changed_box(empty, parent), (Rect{5, 4, 10, 8}));
  // Cut to the parent.
  EXPECT_EQ(Surface::view_of(parent, {25, 15, 10, 10}).rect(), (Rect{0, 0, 5, 5}));
}

}  // namespace
}  // namespace tv::gfx
