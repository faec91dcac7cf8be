#include "app/display.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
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

namespace {

// The canvas is ARGB8888 and drawn without blending, so its bytes suit a
// window whose pixels are 32-bit xRGB as they are: a texture in the window's
// own format is presented without a per-pixel conversion.
Uint32 canvas_texture_format(SDL_Window* window) {
  const Uint32 f = SDL_GetWindowPixelFormat(window);
  return f == SDL_PIXELFORMAT_RGB888 ? f : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
}

// True when SDL's first choice of renderer is OpenGL drawn by a software
// rasteriser. The GL context of an OpenGL renderer is current right after it
// is created; the probe renderer is destroyed either way. A graphics card's
// renderer is handed back through `keep`.
bool gl_is_software(SDL_Window* window, SDL_Renderer** keep) {
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, 0);
  if (!r) return false;
  SDL_RendererInfo info;
  const bool known = SDL_GetRendererInfo(r, &info) == 0;
  bool soft = false;
  if (known && (info.flags & SDL_RENDERER_SOFTWARE)) {
    soft = true;
  } else if (known && std::string_view(info.name).find("opengl") != std::string_view::npos) {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    soft = name && is_software_gl(reinterpret_cast<const char*>(name));
  }
  if (soft) {
    SDL_DestroyRenderer(r);
  } else {
    *keep = r;
  }
  return soft;
}

// The window's own pixel memory, when it is 32-bit xRGB or ARGB: the canvas
// bytes can be copied there as they are.
SDL_Surface* xrgb_window_surface(SDL_Window* window) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s || s->format->BytesPerPixel != 4 || s->format->Rmask != 0x00FF0000u ||
      s->format->Gmask != 0x0000FF00u || s->format->Bmask != 0x000000FFu)
    return nullptr;
  return s;
}

}  // namespace

bool may_have_gpu(const std::filesystem::path& dev) {
  std::error_code ec;
  if (std::filesystem::exists(dev / "nvidia0", ec)) return true;
  for (const auto& e : std::filesystem::directory_iterator(dev / "dri", ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("card") || name.starts_with("renderD")) return true;
  }
  return false;
}

RendererChoice renderer_choice(std::string_view setting) {
  if (setting == "software") return RendererChoice::Software;
  if (setting == "accelerated") return RendererChoice::Accelerated;
  return RendererChoice::Auto;
}

bool is_software_gl(std::string_view gl_renderer) {
  for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (gl_renderer.find(soft) != std::string_view::npos) return true;
  return false;
}

Display::Display(RendererChoice choice) {
  window_ = SDL_CreateWindow(kWindowCaption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             LOGICAL_W, LOGICAL_H, SDL_WINDOW_RESIZABLE);
  if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  bool software = choice == RendererChoice::Software;
  // Without a graphics device the only OpenGL is a software rasteriser:
  // no need to load it (about half a second) to find that out.
  if (choice == RendererChoice::Auto)
    software = !may_have_gpu("/dev") || gl_is_software(window_, &renderer_);
  if (choice == RendererChoice::Accelerated)
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (software) {
    // No renderer at all: the canvas is written straight into the window's
    // surface, which SDL hands to the windowing system as it is (on X11 a
    // shared-memory image), not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (xrgb_window_surface(window_)) {
      direct_ = true;
      SDL_AddEventWatch(&Display::on_window_event, this);
      return;
    }
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    SDL_DestroyWindow(window_);
    throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
  }
  format_ = canvas_texture_format(window_);
  texture_ =
      SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, LOGICAL_W, LOGICAL_H);
  if (!texture_ && format_ != SDL_PIXELFORMAT_ARGB8888) {
    format_ = SDL_PIXELFORMAT_ARGB8888;
    texture_ =
        SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, LOGICAL_W, LOGICAL_H);
  }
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
  if (direct_) SDL_DelEventWatch(&Display::on_window_event, this);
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

bool Display::hidden() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void Display::scale_display(const gfx::Surface& logical, const gfx::CanvasChange* change) {
  if (!logical.valid() || hidden()) return;
  if (direct_) {
    present_direct(logical, change);
    return;
  }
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
      stretched_tex_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, ow, oh);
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

int Display::on_window_event(void* self, SDL_Event* e) {
  auto* d = static_cast<Display*>(self);
  if (e->type != SDL_WINDOWEVENT || e->window.windowID != SDL_GetWindowID(d->window_)) return 0;
  switch (e->window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      d->send_whole_ = true;
      break;
    default:
      break;
  }
  return 0;
}

void Display::present_direct(const gfx::Surface& logical, const gfx::CanvasChange* change) {
  // SDL makes the surface anew after a resize; asking each frame is a lookup.
  SDL_Surface* s = xrgb_window_surface(window_);
  if (!s || s->w <= 0 || s->h <= 0) return;
  const int cw = logical.width(), ch = logical.height();
  const std::uint64_t stamp = logical.stamp();
  bool whole = send_whole_.exchange(false) || s != shown_into_ || s->w != shown_w_ ||
               s->h != shown_h_ || shown_stamp_ == 0 || changed_.size() != std::size_t(ch);
  if (!whole && stamp == shown_stamp_) return;  // the window already shows this canvas
  const bool told = !whole && change && change->from == shown_stamp_ && change->to == stamp;
  if (!told && (!shown_valid_ || shown_.width() != cw || shown_.height() != ch)) whole = true;
  changed_.assign(static_cast<std::size_t>(ch), whole ? 1 : 0);
  bool any = whole;
  if (told) {
    // Only the rows the change names; the copy to compare with is left
    // behind.
    for (const gfx::Rect& r : change->rects)
      for (int y = std::max(r.y, 0); y < std::min(r.bottom(), ch); ++y) {
        changed_[static_cast<std::size_t>(y)] = 1;
        any = true;
      }
    shown_valid_ = false;
  } else {
    if (shown_.width() != cw || shown_.height() != ch) shown_ = gfx::Surface(cw, ch);
    for (int y = 0; y < ch; ++y) {
      const std::size_t bytes = static_cast<std::size_t>(cw) * 4;
      if (!whole && std::memcmp(logical.row(y), shown_.row(y), bytes) == 0) continue;
      std::memcpy(shown_.row(y), logical.row(y), bytes);
      changed_[static_cast<std::size_t>(y)] = 1;
      any = true;
    }
    shown_valid_ = true;
  }
  if (!any) {
    shown_stamp_ = stamp;
    return;  // the window already shows this frame
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
    send_whole_ = true;
    return;
  }
  shown_stamp_ = stamp;
  auto* px = static_cast<std::uint32_t*>(s->pixels);
  gfx::scale_into(logical, px, s->w, s->h, s->pitch / 4, changed_.data());
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  shown_into_ = s;
  shown_w_ = s->w;
  shown_h_ = s->h;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  // The window rows taken from a changed canvas row, as runs.
  spans_.clear();
  for (int y = 0; y < s->h; ++y) {
    const auto sy = static_cast<std::size_t>(static_cast<long long>(y) * ch / s->h);
    if (!changed_[sy]) continue;
    if (!spans_.empty() && spans_.back().y + spans_.back().h == y)
      ++spans_.back().h;
    else
      spans_.push_back(SDL_Rect{0, y, s->w, 1});
  }
  SDL_UpdateWindowSurfaceRects(window_, spans_.data(), static_cast<int>(spans_.size()));
}

const SDL_Surface* Display::window_pixels() const {
  return direct_ ? SDL_GetWindowSurface(window_) : nullptr;
}

void Display::show_system_cursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace tv
