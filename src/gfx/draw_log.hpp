#pragma once
// What one frame drew onto a surface, to redraw only what changed.
//
// While a surface records (Surface::record_into), the drawing operations
// paint nothing: each adds an entry to the log instead, a key of every value
// its pixels depend on (the operation, its colour and geometry, the source
// picture's stamp) and the box, inside the clip, where it may change pixels.
// Comparing two frames' logs gives the boxes whose pixels may differ: a pixel
// outside every box that changed is painted by the same operations in the
// same order in both frames, so it is the same.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/surface.hpp"

namespace tv::gfx {

// A 64-bit key built from an operation code and its values.
class KeyHash {
 public:
  explicit KeyHash(std::uint64_t op) : h_(mix(op + 0x51ED2701u)) {}
  KeyHash& add(std::uint64_t v) {
    h_ = mix(h_ ^ (v + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2)));
    return *this;
  }
  KeyHash& add(int v) { return add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
  KeyHash& add(Color c) { return add(std::uint64_t{pack(c)}); }
  KeyHash& add(Point p) { return add(p.x).add(p.y); }
  KeyHash& add(Rect r) { return add(r.x).add(r.y).add(r.w).add(r.h); }
  std::uint64_t value() const { return h_; }

 private:
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t h_;
};

class DrawLog {
 public:
  struct Entry {
    std::uint64_t key;
    Rect box;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  void clear() { entries_.clear(); }
  void add(std::uint64_t key, Rect box) {
    if (!box.empty()) entries_.push_back(Entry{key, box});
  }
  std::span<const Entry> entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// What changed on a canvas from one drawn frame to the next: the canvas
// whose stamp was `from` got the stamp `to`, and every pixel that changed
// lies in `rects`.
struct CanvasChange {
  std::uint64_t from = 0, to = 0;
  std::span<const Rect> rects;
};

// The boxes where a frame drawn as `now` may differ from one drawn as
// `before`, merged into at most `most` rectangles (each the union of the boxes
// it holds) and written to `out`.
void damage_between(const DrawLog& before, const DrawLog& now, std::size_t most,
                    std::vector<Rect>& out);

// Adds `r` to a list of at most `most` rectangles: merged into one it meets,
// else kept apart while there is room, else merged into the one it grows
// least.
void add_merged(std::vector<Rect>& rects, Rect r, std::size_t most);

// The smallest rectangle holding both.
constexpr Rect union_of(Rect a, Rect b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int l = a.x < b.x ? a.x : b.x, t = a.y < b.y ? a.y : b.y;
  const int r = a.right() > b.right() ? a.right() : b.right();
  const int bt = a.bottom() > b.bottom() ? a.bottom() : b.bottom();
  return Rect{l, t, r - l, bt - t};
}

}  // namespace tv::gfx
