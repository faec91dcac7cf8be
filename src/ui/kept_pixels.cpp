/*
 * Keeps rectangles of a finished canvas between frames: keep copies them into one surface sized to
 * their bounding box and takes over the frame's key, matches compares both the key and the
 * rectangle list exactly, and paste writes the rectangles back at their canvas places.
 */
#include "ui/kept_pixels.hpp"

#include <algorithm>

#include "gfx/blit.hpp"

namespace tv {

bool KeptPixels::matches(std::span<const gfx::Rect> rects) const {
  return kept_ && next_ == key_ &&
         std::equal(rects.begin(), rects.end(), rects_.begin(), rects_.end());
}

void KeptPixels::keep(const gfx::Surface& canvas, std::span<const gfx::Rect> rects) {
  // Reset first, so any early return leaves nothing kept and paste does nothing.
  kept_ = false;
  // A canvas that records holds no finished pixels.
  if (rects.empty() || !canvas.covered().empty() || canvas.recording()) return;
  const gfx::Rect clip = canvas.clip();
  int x0 = rects[0].x, y0 = rects[0].y, x1 = rects[0].right(), y1 = rects[0].bottom();
  for (const gfx::Rect& r : rects) {
    if (r.empty() || r.intersect(clip) != r) return;
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.right());
    y1 = std::max(y1, r.bottom());
  }
  box_ = {x0, y0, x1 - x0, y1 - y0};
  if (pixels_.width() != box_.w || pixels_.height() != box_.h)
    pixels_ = gfx::Surface(box_.w, box_.h);
  rects_.assign(rects.begin(), rects.end());
  for (const gfx::Rect& r : rects_) gfx::blit_replace(pixels_, canvas, {r.x - x0, r.y - y0}, r);
  // Swapped, not copied: next_ holds stale bytes until start_key clears them.
  key_.swap(next_);
  kept_ = true;
}

void KeptPixels::paste(gfx::Surface& canvas) const {
  if (!kept_) return;
  for (const gfx::Rect& r : rects_)
    gfx::blit_replace(canvas, pixels_, {r.x, r.y}, gfx::Rect{r.x - box_.x, r.y - box_.y, r.w, r.h});
}

}  // namespace tv
