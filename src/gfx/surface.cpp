/*
 * Builds and manages ARGB8888 surfaces whose pixels are allocated here (own_), owned by SDL, or
 * borrowed from a parent for views. Each constructor and adopt() ends with bind(), which caches
 * size, pitch in pixels and the pixel pointer, and resets the clip. Drawing honours the clip and
 * limit, and while a log is set it adds a hashed entry instead of writing pixels. Stamps come
 * lazily from one atomic counter, and any writable pixel access zeroes stamp_ so the next stamp()
 * draws a new number.
 */
#include "gfx/surface.hpp"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "gfx/draw_log.hpp"

namespace tv::gfx {
namespace {
// Surfaces are made on worker threads too (pictures decoded off the main one).
std::atomic<std::uint64_t> g_last_stamp{0};
}  // namespace

Surface::Surface(int w, int h) {
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  if (w > 0 && h > 0) {
    // The pixels come zeroed from calloc: a large block is fresh memory the
    // system hands out zeroed on first touch, so nothing is written twice
    // (a surface filled at once is written only by that fill).
    if (static_cast<std::size_t>(w) > kMaxPixels / static_cast<std::size_t>(h))
      throw std::bad_alloc();
    // The test above divides rather than multiplies, so w*h cannot overflow: 20000 × 20000 fails
    // because 268435456 / 20000 = 13421.
    own_ = static_cast<std::uint32_t*>(
        std::calloc(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 4));
    if (!own_) throw std::bad_alloc();
    surf_ = SDL_CreateRGBSurfaceWithFormatFrom(own_, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  } else {
    // A zero-sized surface still gets an SDL surface, so valid() is true while it holds no pixels.
    surf_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  }
  if (!surf_) {
    std::free(own_);
    own_ = nullptr;
    throw std::bad_alloc();
  }
  SDL_SetSurfaceBlendMode(surf_, SDL_BLENDMODE_BLEND);
  bind();
}

Surface Surface::adopt(SDL_Surface* s) {
  Surface out;
  if (!s) return out;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    // The original is freed whether or not conversion succeeds, so adopt always takes ownership of
    // `s`.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!conv) return out;
    s = conv;
  }
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  out.surf_ = s;
  out.bind();
  return out;
}

Surface Surface::view_of(Surface& parent, Rect r) {
  r = r.intersect(parent.rect());
  // A view that misses the parent gives a valid 0 × 0 surface, not an invalid one.
  if (r.empty() || !parent.px_) return Surface(0, 0);
  Surface out;
  // The parent's pitch makes each view row step through the parent's rows. No own_ is set, so
  // release() frees only the SDL wrapper.
  out.surf_ = SDL_CreateRGBSurfaceWithFormatFrom(parent.row(r.y) + r.x, r.w, r.h, 32,
                                                 parent.pitch_ * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!out.surf_) throw std::bad_alloc();
  SDL_SetSurfaceBlendMode(out.surf_, SDL_BLENDMODE_BLEND);
  out.bind();
  return out;
}

std::uint64_t Surface::stamp() const {
  // Adding 1 to fetch_add's result makes the first stamp 1, never the 0 that means "due".
  if (stamp_ == 0) stamp_ = g_last_stamp.fetch_add(1, std::memory_order_relaxed) + 1;
  return stamp_;
}

void Surface::record(std::uint64_t key, Rect box) const {
  const Rect r = box.intersect(clip());
  // An entry whose box falls outside the clip comes out empty and is dropped by DrawLog::add.
  log_->add(key, Rect{r.x + log_at_.x, r.y + log_at_.y, r.w, r.h});
}

void Surface::bind() {
  w_ = surf_->w;
  h_ = surf_->h;
  pitch_ = surf_->pitch / 4;
  px_ = static_cast<std::uint32_t*>(surf_->pixels);
  clip_ = rect();
}

Surface::Surface(Surface&& o) noexcept
    : surf_(std::exchange(o.surf_, nullptr)),
      own_(std::exchange(o.own_, nullptr)),
      px_(std::exchange(o.px_, nullptr)),
      w_(std::exchange(o.w_, 0)),
      h_(std::exchange(o.h_, 0)),
      pitch_(std::exchange(o.pitch_, 0)),
      alpha_mod_(std::exchange(o.alpha_mod_, 255)),
      clip_(std::exchange(o.clip_, Rect{})),
      limit_(std::exchange(o.limit_, Rect{})),
      limited_(std::exchange(o.limited_, false)),
      log_(std::exchange(o.log_, nullptr)),
      log_at_(std::exchange(o.log_at_, Point{})),
      covered_(std::exchange(o.covered_, {})) {
  // The new object's stamp_ starts at 0, so it draws its own stamp and never shares the source's.
  o.stamp_ = 0;
}

Surface& Surface::operator=(Surface&& o) noexcept {
  if (this != &o) {
    release();
    surf_ = std::exchange(o.surf_, nullptr);
    own_ = std::exchange(o.own_, nullptr);
    px_ = std::exchange(o.px_, nullptr);
    w_ = std::exchange(o.w_, 0);
    h_ = std::exchange(o.h_, 0);
    pitch_ = std::exchange(o.pitch_, 0);
    alpha_mod_ = std::exchange(o.alpha_mod_, 255);
    clip_ = std::exchange(o.clip_, Rect{});
    limit_ = std::exchange(o.limit_, Rect{});
    limited_ = std::exchange(o.limited_, false);
    log_ = std::exchange(o.log_, nullptr);
    log_at_ = std::exchange(o.log_at_, Point{});
    covered_ = std::exchange(o.covered_, {});
    stamp_ = 0;
    o.stamp_ = 0;
  }
  return *this;
}

Surface::~Surface() { release(); }

void Surface::release() {
  if (surf_) SDL_FreeSurface(surf_);
  // own_ is freed separately, because an SDL surface made from caller pixels does not free them.
  std::free(own_);
  surf_ = nullptr;
  own_ = nullptr;
}

Surface Surface::copy() const {
  if (!surf_) return Surface();
  Surface out(w_, h_);
  // Rows are copied one at a time because a view's pitch can exceed its width.
  for (int y = 0; y < h_; ++y) std::memcpy(out.row(y), row(y), static_cast<size_t>(w_) * 4);
  out.alpha_mod_ = alpha_mod_;
  out.clip_ = clip_;
  return out;
}

Color Surface::get_at(int x, int y) const {
  if (!px_ || x < 0 || y < 0 || x >= w_ || y >= h_) return Color(0, 0, 0, 0);
  return unpack(row(y)[x]);
}

void Surface::set_at(int x, int y, Color c) {
  if (!px_ || x < 0 || y < 0 || x >= w_ || y >= h_) return;
  // The limit still applies here, unlike the clip.
  if (limited_ && !limit_.contains(x, y)) return;
  if (log_) {
    // Not cut to the clip, as the write is not.
    log_->add(KeyHash(1).add(c).value(), Rect{x + log_at_.x, y + log_at_.y, 1, 1});
    return;
  }
  row(y)[x] = pack(c);
}

void Surface::fill(Color c) { fill(c, rect()); }

void Surface::fill(Color c, Rect area) {
  Rect r = area.intersect(clip());
  if (r.empty() || !px_) return;
  if (log_) {
    // Key 2 keeps fill entries apart from set_at entries (key 1) of the same colour.
    record(KeyHash(2).add(c).value(), r);
    return;
  }
  const std::uint32_t p = pack(c);
  for (int y = r.y; y < r.bottom(); ++y) {
    std::uint32_t* d = row(y) + r.x;
    for (int x = 0; x < r.w; ++x) d[x] = p;
  }
}

// The limit is not folded in here but applied when clip() is read, so it outlasts later set_clip
// calls.
void Surface::set_clip(Rect r) { clip_ = r.intersect(rect()); }

}  // namespace tv::gfx
