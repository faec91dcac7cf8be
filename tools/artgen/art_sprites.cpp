// Creatures, the helmet and the cursor: pictures with transparent
// backgrounds and a dark one-pixel outline, lit from the top left.

#include <algorithm>
#include <array>

#include "artgen/art.hpp"
#include "gfx/blit.hpp"

namespace artgen {
namespace {

// Point at distance d from p in direction `deg` (0 = right, 90 = down).
Point polar(Point p, int deg, int d) {
  const int dx = icos(deg) * d, dy = isin(deg) * d;
  auto rnd = [](int v) { return v >= 0 ? (v + 512) / 1024 : -((-v + 512) / 1024); };
  return Point{p.x + rnd(dx), p.y + rnd(dy)};
}

// A rectangle lit from the top left: lighter top row and left column,
// darker bottom row and right column.
void lit_rect(Surface& s, Rect r, Color c, int hi = 18, int lo = -22) {
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) {
      Color k = c;
      if (y == r.y)
        k = shade(c, hi);
      else if (y == r.bottom() - 1)
        k = shade(c, lo);
      if (x == r.x)
        k = shade(k, hi / 2);
      else if (x == r.right() - 1)
        k = shade(k, lo / 2);
      put(s, x, y, k);
    }
}

// Shades an ellipse already painted in one colour: lighter towards the top
// left, darker towards the bottom right.
void shade_ellipse(Surface& s, int cx, int cy, int rx, int ry, Color c, int hi, int lo) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      const int dx = x - cx, dy = y - cy;
      if (dx * dx * ry * ry + dy * dy * rx * rx > rx * rx * ry * ry) continue;
      const int t = (dx * 100 / std::max(rx, 1) + dy * 100 / std::max(ry, 1));  // −200 … 200
      put(s, x, y, t < -80 ? shade(c, hi) : t > 70 ? shade(c, lo) : c);
    }
}

Surface flipped(const Surface& s) { return tv::gfx::flip_x(s); }

// ---- Player ---------------------------------------------------------------------

struct PlayerColors {
  Color skin{236, 200, 168}, skin_dk{204, 164, 136};
  Color hair{150, 112, 80}, hair_dk{116, 84, 60}, hair_lt{178, 140, 104};
  Color tunic{196, 192, 184}, tunic_dk{160, 156, 148}, tunic_lt{224, 222, 216};
  Color cloak{140, 136, 132}, cloak_dk{110, 106, 104};
  Color pants{118, 114, 108}, boots{92, 80, 70}, belt{112, 88, 64}, buckle{220, 204, 150};
  Color eye{44, 36, 40};
};

void player_legs(Surface& s, const PlayerColors& p, int lx, int rx) {
  lit_rect(s, Rect{lx, 41, 4, 8}, p.pants, 10, -14);
  lit_rect(s, Rect{rx, 41, 4, 8}, p.pants, 10, -14);
  lit_rect(s, Rect{lx - 1, 48, 5, 4}, p.boots, 14, -16);
  lit_rect(s, Rect{rx, 48, 5, 4}, p.boots, 14, -16);
}

void player_torso(Surface& s, const PlayerColors& p, int x0, int w) {
  for (int y = 27; y <= 42; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      if (y == 27 && (x == x0 || x == x0 + w - 1)) continue;  // rounded shoulders
      Color c = p.tunic;
      if (x <= x0 + 1)
        c = p.tunic_lt;
      else if (x >= x0 + w - 2)
        c = p.tunic_dk;
      if (y >= 41) c = shade(c, -14);
      put(s, x, y, c);
    }
  // Hem flares a little.
  put(s, x0 - 1, 42, p.tunic_lt);
  put(s, x0 + w, 42, p.tunic_dk);
  lit_rect(s, Rect{x0, 37, w, 2}, p.belt, 10, -10);
}

void player_head_base(Surface& s, const PlayerColors& p, int cx2) {
  fill_ellipse2(s, cx2, 38, 15, 14, p.skin);
  // Neck.
  fill_rect(s, Rect{cx2 / 2 - 2, 25, 4, 2}, p.skin_dk);
}

}  // namespace

Surface player_sprite(const std::string& facing) {
  if (facing == "derecha") return flipped(player_sprite("izquierda"));
  const PlayerColors p;
  Surface s(64, 64);
  if (facing == "frente") {
    // Cloak showing behind the shoulders.
    fill_rect(s, Rect{23, 28, 18, 17}, p.cloak_dk);
    player_legs(s, p, 27, 33);
    player_torso(s, p, 25, 14);
    put(s, 31, 37, p.buckle);
    put(s, 32, 37, p.buckle);
    put(s, 31, 38, shade(p.buckle, -40));
    put(s, 32, 38, shade(p.buckle, -40));
    // Collar opening.
    put(s, 31, 27, p.skin_dk);
    put(s, 32, 27, p.skin_dk);
    put(s, 31, 28, p.tunic_dk);
    put(s, 32, 28, p.tunic_dk);
    // Arms and hands.
    lit_rect(s, Rect{22, 28, 3, 11}, p.tunic_dk, 14, -10);
    lit_rect(s, Rect{39, 28, 3, 11}, p.tunic_dk, 14, -10);
    fill_rect(s, Rect{22, 39, 3, 2}, p.skin);
    fill_rect(s, Rect{39, 39, 3, 2}, p.skin_dk);
    player_head_base(s, p, 64);
    // Hair: the crown and a fringe, with locks framing the face.
    for (int y = 11; y <= 17; ++y)
      for (int x = 24; x <= 39; ++x) {
        if (!s.get_at(x, y).a) continue;
        const bool fringe_gap = y == 17 && (x == 28 || x == 29 || x == 33 || x == 34);
        const bool fringe_gap2 = y == 16 && (x == 31 || x == 32);
        if (fringe_gap || fringe_gap2) continue;
        put(s, x, y, y <= 12 ? p.hair_lt : (x >= 37 ? p.hair_dk : p.hair));
      }
    for (int y = 18; y <= 23; ++y) {
      put(s, 24, y, p.hair);
      put(s, 25, y, y < 21 ? p.hair : p.skin);
      put(s, 39, y, p.hair_dk);
      put(s, 38, y, y < 21 ? p.hair_dk : p.skin_dk);
    }
    put(s, 27, 13, p.hair_lt);
    put(s, 28, 12, p.hair_lt);
    // Eyes, brows, mouth and a little shade under the chin.
    for (int ex : {28, 35}) {
      put(s, ex, 20, p.eye);
      put(s, ex, 21, p.eye);
      put(s, ex + (ex == 28 ? 1 : -1), 20, Color(250, 250, 250));
    }
    put(s, 28, 18, p.hair_dk);
    put(s, 29, 18, p.hair_dk);
    put(s, 34, 18, p.hair_dk);
    put(s, 35, 18, p.hair_dk);
    put(s, 31, 24, p.skin_dk);
    put(s, 32, 24, p.skin_dk);
    put(s, 26, 22, Color(236, 176, 160));
    put(s, 37, 22, Color(226, 166, 150));
    for (int x = 27; x <= 36; ++x)
      if (s.get_at(x, 26).a) put(s, x, 26, p.skin_dk);
  } else if (facing == "espalda") {
    player_legs(s, p, 27, 33);
    // Heels of the boots show from behind.
    fill_rect(s, Rect{26, 51, 5, 1}, shade(p.boots, -20));
    fill_rect(s, Rect{33, 51, 5, 1}, shade(p.boots, -20));
    player_torso(s, p, 25, 14);
    lit_rect(s, Rect{22, 28, 3, 11}, p.tunic_dk, 14, -10);
    lit_rect(s, Rect{39, 28, 3, 11}, p.tunic_dk, 14, -10);
    fill_rect(s, Rect{22, 39, 3, 2}, p.skin);
    fill_rect(s, Rect{39, 39, 3, 2}, p.skin_dk);
    // The cloak covers the back, with folds and a ragged hem.
    for (int y = 26; y <= 45; ++y)
      for (int x = 24; x <= 39; ++x) {
        if (y == 45 && (x % 3 == 0)) continue;
        Color c = p.cloak;
        if (x == 24 || y == 26) c = shade(p.cloak, 16);
        if (x >= 38) c = p.cloak_dk;
        if ((x == 28 || x == 35) && y > 30) c = p.cloak_dk;
        if ((x == 29 || x == 36) && y > 30) c = shade(p.cloak, 10);
        put(s, x, y, c);
      }
    player_head_base(s, p, 64);
    // Ears peeking out, then the back of the head all hair.
    put(s, 24, 20, p.skin);
    put(s, 39, 20, p.skin_dk);
    for (int y = 11; y <= 25; ++y)
      for (int x = 25; x <= 38; ++x) {
        if (!s.get_at(x, y).a) continue;
        if (y >= 25 && (x < 29 || x > 34)) continue;
        Color c = y <= 13 ? p.hair_lt : p.hair;
        if (x >= 36 || y >= 23) c = p.hair_dk;
        // A few strands falling down the back of the head.
        if ((x == 28 || x == 32 || x == 35) && y > 15 && y < 23) c = p.hair_dk;
        if ((x == 29 || x == 33) && y > 14 && y < 21) c = p.hair_lt;
        put(s, x, y, c);
      }
  } else {  // izquierda
    // Cloak flowing behind (to the right).
    fill_poly(s, {{33, 27}, {38, 28}, {42, 46}, {34, 46}}, p.cloak);
    for (int y = 30; y <= 45; ++y) put(s, 39, y, p.cloak_dk);
    // Back leg, then front leg, boots pointing left.
    lit_rect(s, Rect{32, 41, 4, 8}, shade(p.pants, -14), 8, -12);
    lit_rect(s, Rect{31, 48, 5, 4}, shade(p.boots, -14), 10, -14);
    lit_rect(s, Rect{28, 41, 4, 8}, p.pants, 10, -14);
    lit_rect(s, Rect{25, 48, 6, 4}, p.boots, 14, -16);
    player_torso(s, p, 27, 10);
    // Near arm with the hand in front.
    lit_rect(s, Rect{30, 28, 4, 11}, p.tunic_dk, 14, -12);
    fill_rect(s, Rect{30, 39, 4, 2}, p.skin);
    // Head in profile, looking left.
    fill_ellipse2(s, 62, 38, 14, 14, p.skin);
    fill_rect(s, Rect{29, 25, 4, 2}, p.skin_dk);
    // Nose.
    put(s, 23, 21, p.skin);
    for (int y = 10; y <= 26; ++y)
      for (int x = 24; x <= 39; ++x) {
        if (!s.get_at(x, y).a || y > 24) continue;
        // Hair over the top and the back of the head.
        const bool back = x >= 31 - (y > 20 ? 0 : 1) && y <= 24;
        const bool top = y <= 16 - (x < 27 ? 1 : 0);
        if (!(back || top)) continue;
        Color c = y <= 12 ? p.hair_lt : p.hair;
        if (x >= 36) c = p.hair_dk;
        put(s, x, y, c);
      }
    // Ear, eye, brow, mouth.
    put(s, 32, 20, p.skin);
    put(s, 32, 21, p.skin_dk);
    put(s, 33, 20, p.skin_dk);
    put(s, 27, 20, p.eye);
    put(s, 27, 21, p.eye);
    put(s, 26, 20, Color(250, 250, 250));
    put(s, 26, 18, p.hair_dk);
    put(s, 27, 18, p.hair_dk);
    put(s, 26, 23, Color(226, 166, 150));
    for (int x = 25; x <= 31; ++x)
      if (s.get_at(x, 26).a) put(s, x, 26, p.skin_dk);
  }
  outline_dark(s, 32);
  return s;
}

// ---- Rat ----------------------------------------------------------------------------

Surface rat_sprite() {
  Surface s(28, 28);
  const Color fur(126, 108, 96), belly(168, 152, 138), pink(214, 146, 146);
  // Tail curling up behind.
  line(s, Point{20, 19}, Point{23, 21}, pink);
  line(s, Point{23, 21}, Point{25, 20}, pink);
  line(s, Point{25, 20}, Point{26, 17}, pink);
  line(s, Point{26, 17}, Point{26, 14}, shade(pink, -20));
  // Feet.
  fill_rect(s, Rect{8, 21, 2, 2}, pink);
  fill_rect(s, Rect{18, 21, 3, 2}, pink);
  // Body and head.
  fill_ellipse(s, 15, 17, 7, 5, fur);
  shade_ellipse(s, 15, 17, 7, 5, fur, 16, -18);
  for (int y = 19; y <= 22; ++y)
    for (int x = 9; x <= 20; ++x)
      if (s.get_at(x, y).a && s.get_at(x, y) != pink)
        put(s, x, y, y == 19 ? shade(belly, -16) : belly);
  fill_ellipse(s, 8, 16, 4, 3, fur);
  shade_ellipse(s, 8, 16, 4, 3, fur, 18, -12);
  // Pointed snout and nose.
  put(s, 4, 17, fur);
  put(s, 3, 17, shade(fur, -10));
  put(s, 4, 16, shade(fur, 14));
  put(s, 2, 17, pink);
  // Ear.
  fill_ellipse(s, 10, 12, 2, 2, fur);
  put(s, 10, 12, pink);
  put(s, 9, 12, pink);
  put(s, 10, 13, shade(pink, -30));
  // Eye with a glint.
  put(s, 6, 15, Color(20, 12, 14));
  put(s, 6, 16, Color(20, 12, 14));
  put(s, 7, 15, Color(220, 220, 230));
  // Fur ridge along the back.
  for (int x = 11; x <= 19; x += 2) put(s, x, 12 + (x > 16 ? 1 : 0), shade(fur, 24));
  outline_color(s, Color(40, 30, 28));
  // Whiskers over the outline, faint.
  blend(s, 1, 19, Color(214, 214, 214, 170));
  blend(s, 0, 19, Color(214, 214, 214, 110));
  blend(s, 1, 15, Color(214, 214, 214, 170));
  blend(s, 0, 15, Color(214, 214, 214, 110));
  return s;
}

// ---- Helmet ---------------------------------------------------------------------------

Surface helmet_sprite() {
  Surface s(48, 48);
  const Color steel(150, 156, 168), dark(96, 100, 114), light(214, 220, 232);
  // Cheek guards.
  fill_poly(s, {{9, 28}, {17, 28}, {16, 41}, {11, 39}}, shade(steel, -10));
  fill_poly(s, {{31, 28}, {39, 28}, {37, 39}, {32, 41}}, shade(steel, -30));
  // Dome.
  fill_ellipse(s, 24, 23, 15, 15, steel);
  for (int y = 29; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if (y > 30 && s.get_at(x, y) == steel) put(s, x, y, Color(0, 0, 0, 0));
  for (int y = 8; y <= 30; ++y)
    for (int x = 9; x <= 39; ++x) {
      if (s.get_at(x, y) != steel) continue;
      const int dx = x - 17, dy = y - 14;
      const int d2 = dx * dx + dy * dy;
      Color c = d2 < 20 ? light : d2 < 90 ? shade(steel, 22) : d2 < 260 ? steel : dark;
      if (x > 33) c = shade(c, -16);
      put(s, x, y, c);
    }
  // Ridge down the middle.
  for (int y = 8; y <= 29; ++y) {
    put(s, 23, y, shade(steel, 36));
    put(s, 24, y, shade(steel, 10));
    put(s, 25, y, dark);
  }
  // Eye openings (dark inside), brow band with rivets, nose guard.
  fill_rect(s, Rect{14, 31, 8, 6}, Color(28, 26, 34));
  fill_rect(s, Rect{26, 31, 8, 6}, Color(28, 26, 34));
  lit_rect(s, Rect{9, 27, 31, 4}, Color(124, 128, 142), 30, -30);
  for (int rx : {12, 18, 30, 36}) {
    put(s, rx, 28, Color(236, 236, 240));
    put(s, rx, 29, Color(70, 72, 84));
  }
  lit_rect(s, Rect{22, 31, 4, 11}, steel, 30, -36);
  put(s, 22, 41, Color(0, 0, 0, 0));
  put(s, 25, 41, Color(0, 0, 0, 0));
  // A scratch and a glint.
  line(s, Point{29, 14}, Point{32, 19}, shade(steel, -30));
  put(s, 14, 13, Color(250, 252, 255));
  put(s, 15, 12, Color(250, 252, 255));
  outline_color(s, Color(30, 32, 40));
  return s;
}

// ---- Cursor ----------------------------------------------------------------------------

Surface cursor_sprite() {
  Surface s(22, 22);
  const std::vector<Point> arrow = {{1, 1}, {1, 17}, {5, 13}, {8, 19}, {10, 18}, {7, 12}, {12, 12}};
  Surface body(22, 22);
  fill_poly(body, arrow, Color(255, 255, 255));
  // A soft shadow first, then the gold body with a light left edge.
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 22; ++x)
      if (body.get_at(x - 2, y - 2).a) put(s, x, y, Color(0, 0, 0, 80));
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 22; ++x) {
      if (!body.get_at(x, y).a) continue;
      Color c = mix(Color(255, 246, 214), Color(222, 172, 80), y * 256 / 20);
      if (!body.get_at(x - 1, y).a) c = Color(255, 252, 236);
      put(s, x, y, c);
    }
  // Dark outline around the body (over the shadow where they meet).
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 22; ++x) {
      if (body.get_at(x, y).a) continue;
      const bool edge = body.get_at(x - 1, y).a || body.get_at(x + 1, y).a ||
                        body.get_at(x, y - 1).a || body.get_at(x, y + 1).a;
      if (edge) put(s, x, y, Color(40, 24, 10));
    }
  return s;
}

// ---- Orc ------------------------------------------------------------------------------------

namespace {

struct OrcColors {
  Color skin{104, 148, 72}, skin_dk{78, 114, 54}, skin_lt{136, 178, 94};
  Color leather{116, 80, 50}, leather_dk{82, 56, 34};
  Color pants{84, 72, 64}, boots{58, 44, 34}, metal{168, 172, 182}, metal_dk{110, 112, 124};
  Color tusk{238, 232, 206}, eye{252, 214, 64}, hair{40, 34, 30}, wood{122, 86, 50};
};

// The orc's axe: a haft from the fist along `deg` and a crescent blade near
// the far end on the side `side` (+1 or −1 of the perpendicular).
void axe(Surface& s, const OrcColors& c, Point fist, int deg, int side) {
  const Point butt = polar(fist, deg + 180, 3), tip = polar(fist, deg, 13);
  line(s, butt, tip, c.wood);
  const Point a = polar(fist, deg, 8), b = polar(fist, deg, 13);
  const int perp = deg + 90 * side;
  const Point a2 = polar(a, perp, 6), b2 = polar(b, perp, 7);
  const Point mid = polar(polar(fist, deg, 11), perp, 8);
  fill_poly(s, {a, a2, mid, b2, b}, c.metal);
  line(s, a2, mid, Color(236, 238, 244));
  line(s, mid, b2, Color(236, 238, 244));
  line(s, a, b, c.metal_dk);
}

// The fading trail of a fast swing: an arc from `from` to `to` degrees.
void swing_arc(Surface& s, Point center, int from, int to, int radius) {
  const int span = to - from, n = std::abs(span) / 4 + 1;
  for (int i = 0; i <= n; ++i) {
    const Color col(226, 232, 255, 30 + 150 * i / n);
    for (int r = radius - 1; r <= radius; ++r) {
      const Point p = polar(center, from + span * i / n, r);
      blend(s, p.x, p.y, col);
    }
  }
}

// The trail of a straight chop: two fading columns ending at `to`.
void chop_streak(Surface& s, Point from, Point to) {
  const int n = std::max(std::abs(to.y - from.y), 1);
  for (int i = 0; i <= n; ++i) {
    const Color col(226, 232, 255, 20 + 140 * i / n);
    const int x = from.x + (to.x - from.x) * i / n, y = from.y + (to.y - from.y) * i / n;
    blend(s, x - 3, y, col);
    blend(s, x + 3, y, col);
  }
}

struct OrcPose {
  int bob = 0;                 // body offset downwards
  int lift_l = 0, lift_r = 0;  // how far each foot is raised
  int stride = 0;              // side view: front foot ahead by this much
  Point fist{12, 31};          // weapon hand
  int axe_deg = -95;           // direction of the haft from the fist
  int axe_side = -1;
  bool axe_behind = false;                  // axe drawn before the body and head
  bool arm_behind = false;                  // weapon arm drawn before the head
  bool in_front = false;                    // axe in front of the body (hidden from behind)
  int other_arm = 0;                        // swing of the free arm
  int arc_from = 0, arc_to = 0, arc_r = 0;  // swing trail (side view)
  Point arc_center{23, 20};
  bool streak = false;  // chop trail (front and back views)
};

void orc_head_front(Surface& s, const OrcColors& c, int y, bool back) {
  // Ears.
  fill_poly(s, {{13, 9 + y}, {18, 11 + y}, {18, 15 + y}}, c.skin_dk);
  fill_poly(s, {{35, 9 + y}, {30, 11 + y}, {30, 15 + y}}, c.skin_dk);
  fill_ellipse2(s, 48, 27 + 2 * y, 14, 13, c.skin);
  fill_rect(s, Rect{18, 14 + y, 12, 5}, back ? c.skin_dk : c.skin);  // heavy jaw
  shade_ellipse(s, 24, 13 + y, 6, 6, c.skin, back ? 10 : 14, back ? -16 : -14);
  fill_rect(s, Rect{22, 5 + y, 5, 3}, c.hair);  // hair knot
  if (back) {
    for (int k = 8; k <= 15; ++k) put(s, 24 + (k % 2), k + y, c.hair);  // braid
    return;
  }
  fill_rect(s, Rect{28, 14 + y, 2, 5}, c.skin_dk);
  put(s, 23, 4 + y, c.hair);
  put(s, 24, 4 + y, c.hair);
  // Brow, eyes, nose, mouth, tusks.
  fill_rect(s, Rect{19, 10 + y, 10, 1}, c.skin_dk);
  put(s, 21, 11 + y, c.eye);
  put(s, 27, 11 + y, c.eye);
  put(s, 20, 11 + y, Color(40, 20, 10));
  put(s, 28, 11 + y, Color(40, 20, 10));
  put(s, 24, 13 + y, c.skin_dk);
  fill_rect(s, Rect{20, 16 + y, 9, 1}, Color(52, 30, 26));
  for (int tx : {20, 28}) {
    put(s, tx, 15 + y, c.tusk);
    put(s, tx, 14 + y, c.tusk);
  }
}

void orc_body_front(Surface& s, const OrcColors& c, const OrcPose& p, bool back) {
  const int y = p.bob;
  // Legs and boots; a raised foot is drawn higher and shorter.
  lit_rect(s, Rect{17, 32 + y - p.lift_l, 5, 8}, c.pants, 10, -14);
  lit_rect(s, Rect{27, 32 + y - p.lift_r, 5, 8}, c.pants, 10, -14);
  lit_rect(s, Rect{16, 39 - p.lift_l, 6, 4}, c.boots, 14, -10);
  lit_rect(s, Rect{27, 39 - p.lift_r, 6, 4}, c.boots, 14, -10);
  // Torso: broad, bare under a leather harness.
  for (int yy = 18; yy <= 32; ++yy)
    for (int x = 14; x <= 34; ++x) {
      if (yy == 18 && (x < 16 || x > 32)) continue;
      Color k = c.skin;
      if (x <= 15) k = c.skin_lt;
      if (x >= 32) k = c.skin_dk;
      if (!back && yy >= 22 && yy <= 27 && (x == 19 || x == 29)) k = c.skin_dk;  // chest
      if (back && x == 24 && yy > 19 && yy < 29) k = c.skin_dk;                  // spine
      put(s, x, yy + y, k);
    }
  // Strap, belt, loincloth, shoulder plates.
  line(s, Point{16, 19 + y}, Point{31, 30 + y}, c.leather, 2);
  lit_rect(s, Rect{14, 30 + y, 21, 3}, c.leather_dk, 12, -8);
  if (!back) put(s, 24, 31 + y, c.metal);
  fill_poly(s, {{20, 33 + y}, {28, 33 + y}, {27, 38 + y}, {21, 38 + y}}, c.leather);
  fill_ellipse(s, 14, 19 + y, 3, 2, c.metal);
  fill_ellipse(s, 34, 19 + y, 3, 2, c.metal_dk);
  put(s, 13, 18 + y, Color(230, 232, 240));
}

void orc_arm(Surface& s, const OrcColors& c, Point shoulder, Point fist, bool lit) {
  // A dark edge first so the arm stands out against the body.
  line(s, shoulder, fist, scale_rgb(c.skin, 50), 6);
  line(s, shoulder, fist, lit ? c.skin : c.skin_dk, 4);
  // Bracer near the fist, then the fist.
  const Point mid{(shoulder.x + 2 * fist.x) / 3, (shoulder.y + 2 * fist.y) / 3};
  line(s, mid, Point{(mid.x + fist.x) / 2, (mid.y + fist.y) / 2}, c.leather_dk, 4);
  fill_ellipse(s, fist.x, fist.y, 2, 2, lit ? c.skin_lt : c.skin);
}

// Front and back views. The weapon hand is the orc's right: our left from
// the front, our right from behind, so the back view mirrors the pose.
Surface orc_front_or_back(const OrcPose& p, bool back) {
  const OrcColors c;
  Surface s(48, 48);
  fill_ellipse(s, 24, 42, 10, 2, Color(0, 0, 0, 70));
  Point fist = p.fist;
  int deg = p.axe_deg, side = p.axe_side;
  if (back) {
    fist.x = 47 - fist.x;
    deg = 180 - deg;
    side = -side;
  }
  const Point wshoulder{back ? 33 : 15, 21 + p.bob}, oshoulder{back ? 15 : 33, 21 + p.bob};
  const Point ofist{back ? 11 : 37, 31 + p.bob + p.other_arm};
  // From behind, an axe swung in front of the orc is hidden by its body.
  const bool axe_first = back ? p.in_front : p.axe_behind;
  if (axe_first) axe(s, c, fist, deg, side);
  if (p.arm_behind && !back) orc_arm(s, c, wshoulder, fist, true);
  orc_body_front(s, c, p, back);
  orc_arm(s, c, oshoulder, ofist, back);
  orc_head_front(s, c, p.bob, back);
  if (!p.arm_behind || back) orc_arm(s, c, wshoulder, fist, !back);
  if (!axe_first) axe(s, c, fist, deg, side);
  if (p.streak && !back) chop_streak(s, Point{fist.x + 1, 4}, Point{fist.x + 1, fist.y + 6});
  outline_dark(s, 30);
  return s;
}

// Side view, looking left.
Surface orc_side(const OrcPose& p) {
  const OrcColors c;
  Surface s(48, 48);
  const int y = p.bob;
  fill_ellipse(s, 24, 42, 9, 2, Color(0, 0, 0, 70));
  if (p.axe_behind) axe(s, c, p.fist, p.axe_deg, p.axe_side);
  // Far arm, in shadow, swinging against the near leg.
  orc_arm(s, c, Point{27, 21 + y}, Point{28 + p.other_arm, 30 + y}, false);
  // Back leg, then front leg; boots point forward (left).
  const int fx = 18 - p.stride, bx = 25 + p.stride;
  lit_rect(s, Rect{bx, 32 + y, 5, 7}, shade(c.pants, -16), 8, -10);
  lit_rect(s, Rect{bx - 2, 39 - p.lift_r, 7, 4}, shade(c.boots, -12), 10, -8);
  lit_rect(s, Rect{fx, 32 + y, 5, 7}, c.pants, 10, -14);
  lit_rect(s, Rect{fx - 2, 39 - p.lift_l, 7, 4}, c.boots, 14, -10);
  // Hunched torso with a belly.
  fill_poly(s,
            {{19, 17 + y},
             {29, 16 + y},
             {32, 24 + y},
             {32, 33 + y},
             {17, 33 + y},
             {14, 27 + y},
             {16, 20 + y}},
            c.skin);
  for (int yy = 16; yy <= 33; ++yy)
    for (int x = 0; x < 48; ++x) {
      if (s.get_at(x, yy + y) != c.skin) continue;
      if (s.get_at(x + 2, yy + y) != c.skin && x > 26)
        put(s, x, yy + y, c.skin_dk);
      else if (s.get_at(x - 1, yy + y) != c.skin && x < 20)
        put(s, x, yy + y, c.skin_lt);
    }
  lit_rect(s, Rect{15, 29 + y, 17, 3}, c.leather_dk, 12, -8);
  fill_poly(s, {{15, 32 + y}, {22, 32 + y}, {21, 38 + y}, {16, 37 + y}}, c.leather);
  // Head in profile: jutting jaw, ear laid back, knot and braid.
  fill_poly(s, {{27, 8 + y}, {34, 5 + y}, {29, 13 + y}}, c.skin_dk);
  fill_ellipse(s, 23, 11 + y, 6, 6, c.skin);
  fill_rect(s, Rect{14, 12 + y, 12, 6}, c.skin);
  shade_ellipse(s, 23, 11 + y, 6, 6, c.skin, 14, -12);
  fill_rect(s, Rect{14, 17 + y, 12, 1}, c.skin_dk);
  fill_rect(s, Rect{21, 4 + y, 5, 3}, c.hair);
  for (int k = 7; k <= 12; ++k) put(s, 27 + (k % 2), k + y, c.hair);
  fill_rect(s, Rect{15, 9 + y, 8, 1}, c.skin_dk);  // brow
  put(s, 17, 10 + y, c.eye);
  put(s, 16, 10 + y, Color(40, 20, 10));
  put(s, 13, 12 + y, c.skin);  // snout
  put(s, 13, 13 + y, c.skin_dk);
  fill_rect(s, Rect{14, 15 + y, 6, 1}, Color(52, 30, 26));
  put(s, 15, 14 + y, c.tusk);
  put(s, 15, 13 + y, c.tusk);
  // Shoulder plate, near arm, axe.
  fill_ellipse(s, 24, 19 + y, 4, 2, c.metal);
  put(s, 22, 18 + y, Color(230, 232, 240));
  orc_arm(s, c, Point{23, 21 + y}, p.fist, true);
  if (!p.axe_behind) axe(s, c, p.fist, p.axe_deg, p.axe_side);
  if (p.arc_r > 0) swing_arc(s, p.arc_center, p.arc_from, p.arc_to, p.arc_r);
  outline_dark(s, 30);
  return s;
}

// A walk step: `f` of 6. The cycle is sampled half a step off its zero so
// that every frame differs: the left foot swings in frames 0–2, the right in
// 3–5, and the body dips while a foot passes.
OrcPose walk_pose(int f, bool side) {
  OrcPose p;
  const int sn = isin(f * 60 + 30);  // ±512 or ±1024
  const int lift = sn > 600 || sn < -600 ? 2 : 1;
  p.bob = f % 3 == 1 ? 1 : 0;
  if (side) {
    p.stride = sn * 3 / 1024;
    p.lift_l = sn > 0 ? lift - 1 : 0;
    p.lift_r = sn < 0 ? lift - 1 : 0;
    p.fist = Point{14 - p.stride / 2, 28 + p.bob};
    p.axe_deg = -120;
    p.other_arm = p.stride;
  } else {
    p.lift_l = sn > 0 ? lift : 0;
    p.lift_r = sn < 0 ? lift : 0;
    p.fist = Point{12, 31 + p.bob - (sn > 0 ? 1 : 0)};
    p.other_arm = sn > 0 ? 1 : -1;
  }
  return p;
}

// Standing: slow breathing, the axe rocking a little.
OrcPose idle_pose(int f, bool side) {
  OrcPose p;
  const int breath[4] = {0, 0, 1, 1};
  p.bob = breath[f];
  if (side) {
    p.fist = Point{14, 28 + p.bob};
    p.axe_deg = f == 2 ? -115 : -120;
  } else {
    p.fist = Point{12, 31 + p.bob};
    p.axe_deg = f == 2 ? -90 : -95;
    p.other_arm = p.bob;
  }
  return p;
}

// Overhead chop: wind up (0–3), strike (4–5), follow through (6), recover (7).
OrcPose attack_pose(int f, bool side) {
  struct Key {
    Point fist;
    int deg, bob;
    bool behind, arm_behind, in_front;
  };
  OrcPose p;
  if (side) {
    // Forward is left (180°), up is −90°.
    const Key k[8] = {
        {{14, 28}, -120, 0, false, false, false}, {{24, 24}, -40, 0, true, false, false},
        {{27, 15}, -30, -1, true, false, false},  {{25, 12}, -60, -1, true, false, false},
        {{14, 15}, -150, 0, false, false, true},  {{11, 25}, 165, 1, false, false, true},
        {{13, 30}, 125, 1, false, false, true},   {{14, 28}, -150, 0, false, false, false}};
    p.fist = k[f].fist;
    p.axe_deg = k[f].deg;
    p.bob = k[f].bob;
    p.axe_behind = k[f].behind;
    if (f == 4) {
      p.arc_from = -60;
      p.arc_to = -150;
      p.arc_r = 16;
    } else if (f == 5) {
      p.arc_from = -150;
      p.arc_to = -195;
      p.arc_r = 16;
    }
    p.other_arm = f >= 4 && f <= 6 ? -2 : 0;
    return p;
  }
  const Key k[8] = {
      {{12, 31}, -95, 0, false, false, false}, {{12, 22}, -100, 0, false, false, false},
      {{14, 17}, -80, -1, false, true, false}, {{18, 14}, -30, -1, true, true, false},
      {{22, 20}, 90, 0, false, false, true},   {{22, 27}, 95, 1, false, false, true},
      {{17, 31}, 135, 1, false, false, true},  {{12, 31}, -150, 0, false, false, false}};
  p.fist = k[f].fist;
  p.axe_deg = k[f].deg;
  p.bob = k[f].bob;
  p.axe_behind = k[f].behind;
  p.arm_behind = k[f].arm_behind;
  p.in_front = k[f].in_front;
  p.axe_side = f >= 4 && f <= 6 ? 1 : -1;
  p.other_arm = f >= 3 && f <= 5 ? -2 : 0;
  p.streak = f == 4;
  return p;
}

}  // namespace

Surface orc_frame(int sheet, const std::string& facing, int frame) {
  if (facing == "derecha") return flipped(orc_frame(sheet, "izquierda", frame));
  const bool side = facing == "izquierda";
  const OrcPose p = sheet == 0   ? walk_pose(frame, side)
                    : sheet == 1 ? idle_pose(frame, side)
                                 : attack_pose(frame, side);
  if (side) return orc_side(p);
  return orc_front_or_back(p, facing == "espalda");
}

Surface upscale_for_sampling(const Surface& design, int w, int h) {
  // Design pixel x covers target columns [x·w/dw, (x+1)·w/dw) as the
  // sampler computes them, so the sampler lands on it again.
  const int dw = design.width(), dh = design.height();
  std::vector<int> col(static_cast<size_t>(w)), row(static_cast<size_t>(h));
  for (int x = 0; x < dw; ++x)
    for (int t = x * w / dw; t < w && (t < (x + 1) * w / dw || x == dw - 1); ++t)
      col[static_cast<size_t>(t)] = x;
  for (int y = 0; y < dh; ++y)
    for (int t = y * h / dh; t < h && (t < (y + 1) * h / dh || y == dh - 1); ++t)
      row[static_cast<size_t>(t)] = y;
  Surface out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out.row(y)[x] = design.row(row[static_cast<size_t>(y)])[col[static_cast<size_t>(x)]];
  return out;
}

Surface orc_sheet(int sheet) {
  const int frames = sheet == 0 ? 6 : sheet == 1 ? 4 : 8;
  Surface s(64 * frames, 64 * 4);
  const char* rows[4] = {"frente", "espalda", "izquierda", "derecha"};
  for (int r = 0; r < 4; ++r)
    for (int f = 0; f < frames; ++f) {
      const Surface big = upscale_for_sampling(orc_frame(sheet, rows[r], f), 64, 64);
      tv::gfx::blit_replace(s, big, Point{f * 64, r * 64});
    }
  return s;
}

// ---- Night creature ---------------------------------------------------------------------

Surface bichito_frame(const std::string& facing, int frame) {
  if (facing == "derecha") return flipped(bichito_frame("izquierda", frame));
  Surface s(56, 56);
  const bool side = facing == "izquierda", back = facing == "espalda";
  const int bobs[4] = {0, -1, -2, -1};
  const int y = bobs[frame];
  const Color core(24, 16, 38), mid(42, 30, 66), rim(100, 76, 156), pit(4, 0, 10);
  const Color glow(150, 255, 200), bone(182, 172, 206);
  // Robe: a tall hooded shape whose ragged hem ripples from frame to frame.
  std::vector<Point> robe;
  if (side)
    robe = {{21, 20 + y}, {34, 20 + y}, {42, 42 + y}};
  else
    robe = {{18, 21 + y}, {38, 21 + y}, {44, 42 + y}};
  const int left = side ? 13 : 12, right = side ? 42 : 44;
  for (int i = 0; i <= 8; ++i) {
    // Teeth of the hem, from right to left.
    const int x = right - (right - left) * i / 8;
    const int wave = isin(frame * 90 + i * 80) * 2 / 1024;
    const int len = (i % 2 == 0) ? 2 : 7 + wave + (side ? i / 4 : 0);
    robe.push_back(Point{x, 42 + y + len});
  }
  fill_poly(s, robe, mid);
  fill_ellipse(s, side ? 27 : 28, 17 + y, 10, 10, mid);
  // Rim light on the upper left edges, shadow on the right.
  Surface shape = s.copy();
  for (int yy = 0; yy < 56; ++yy)
    for (int x = 0; x < 56; ++x) {
      if (!shape.get_at(x, yy).a) continue;
      const bool upper = yy < 34 + y;  // the hem stays dark
      if (upper && (!shape.get_at(x - 1, yy).a || !shape.get_at(x, yy - 1).a))
        put(s, x, yy, rim);
      else if (!shape.get_at(x + 2, yy).a || !shape.get_at(x + 3, yy).a)
        put(s, x, yy, core);
    }
  // Folds down the robe.
  for (int k = 0; k < 16; ++k) {
    put(s, 23 - k / 4 + (side ? 2 : 0), 28 + y + k, core);
    if (!side)
      put(s, 33 + k / 4, 28 + y + k, core);
    else
      put(s, 32 + k / 3, 27 + y + k, core);
  }
  if (back) {
    // A faint sigil glowing through the back of the robe.
    const Color sig(150, 120, 235, 190);
    line(s, Point{28, 25 + y}, Point{28, 37 + y}, sig, 1, true);
    line(s, Point{24, 29 + y}, Point{32, 29 + y}, sig, 1, true);
    line(s, Point{24, 34 + y}, Point{28, 38 + y}, sig, 1, true);
    line(s, Point{32, 34 + y}, Point{28, 38 + y}, sig, 1, true);
  } else {
    // The empty hood, and the eyes burning in it.
    const int hx = side ? 22 : 28;
    fill_ellipse(s, hx, 19 + y, side ? 4 : 6, 6, pit);
    const bool narrow = frame == 2;  // the eyes narrow once per cycle
    auto eye = [&](int ex) {
      put(s, ex, 19 + y, Color(236, 255, 244));
      put(s, ex + 1, 19 + y, glow);
      if (!narrow) {
        put(s, ex, 20 + y, glow);
        put(s, ex + 1, 20 + y, shade(glow, -70));
      }
    };
    if (side) {
      eye(19);
    } else {
      eye(24);
      eye(31);
    }
    // Long bony fingers reaching out of the sleeves.
    const int reach = isin(frame * 90) * 2 / 1024;
    auto claw = [&](Point from, int dir) {
      const Point wrist{from.x + dir * 4, from.y + 4 + reach};
      line(s, from, wrist, bone);
      for (int f = 0; f < 3; ++f) {
        const Point tip{wrist.x + dir * (2 + (f == 1 ? 1 : 0)), wrist.y + f * 2 - 1 + 2};
        line(s, wrist, tip, f == 1 ? bone : shade(bone, -30));
      }
    };
    if (side) {
      claw(Point{17, 29 + y}, -1);
    } else {
      claw(Point{16, 29 + y}, -1);
      claw(Point{40, 29 + y}, 1);
    }
  }
  outline_color(s, Color(8, 4, 16));
  // The robe thins into smoke towards the hem.
  for (int yy = 36 + y; yy < 56; ++yy)
    for (int x = 0; x < 56; ++x) {
      const Color c = s.get_at(x, yy);
      if (c.a == 255 && shape.get_at(x, yy).a)
        put(s, x, yy, c.with_alpha(std::max(150, 255 - (yy - 36 - y) * 9)));
    }
  // Soft parts drawn after the outline: the glow around the eyes, the
  // shadow on the ground, wisps drifting up.
  if (!back) {
    const int ex[2] = {side ? 19 : 24, 31};
    for (int e = 0; e < (side ? 1 : 2); ++e)
      for (int dy = -2; dy <= 3; ++dy)
        for (int dx = -2; dx <= 3; ++dx)
          if (std::abs(2 * dx - 1) + std::abs(2 * dy - 1) <= 6 &&
              !(dy >= 0 && dy <= 1 && dx >= 0 && dx <= 1))
            blend(s, ex[e] + dx, 19 + y + dy, Color(120, 255, 190, 60));
  }
  Surface ground(56, 56);
  fill_ellipse(ground, 28, 53, 11 + y, 1, Color(0, 0, 0, 70));  // smaller when higher
  for (int yy = 48; yy < 56; ++yy)
    for (int x = 0; x < 56; ++x)
      if (ground.get_at(x, yy).a && !s.get_at(x, yy).a) put(s, x, yy, ground.get_at(x, yy));
  for (int i = 0; i < 3; ++i) {
    const int px = 8 + i * 19 + (i == 1 ? 4 : 0);
    const int t = (frame * 6 + i * 13) % 36;
    const int py = 46 - t;
    const Color w(150, 130, 240, 160 - t * 3);
    blend(s, px, py, w);
    blend(s, px + 1, py, w);
    blend(s, px, py + 1, w);
  }
  return s;
}

Surface bichito_sheet() {
  constexpr int FW = 424, FH = 600;
  Surface s(FW * 4, FH * 4);
  const char* rows[4] = {"frente", "espalda", "derecha", "izquierda"};
  for (int r = 0; r < 4; ++r)
    for (int f = 0; f < 4; ++f) {
      const Surface big = upscale_for_sampling(bichito_frame(rows[r], f), FW, FH);
      tv::gfx::blit_replace(s, big, Point{f * FW, r * FH});
    }
  return s;
}

}  // namespace artgen
