#pragma once
// The window, the logical canvas and its presentation.
//
// Every screen draws on a 1040 × 640 logical canvas. `scale_display` copies it
// to the window (exactly at 1040 × 640, otherwise stretched to the whole
// window without smoothing, aspect ratio not kept) and presents the frame.

#include <SDL_rect.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "gfx/draw_log.hpp"
#include "gfx/surface.hpp"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace tv {

// Window position → logical canvas position (floor division). A degenerate
// window size (0 or negative) is treated as 1 pixel.
gfx::Point to_logical(gfx::Point pos, gfx::Point win_size);

inline constexpr const char* kWindowCaption = "Tolvane: La Llama Errante";

// Which renderer draws the window. Auto takes a graphics card's renderer but
// software drawing where the only OpenGL is a software rasteriser, which
// costs several times more for the same pixels. Software drawing writes the
// canvas straight into the window's own pixels.
enum class RendererChoice { Auto, Software, Accelerated };
// From the RENDERER setting's text ("auto", "software", "accelerated").
RendererChoice renderer_choice(std::string_view setting);
// True when the device directory `dev` (/dev) holds a graphics device that
// OpenGL could draw with: a DRM node (dri/card*, dri/renderD*) or nvidia0.
bool may_have_gpu(const std::filesystem::path& dev);
// True for the GL_RENDERER strings of the software rasterisers.
bool is_software_gl(std::string_view gl_renderer);

class Display {
 public:
  // Opens the resizable window with its caption; throws std::runtime_error.
  explicit Display(RendererChoice choice = RendererChoice::Auto);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  gfx::Point window_size() const;
  // Presents the canvas; nothing while the window is minimized or hidden.
  // `change`, when given, tells what changed since an earlier canvas: when
  // that is the one the window shows, only those rows are sent.
  void scale_display(const gfx::Surface& logical, const gfx::CanvasChange* change = nullptr);
  // True while nobody can see the window (minimized or hidden).
  bool hidden() const;
  // Hides or shows the system cursor.
  void show_system_cursor(bool show);
  SDL_Window* window() const { return window_; }
  // The window's own pixels as last presented when the canvas is written
  // straight into them (the software path); null otherwise.
  const SDL_Surface* window_pixels() const;

 private:
  void present_direct(const gfx::Surface& logical, const gfx::CanvasChange* change);
  // Window events that leave the window's pixels to be sent again whole.
  static int on_window_event(void* self, SDL_Event* e);

  SDL_Window* window_ = nullptr;
  // Software drawing: no renderer; the canvas goes straight into the
  // window's surface, copied or stretched, with no texture in between.
  bool direct_ = false;
  // The canvas as last written into the window surface: only the rows that
  // differ from it are stretched and handed to the windowing system, and a
  // frame where none changed sends nothing. Set when the window shows
  // again, was uncovered or resized: the next frame is sent whole.
  // Frames sent by their change alone leave it behind (shown_valid_).
  gfx::Surface shown_;
  bool shown_valid_ = false;
  std::uint64_t shown_stamp_ = 0;      // the stamp of the canvas shown
  std::vector<std::uint8_t> changed_;  // per canvas row
  std::vector<SDL_Rect> spans_;        // window rows to send
  const SDL_Surface* shown_into_ = nullptr;
  int shown_w_ = 0, shown_h_ = 0;
  std::atomic<bool> send_whole_{true};
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::uint32_t format_ = 0;  // of both textures: the window's when it can be
  // For a window of another size: the canvas stretched on the CPU (nearest
  // neighbour) straight into a window-sized texture, which the renderer then
  // copies 1:1 (cheaper than a software renderer's scaled copy, and exactly
  // the same pixels).
  SDL_Texture* stretched_tex_ = nullptr;
  int stretched_w_ = 0, stretched_h_ = 0;
  // A hardware renderer stretches the canvas texture itself, for free.
  bool software_ = true;
};

}  // namespace tv
