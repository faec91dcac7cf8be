#include "gfx/surface.hpp"

#include <SDL.h>

#include <cstring>
#include <new>
#include <utility>

namespace tv::gfx {

Surface::Surface(int w, int h) {
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  surf_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surf_) throw std::bad_alloc();
  SDL_SetSurfaceBlendMode(surf_, SDL_BLENDMODE_BLEND);
  bind();
  if (px_) std::memset(px_, 0, static_cast<size_t>(pitch_) * static_cast<size_t>(h_) * 4);
}

Surface Surface::adopt(SDL_Surface* s) {
  Surface out;
  if (!s) return out;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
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

void Surface::bind() {
  w_ = surf_->w;
  h_ = surf_->h;
  pitch_ = surf_->pitch / 4;
  px_ = static_cast<std::uint32_t*>(surf_->pixels);
  clip_ = rect();
}

Surface::Surface(Surface&& o) noexcept
    : surf_(std::exchange(o.surf_, nullptr)),
      px_(std::exchange(o.px_, nullptr)),
      w_(std::exchange(o.w_, 0)),
      h_(std::exchange(o.h_, 0)),
      pitch_(std::exchange(o.pitch_, 0)),
      alpha_mod_(std::exchange(o.alpha_mod_, 255)),
      clip_(std::exchange(o.clip_, Rect{})) {}

Surface& Surface::operator=(Surface&& o) noexcept {
  if (this != &o) {
    if (surf_) SDL_FreeSurface(surf_);
    surf_ = std::exchange(o.surf_, nullptr);
    px_ = std::exchange(o.px_, nullptr);
    w_ = std::exchange(o.w_, 0);
    h_ = std::exchange(o.h_, 0);
    pitch_ = std::exchange(o.pitch_, 0);
    alpha_mod_ = std::exchange(o.alpha_mod_, 255);
    clip_ = std::exchange(o.clip_, Rect{});
  }
  return *this;
}

Surface::~Surface() {
  if (surf_) SDL_FreeSurface(surf_);
}

Surface Surface::copy() const {
  if (!surf_) return Surface();
  Surface out(w_, h_);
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
  row(y)[x] = pack(c);
}

void Surface::fill(Color c) { fill(c, rect()); }

void Surface::fill(Color c, Rect area) {
  Rect r = area.intersect(clip_);
  if (r.empty() || !px_) return;
  const std::uint32_t p = pack(c);
  for (int y = r.y; y < r.bottom(); ++y) {
    std::uint32_t* d = row(y) + r.x;
    for (int x = 0; x < r.w; ++x) d[x] = p;
  }
}

void Surface::set_clip(Rect r) { clip_ = r.intersect(rect()); }

}  // namespace tv::gfx
