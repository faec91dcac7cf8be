/*
 * Tests the display and platform layer. One part covers mapping window positions and SDL events
 * onto logical input. Others cover window creation and presenting, and the software path that
 * copies or stretches the canvas into the window's pixels and rewrites only changed rows. It also
 * checks the order in which held-back input is replayed, and the helpers that judge whether a
 * graphics device or a software OpenGL renderer is present. Tests that construct a Display open a
 * real SDL window.
 */
#include "app/display.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/platform.hpp"
#include "gfx/blit.hpp"

namespace tv {
namespace {

TEST(ToLogical, MapsWindowPositionsWithFloorDivision) {
  struct Case {
    gfx::Point pos, win, want;
  };
  // A 2080 × 1280 window halves to the 1040 × 640 canvas, so (1000, 500) maps to (500, 250) and
  // (1, 1) floors to (0, 0). A 1 × 1 window maps 1 to 1040, and a zero size behaves as size 1 (5
  // maps to 5200). -1 stays -1 because the floor of -0.5 is -1.
  const Case cases[] = {
      {{1000, 500}, {2080, 1280}, {500, 250}},
      {{1, 1}, {2080, 1280}, {0, 0}},
      {{1039, 639}, {1040, 640}, {1039, 639}},
      {{0, 0}, {1, 1}, {0, 0}},
      {{1, 1}, {1, 1}, {1040, 640}},
      {{5, 5}, {0, 0}, {5200, 3200}},  // degenerate size: no division by zero
      {{-1, -1}, {2080, 1280}, {-1, -1}},
  };
  for (const Case& c : cases) {
    const gfx::Point got = to_logical(c.pos, c.win);
    EXPECT_EQ(got, c.want) << c.pos.x << "," << c.pos.y << " in " << c.win.x << "x" << c.win.y;
  }
}

// A minimal key event: only type, keycode and the repeat flag are set.
SDL_Event key_event(Uint32 type, SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Copies the text bounded by the event's text buffer size.
SDL_Event text_event(const char* t) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, t, sizeof e.text.text);
  return e;
}

// The text event after the press of "a" is attached to it, so four inputs give three events.
// Return carries no text. The key-up is reported and releases "a", while Return stays held because
// no release followed.
TEST(ConvertEvents, KeyPressCarriesTheTextItTyped) {
  InputState st;
  auto out = convert_events({key_event(SDL_KEYDOWN, SDLK_a), text_event("a"),
                             key_event(SDL_KEYDOWN, SDLK_RETURN), key_event(SDL_KEYUP, SDLK_a)},
                            {1040, 640}, st);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].type, EventType::KeyDown);
  EXPECT_EQ(out[0].text, "a");
  EXPECT_EQ(out[1].key, SDLK_RETURN);
  EXPECT_EQ(out[1].text, "");
  EXPECT_EQ(out[2].type, EventType::KeyUp);
  EXPECT_FALSE(st.key_held(SDLK_a));
  EXPECT_TRUE(st.key_held(SDLK_RETURN));
}

// The repeated press is dropped along with the "a" text that follows it. The lone "ñ" becomes a
// press with key 0 carrying that text.
TEST(ConvertEvents, RepeatsAreDroppedWithTheirTextAndLoneTextIsAKeylessPress) {
  InputState st;
  auto out = convert_events(
      {key_event(SDL_KEYDOWN, SDLK_a, true), text_event("a"), text_event("ñ")}, {1040, 640}, st);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, 0);
  EXPECT_EQ(out[0].text, "ñ");
}

// Both events are expected at logical (500, 250). The wheel event sets no position of its own, so
// it is expected at the press's position.
TEST(ConvertEvents, MousePositionsAreLogical) {
  InputState st;
  SDL_Event d{};
  d.type = SDL_MOUSEBUTTONDOWN;
  d.button.button = SDL_BUTTON_RIGHT;
  d.button.x = 1000;
  d.button.y = 500;
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = -2;
  auto out = convert_events({d, w}, {2080, 1280}, st);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].pos, (gfx::Point{500, 250}));
  EXPECT_EQ(out[0].button, kButtonRight);
  EXPECT_TRUE(st.button_held(kButtonRight));
  EXPECT_EQ(out[1].type, EventType::Wheel);
  EXPECT_EQ(out[1].wheel, -2);
  EXPECT_EQ(out[1].pos, (gfx::Point{500, 250}));
}

TEST(DisplayWindow, OpensResizableWithCaptionAndPresents) {
  Display d;
  EXPECT_STREQ(SDL_GetWindowTitle(d.window()), "Tolvane: La Llama Errante");
  EXPECT_TRUE(SDL_GetWindowFlags(d.window()) & SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(d.window_size(), (gfx::Point{1040, 640}));
  gfx::Surface canvas(1040, 640);
  canvas.fill(gfx::Color(10, 20, 30));
  d.scale_display(canvas);
  // Presenting is exercised at the canvas size, at double size, and with the window hidden.
  SDL_SetWindowSize(d.window(), 2080, 1280);
  d.scale_display(canvas);
  EXPECT_FALSE(d.hidden());
  SDL_HideWindow(d.window());
  EXPECT_TRUE(d.hidden());
  d.scale_display(canvas);  // nothing to present
}

// Input held back while a screen waited comes back one frame's batch per
// frame, before anything newer, so a batch that changes the screen leaves
// the later batches to the next screen.
TEST(PlatformInput, HeldBackBatchesComeOneFramePerFrameBeforeNewInput) {
  Display d;
  RunConfig cfg;
  cfg.headless = true;
  // Presses "a" on script frame 0 and "b" on frame 1, since letter keycodes are consecutive.
  cfg.script = [](int frame, std::vector<InputEvent>& out, InputState&) {
    if (frame <= 1) out.push_back(InputEvent::key_down(SDLK_a + frame));
  };
  Platform p(d, cfg);
  // The held-back batches are expected to fill frames 0 and 1, with the empty middle batch taking
  // no frame. The script's a and b then arrive in frames 2 and 3, and frame 4 is empty.
  p.push_back_events({{InputEvent::key_down(SDLK_x), InputEvent::key_down(SDLK_y)},
                      {},
                      {InputEvent::key_down(SDLK_z)}});
  gfx::Surface canvas(1040, 640);
  std::vector<std::vector<KeyCode>> got;
  for (int i = 0; i < 5; ++i) {
    std::vector<KeyCode> keys;
    for (const InputEvent& e : p.begin_frame().events) keys.push_back(e.key);
    got.push_back(keys);
    p.end_frame(canvas);
  }
  const std::vector<std::vector<KeyCode>> want = {
      {SDLK_x, SDLK_y}, {SDLK_z}, {SDLK_a}, {SDLK_b}, {}};
  EXPECT_EQ(got, want);
}

// Software drawing writes the canvas straight into the window's pixels:
// copied at the canvas size, stretched by nearest neighbour otherwise.
TEST(DisplayWindow, SoftwareDrawingPutsTheCanvasPixelsInTheWindow) {
  Display d(RendererChoice::Software);
  const SDL_Surface* win = d.window_pixels();
  ASSERT_NE(win, nullptr);
  gfx::Surface canvas(1040, 640);
  // Every pixel gets a different opaque colour, so a shifted or misplaced copy fails the
  // comparison.
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      canvas.row(y)[x] =
          0xFF000000u | static_cast<std::uint32_t>(x * 7919 + y * 104729) % 0xFFFFFFu;
  auto window_matches = [&](const gfx::Surface& want) {
    const SDL_Surface* s = d.window_pixels();
    // The window must have the expected size, and only RGB is compared since alpha is masked off
    // on both sides.
    if (!s || s->w != want.width() || s->h != want.height()) return false;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(s->pixels) +
                                                               std::ptrdiff_t(y) * s->pitch);
      for (int x = 0; x < s->w; ++x)
        if ((row[x] & 0xFFFFFFu) != (want.row(y)[x] & 0xFFFFFFu)) return false;
    }
    return true;
  };
  d.scale_display(canvas);
  EXPECT_TRUE(window_matches(canvas));
  // At other sizes the window is compared with gfx::scale of the canvas, the nearest-neighbour
  // stretch it should show.
  for (const gfx::Point size : {gfx::Point{1280, 788}, gfx::Point{700, 500}}) {
    SDL_SetWindowSize(d.window(), size.x, size.y);
    d.scale_display(canvas);
    EXPECT_TRUE(window_matches(gfx::scale(canvas, size.x, size.y))) << size.x << "x" << size.y;
  }
}

// Only the canvas rows that changed are written again; an uncovered or
// resized window is written whole.
TEST(DisplayWindow, SoftwareDrawingRewritesOnlyChangedRowsUntilTheWindowNeedsAll) {
  Display d(RendererChoice::Software);
  ASSERT_NE(d.window_pixels(), nullptr);
  gfx::Surface canvas(1040, 640);
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      canvas.row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 31 + y * 7919) % 0xFFFFFFu;
  // A writable pointer to window row y, found through the surface's pitch.
  auto window_row = [&](int y) {
    const SDL_Surface* s = d.window_pixels();
    return reinterpret_cast<std::uint32_t*>(static_cast<char*>(s->pixels) +
                                            std::ptrdiff_t(y) * s->pitch);
  };
  auto window_matches = [&](const gfx::Surface& want) {
    const SDL_Surface* s = d.window_pixels();
    if (!s || s->w != want.width() || s->h != want.height()) return false;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        if ((window_row(y)[x] & 0xFFFFFFu) != (want.row(y)[x] & 0xFFFFFFu)) return false;
    return true;
  };
  // Flips the middle pixel of every third window row, changing the window without touching the
  // canvas.
  auto scribble = [&] {
    const SDL_Surface* s = d.window_pixels();
    for (int y = 0; y < s->h; y += 3) window_row(y)[s->w / 2] ^= 0x00FFFFFFu;
  };
  // The window is tested at the canvas size, larger and smaller.
  for (const gfx::Point size :
       {gfx::Point{1040, 640}, gfx::Point{1280, 788}, gfx::Point{700, 500}}) {
    SDL_SetWindowSize(d.window(), size.x, size.y);
    // Pumped so the resize is seen before presenting.
    SDL_PumpEvents();
    d.scale_display(canvas);
    ASSERT_TRUE(window_matches(gfx::scale(canvas, size.x, size.y))) << size.x << "x" << size.y;
    // Changed rows: the first, a band, one pixel of the last.
    for (int x = 0; x < canvas.width(); ++x) canvas.row(0)[x] ^= 0x00101010u;
    canvas.fill(gfx::Color(9, 200, 30), {100, 300, 500, 41});
    // One pixel of the last row, at the bottom-right corner.
    canvas.row(639)[1039] ^= 0x00FFFFFFu;
    d.scale_display(canvas);
    EXPECT_TRUE(window_matches(gfx::scale(canvas, size.x, size.y))) << size.x << "x" << size.y;
    // An unchanged frame writes nothing: what was put in the window stays.
    scribble();
    d.scale_display(canvas);
    // The scribbled pixels survive because no row was rewritten, so the window no longer matches.
    EXPECT_FALSE(window_matches(gfx::scale(canvas, size.x, size.y)));
    // Uncovered, the window is written whole.
    SDL_Event e{};
    // An exposed event for this window forces the next present to write the whole window, clearing
    // the scribble.
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(d.window());
    SDL_PushEvent(&e);
    d.scale_display(canvas);
    EXPECT_TRUE(window_matches(gfx::scale(canvas, size.x, size.y))) << size.x << "x" << size.y;
  }
}

// A change that starts from the canvas the window shows is trusted: only its
// rows are sent. One that starts elsewhere is not: the canvas goes whole.
TEST(DisplayWindow, SoftwareDrawingSendsTheRowsOfAChangeFromTheShownCanvas) {
  Display d(RendererChoice::Software);
  ASSERT_NE(d.window_pixels(), nullptr);
  SDL_SetWindowSize(d.window(), 1040, 640);
  SDL_PumpEvents();
  gfx::Surface canvas(1040, 640);
  canvas.fill(gfx::Color(40, 50, 60));
  auto window_at = [&](int x, int y) {
    const SDL_Surface* s = d.window_pixels();
    return reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(s->pixels) +
                                                  std::ptrdiff_t(y) * s->pitch)[x] &
           0xFFFFFFu;
  };
  auto shows = [&](int x, int y) { return window_at(x, y) == (canvas.row(y)[x] & 0xFFFFFFu); };
  d.scale_display(canvas);
  // The stamp of the canvas the window now shows; a change is described as going from one stamp to
  // another.
  const std::uint64_t shown = canvas.stamp();
  canvas.fill(gfx::Color(200, 0, 0), {0, 10, 1040, 10});
  // Row 300 changes but isn't among the rectangles told, so it reaches the window only if the
  // whole canvas is sent.
  canvas.fill(gfx::Color(0, 200, 0), {0, 300, 1040, 1});  // left out of the change
  const gfx::Rect told[] = {{0, 10, 1040, 10}};
  const gfx::CanvasChange change{shown, canvas.stamp(), told};
  // The change starts from the shown stamp, so only rows 10 to 19 are sent: they show and row 300
  // doesn't.
  d.scale_display(canvas, &change);
  EXPECT_TRUE(shows(5, 10) && shows(1039, 19));
  EXPECT_FALSE(shows(5, 300));
  canvas.fill(gfx::Color(0, 0, 200), {0, 400, 1040, 1});
  // This change also starts from the first shown stamp, which the window stopped showing at the
  // last present. The whole canvas is sent, so rows 300 and 400 appear.
  const gfx::CanvasChange stale{shown, canvas.stamp(), told};
  d.scale_display(canvas, &stale);
  EXPECT_TRUE(shows(5, 300) && shows(5, 400) && shows(5, 10));
}

// may_have_gpu is given a temporary directory holding the listed files. The cases expect
// dri/card0, dri/renderD128 and nvidia0 to count, while an empty tree, null, tty0 and a file at
// dri/by-path do not.
TEST(DisplayWindow, AGraphicsDeviceIsOneOpenGlCouldDrawWith) {
  const struct {
    std::vector<const char*> files;
    bool gpu;
  } cases[] = {
      {{}, false},           {{"null", "tty0"}, false},  {{"dri/by-path"}, false},
      {{"dri/card0"}, true}, {{"dri/renderD128"}, true}, {{"nvidia0"}, true},
  };
  for (const auto& c : cases) {
    // The process id in the name keeps test processes running at once apart.
    const auto dev =
        std::filesystem::temp_directory_path() / ("tolvane-dev-" + std::to_string(::getpid()));
    // Removed first so files left by an earlier run can't change the result.
    std::filesystem::remove_all(dev);
    std::filesystem::create_directories(dev);
    for (const char* f : c.files) {
      std::filesystem::create_directories((dev / f).parent_path());
      // Each listed file is created with a single byte, creating its parent directories first.
      std::ofstream(dev / f).put('x');
    }
    EXPECT_EQ(may_have_gpu(dev), c.gpu) << (c.files.empty() ? "empty" : c.files.back());
    std::filesystem::remove_all(dev);
  }
}

TEST(DisplayWindow, SoftwareRasterisersAreToldFromGraphicsCards) {
  const struct {
    const char* gl_renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      {"GDI Generic Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
  };
  // Renderer strings naming a software rasteriser count as software. Hardware renderer strings
  // don't, even one that also mentions LLVM.
  for (const auto& c : cases) EXPECT_EQ(is_software_gl(c.gl_renderer), c.software) << c.gl_renderer;
  // renderer_choice maps the three option words to their choices.
  EXPECT_EQ(renderer_choice("software"), RendererChoice::Software);
  EXPECT_EQ(renderer_choice("accelerated"), RendererChoice::Accelerated);
  EXPECT_EQ(renderer_choice("auto"), RendererChoice::Auto);
}

}  // namespace
}  // namespace tv
