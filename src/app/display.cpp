#include "app/display.hpp"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"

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
}

Display::~Display() {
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
  SDL_UpdateTexture(texture_, nullptr, logical.pixels(), logical.pitch() * 4);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (ow == LOGICAL_W && oh == LOGICAL_H) {
    SDL_Rect dst{0, 0, LOGICAL_W, LOGICAL_H};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  } else {
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);  // stretched to the whole window
  }
  SDL_RenderPresent(renderer_);
}

void Display::show_system_cursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace tv
