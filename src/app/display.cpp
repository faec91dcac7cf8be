#include "app/display.hpp"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "gfx/blit.hpp"

namespace tv {

gfx::Point to_logical(gfx::Point pos, gfx::Point win) {
  const int w = win.x > 0 ? win.x : 1;
  const int h = win.y > 0 ? win.y : 1;
  return gfx::Point{static_cast<int>(floordiv(std::int64_t(pos.x) * LOGICAL_W, std::int64_t(w))),
                    static_cast<int>(floordiv(std::int64_t(pos.y) * LOGICAL_H, std::int64_t(h)))};
}

Display::Display() {
  window_ = SDL_CreateWindow(kWindowCaption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             LOGICAL_W, LOGICAL_H, SDL_WINDOW_RESIZABLE);
  if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    SDL_DestroyWindow(window_);
    throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               LOGICAL_W, LOGICAL_H);
  if (!texture_) {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    throw std::runtime_error(std::string("cannot create the canvas texture: ") + SDL_GetError());
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0)
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Display::~Display() {
  if (stretched_tex_) SDL_DestroyTexture(stretched_tex_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

gfx::Point Display::window_size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return gfx::Point{w, h};
}

void Display::scale_display(const gfx::Surface& logical) {
  if (!logical.valid()) return;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if ((ow == LOGICAL_W && oh == LOGICAL_H) || ow <= 0 || oh <= 0) {
    SDL_UpdateTexture(texture_, nullptr, logical.pixels(), logical.pitch() * 4);
    SDL_Rect dst{0, 0, LOGICAL_W, LOGICAL_H};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  } else if (!software_) {
    // The GPU stretches (nearest neighbour, set by the scale-quality hint).
    SDL_UpdateTexture(texture_, nullptr, logical.pixels(), logical.pitch() * 4);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  } else {
    // Stretched to the whole window, no smoothing, aspect ratio not kept.
    if (stretched_w_ != ow || stretched_h_ != oh || !stretched_tex_) {
      if (stretched_tex_) SDL_DestroyTexture(stretched_tex_);
      stretched_tex_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, ow, oh);
      if (stretched_tex_) SDL_SetTextureBlendMode(stretched_tex_, SDL_BLENDMODE_NONE);
      stretched_w_ = ow;
      stretched_h_ = oh;
    }
    void* px = nullptr;
    int pitch = 0;
    if (stretched_tex_ && SDL_LockTexture(stretched_tex_, nullptr, &px, &pitch) == 0) {
      gfx::scale_into(logical, static_cast<std::uint32_t*>(px), ow, oh, pitch / 4);
      SDL_UnlockTexture(stretched_tex_);
      SDL_RenderCopy(renderer_, stretched_tex_, nullptr, nullptr);
    } else {
      SDL_UpdateTexture(texture_, nullptr, logical.pixels(), logical.pitch() * 4);
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    }
  }
  SDL_RenderPresent(renderer_);
}

void Display::show_system_cursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace tv
