#pragma once
// 32-bit surfaces with per-pixel alpha, owned RAII-style over SDL_Surface.
//
// Pixels are stored as ARGB8888: one uint32_t per pixel, 0xAARRGGBB.
// A surface also carries a whole-surface opacity (`alpha_mod`, 255 = none)
// that ordinary blits multiply into every source pixel's alpha, a clipping
// rectangle that every drawing operation and blit respects, and a list of
// covered rectangles (see CoverScope) that the busiest primitives may skip.
// A surface may record what is drawn on it instead of painting (see
// DrawLog), and carries a stamp that changes whenever its pixels may have.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct SDL_Surface;

namespace tv::gfx {

class DrawLog;

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color() = default;
  constexpr Color(int r_, int g_, int b_, int a_ = 255)
      : r(static_cast<std::uint8_t>(r_)),
        g(static_cast<std::uint8_t>(g_)),
        b(static_cast<std::uint8_t>(b_)),
        a(static_cast<std::uint8_t>(a_)) {}
  constexpr Color with_alpha(int alpha) const { return Color(r, g, b, alpha); }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

constexpr std::uint32_t pack(Color c) {
  return (std::uint32_t(c.a) << 24) | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) |
         std::uint32_t(c.b);
}
constexpr Color unpack(std::uint32_t p) {
  return Color(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF), int(p >> 24));
}

struct Point {
  int x = 0, y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  constexpr int right() const { return x + w; }
  constexpr int bottom() const { return y + h; }
  constexpr bool empty() const { return w <= 0 || h <= 0; }
  constexpr bool contains(int px, int py) const {
    return px >= x && px < x + w && py >= y && py < y + h;
  }
  constexpr bool contains(Point p) const { return contains(p.x, p.y); }
  // Overlap of two rectangles; an empty rectangle when they do not meet.
  constexpr Rect intersect(const Rect& o) const {
    int l = x > o.x ? x : o.x, t = y > o.y ? y : o.y;
    int r = right() < o.right() ? right() : o.right();
    int b = bottom() < o.bottom() ? bottom() : o.bottom();
    if (r <= l || b <= t) return Rect{l, t, 0, 0};
    return Rect{l, t, r - l, b - t};
  }
  constexpr Rect inflate(int dx, int dy) const {
    return Rect{x - dx / 2, y - dy / 2, w + dx, h + dy};
  }
  constexpr Point center() const { return Point{x + w / 2, y + h / 2}; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

class Surface {
 public:
  Surface() = default;
  // A new surface of w × h, fully transparent.
  Surface(int w, int h);
  // Takes ownership of an SDL surface, converting it to ARGB8888 if needed.
  // A null pointer gives an empty surface.
  static Surface adopt(SDL_Surface* s);
  // A surface over the pixels of `r` (cut to the parent) of `parent`, which
  // must outlive it: drawing on it draws on the parent.
  static Surface view_of(Surface& parent, Rect r);

  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  Surface(Surface&& o) noexcept;
  Surface& operator=(Surface&& o) noexcept;
  ~Surface();

  // A deep copy (pixels, opacity and clip).
  Surface copy() const;

  bool valid() const { return surf_ != nullptr; }
  explicit operator bool() const { return valid(); }
  int width() const { return w_; }
  int height() const { return h_; }
  Rect rect() const { return Rect{0, 0, w_, h_}; }

  // Row-major pixel access; pitch is in pixels. Writable access renews the
  // stamp.
  std::uint32_t* pixels() {
    stamp_ = 0;
    return px_;
  }
  const std::uint32_t* pixels() const { return px_; }
  int pitch() const { return pitch_; }
  std::uint32_t* row(int y) {
    stamp_ = 0;
    return px_ + static_cast<std::ptrdiff_t>(y) * pitch_;
  }
  const std::uint32_t* row(int y) const { return px_ + static_cast<std::ptrdiff_t>(y) * pitch_; }

  // Pixel probes; out-of-range reads give a transparent black pixel and
  // out-of-range writes are ignored. set_at ignores the clip (not the limit).
  Color get_at(int x, int y) const;
  void set_at(int x, int y, Color c);

  // Replaces every pixel inside `area` (default: whole surface) and inside
  // the clip with `c`; no blending.
  void fill(Color c);
  void fill(Color c, Rect area);

  // Whole-surface opacity used when this surface is blitted.
  void set_alpha(std::uint8_t a) { alpha_mod_ = a; }
  std::uint8_t alpha() const { return alpha_mod_; }

  // Clipping rectangle (always inside the surface); reset_clip() = whole.
  void set_clip(Rect r);
  void reset_clip() { clip_ = rect(); }
  // The clip, within the limit while there is one.
  Rect clip() const { return limited_ ? clip_.intersect(limit_) : clip_; }
  // Keeps all drawing inside `r` as well as the clip, whatever clips are set
  // meanwhile, until unlimit().
  void limit_to(Rect r) {
    limit_ = r;
    limited_ = true;
  }
  void unlimit() { limited_ = false; }

  // A number that stays the same while the pixels do: it changes after any
  // writable access to them. Two surfaces never share one. Writes through a
  // view of this surface (view_of) do not change it: touch() does.
  std::uint64_t stamp() const;
  void touch() { stamp_ = 0; }

  // While a log is set, drawing operations paint nothing and add an entry to
  // it instead, with their box moved by `origin`; null stops recording.
  void record_into(DrawLog* log, Point origin = {}) {
    log_ = log;
    log_at_ = origin;
  }
  bool recording() const { return log_ != nullptr; }
  // Adds the entry of an operation with `key` that may change pixels in
  // `box` (cut to the clip).
  void record(std::uint64_t key, Rect box) const;

  // Rectangles whose pixels later drawing paints over with opaque colour
  // before anything reads them: a primitive may leave those pixels as they
  // are (translucent fills and ordinary blits do; the result is the same
  // once the opaque paint is done). Set through CoverScope.
  // The primitives look at them through CoversIn.
  std::span<const Rect> covered() const { return covered_; }

  // The underlying SDL surface (for image I/O and presenting only).
  SDL_Surface* sdl() const { return surf_; }

 private:
  // Largest surface made, in pixels (a 16384 × 16384 picture).
  static constexpr std::size_t kMaxPixels = std::size_t{1} << 28;
  void bind();
  void release();
  SDL_Surface* surf_ = nullptr;
  std::uint32_t* own_ = nullptr;  // the pixels, when this object allocated them
  std::uint32_t* px_ = nullptr;
  int w_ = 0, h_ = 0, pitch_ = 0;
  std::uint8_t alpha_mod_ = 255;
  Rect clip_{};
  Rect limit_{};
  bool limited_ = false;
  DrawLog* log_ = nullptr;
  Point log_at_{};
  mutable std::uint64_t stamp_ = 0;  // 0: a new one is due
  std::vector<Rect> covered_;
  friend class CoverScope;
};

// The covered rectangles of a surface that meet one area (a shape's or a
// blit's box), picked once so that the rows of that area look only at them:
// usually none or one. Covers past the first kMost that meet the area are
// left out (their pixels are drawn, which covers allow).
class CoversIn {
 public:
  CoversIn(const Surface& s, Rect area) { pick(s, area); }
  // Picks again, for another area.
  void pick(const Surface& s, Rect area);
  // No cover meets the area: every run is the whole span.
  bool none() const { return n_ == 0; }
  // One cover holds the whole area.
  bool all() const { return all_; }
  // Calls f(x0, x1) for each run [x0, x1) of row y within [from, to) that no
  // picked cover holds, left to right; y and the span lie in the area. A row
  // met by more than kRow covers may get some covered pixels in its runs.
  template <typename F>
  void for_each_uncovered_run(int y, int from, int to, F&& f) const;

 private:
  static constexpr int kMost = 32, kRow = 16;
  // A cover cut to the area: columns [x0, x1) of rows [y0, y1). Left
  // uninitialised past n_: most areas meet no cover.
  struct Cut {
    int x0, y0, x1, y1;
  };
  Cut cuts_[kMost];
  int n_ = 0;
  bool all_ = false;
};

inline void CoversIn::pick(const Surface& s, Rect area) {
  n_ = 0;
  all_ = false;
  for (const Rect& c : s.covered()) {
    const Rect r = c.intersect(area);
    if (r.empty()) continue;
    if (r == area) all_ = true;
    if (n_ < kMost) cuts_[n_++] = Cut{r.x, r.y, r.right(), r.bottom()};
  }
}

template <typename F>
void CoversIn::for_each_uncovered_run(int y, int from, int to, F&& f) const {
  if (from >= to) return;
  // The covered runs of the row, sorted by their left end.
  int left[kRow], right[kRow], n = 0;
  for (int k = 0; k < n_ && n < kRow; ++k) {
    const Cut& c = cuts_[k];
    if (y < c.y0 || y >= c.y1 || c.x0 >= to || c.x1 <= from) continue;
    int i = n++;
    for (; i > 0 && left[i - 1] > c.x0; --i) {
      left[i] = left[i - 1];
      right[i] = right[i - 1];
    }
    left[i] = c.x0;
    right[i] = c.x1;
  }
  int x = from;
  for (int i = 0; i < n && x < to; ++i) {
    if (left[i] > x) f(x, left[i] < to ? left[i] : to);
    if (right[i] > x) x = right[i];
  }
  if (x < to) f(x, to);
}

// Adds covered rectangles to a surface for a scope (see Surface::covered);
// they are dropped again at its end. Scopes nest: the covers of an outer
// scope stay while an inner one adds more. A cover must be painted over
// with opaque colour after the scope ends, by drawing that no longer has it.
class CoverScope {
 public:
  explicit CoverScope(Surface& s) : s_(s), keep_(s.covered_.size()) {}
  ~CoverScope() { s_.covered_.resize(keep_); }
  CoverScope(const CoverScope&) = delete;
  CoverScope& operator=(const CoverScope&) = delete;

  // `r` within the surface's current clip; nothing when that is empty.
  void add(Rect r) {
    r = r.intersect(s_.clip());
    if (!r.empty()) s_.covered_.push_back(r);
  }

 private:
  Surface& s_;
  std::size_t keep_;
};

// RAII helper: sets a clip for a scope, restores the previous one after.
class ClipScope {
 public:
  ClipScope(Surface& s, Rect r) : s_(s), saved_(s.clip()) { s_.set_clip(r.intersect(saved_)); }
  ~ClipScope() { s_.set_clip(saved_); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Surface& s_;
  Rect saved_;
};

}  // namespace tv::gfx
