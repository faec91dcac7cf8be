#pragma once
// What a window paints opaque, kept from the frame that drew it: while every
// value the drawing read stays the same, the pixels are pasted instead of
// drawn again. The values are written into a key of bytes each frame and
// compared whole with the key the pixels were kept under.
//
// A window using it draws as usual with the kept rectangles covered (see
// gfx::CoverScope), so that only what lies outside them is drawn, then
// pastes them; when the key differs it draws everything and keeps the
// rectangles again.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gfx/surface.hpp"

namespace tv {

class KeptPixels {
 public:
  // Starts this frame's key, empty.
  void start_key() { next_.clear(); }
  // Adds a plain value (number, flag) or a pointer to this frame's key.
  template <typename T>
  requires(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>) void add(const T& v) {
    next_.append(reinterpret_cast<const char*>(&v), sizeof(T));
  }
  void add(const void* p) { add(reinterpret_cast<std::uintptr_t>(p)); }
  // Adds a text, with its length, to this frame's key.
  void add_text(std::string_view s) {
    add(s.size());
    next_.append(s);
  }

  // True when pixels are kept for this frame's key and these rectangles.
  bool matches(std::span<const gfx::Rect> rects) const;
  // Keeps `rects` of `canvas` under this frame's key. Nothing is kept (and
  // what was kept is forgotten) when the canvas has covered pixels or a
  // rectangle leaves its clip: the pixels might not be the finished ones.
  void keep(const gfx::Surface& canvas, std::span<const gfx::Rect> rects);
  // Copies the kept rectangles back onto `canvas`.
  void paste(gfx::Surface& canvas) const;
  void forget() { kept_ = false; }

 private:
  bool kept_ = false;
  std::string key_, next_;
  std::vector<gfx::Rect> rects_;
  gfx::Rect box_{};
  gfx::Surface pixels_;
};

}  // namespace tv
