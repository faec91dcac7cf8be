// Entry point: start-up, then the order of screens.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <ctime>
#include <future>
#include <iostream>
#include <memory>

#include "app/app.hpp"
#include "app/options.hpp"
#include "app/screens.hpp"
#include "app/script.hpp"
#include "engine/random.hpp"
#include "game/assets.hpp"

namespace {

// Initialises SDL and its text and image layers; undone on scope exit. The
// image layer comes first and alone, so pictures can be decoded on another
// thread while the display starts.
struct ImageSession {
  ImageSession() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }
  ~ImageSession() { IMG_Quit(); }
  ImageSession(const ImageSession&) = delete;
  ImageSession& operator=(const ImageSession&) = delete;
};
struct SdlSession {
  bool ok = false;
  SdlSession() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::cerr << "tolvane: cannot start the display: " << SDL_GetError() << "\n";
      return;
    }
    if (TTF_Init() != 0) {
      std::cerr << "tolvane: cannot start text rendering: " << TTF_GetError() << "\n";
      return;
    }
    ok = true;
  }
  ~SdlSession() {
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  tv::Options opts;
  tv::Settings settings;
  if (auto rc = tv::configure(argc, argv, tv::process_env, opts, settings, std::cout, std::cerr))
    return *rc;
  tv::install_settings(settings);

  if (opts.headless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  tv::seed_rng(opts.seed ? *opts.seed : static_cast<std::uint32_t>(std::time(nullptr)));

  tv::RunConfig run;
  run.headless = opts.headless;
  run.max_frames = opts.frames.value_or(-1);
  for (const auto& s : opts.screenshots) run.screenshots.emplace(s.frame, s.path);
  for (const auto& d : opts.dumps) run.dumps.emplace(d.frame, d.path);
  run.start_time = opts.time;
  auto script = std::make_shared<tv::ScriptPlayer>();
  if (opts.script) {
    std::string err;
    if (!script->load(*opts.script, err)) {
      std::cerr << "tolvane: " << err << "\n";
      return 2;
    }
    run.script = [script](int frame, std::vector<tv::InputEvent>& out, tv::InputState& st) {
      script->deliver(frame, out, st);
    };
  }

  ImageSession images;
  // The pictures decode on a worker while the display, the window and the
  // fonts start; the first use waits for them. Surfaces need no display.
  auto assets_ready = std::async(std::launch::async, tv::load_assets, settings.asset_dir);
  SdlSession sdl;
  if (!sdl.ok) return 1;
  auto font_files = tv::gfx::find_monospace();
  if (!font_files) {
    std::cerr << "tolvane: no monospace font found on this machine; install the Debian package "
              << tv::gfx::kMonospacePackage << " (apt-get install " << tv::gfx::kMonospacePackage
              << ")\n";
    return 1;
  }
  try {
    tv::gfx::Fonts fonts(*font_files);
    fonts.font();
    fonts.font_big();
    fonts.font_title();
    tv::Display display(tv::renderer_choice(settings.renderer));
    tv::Platform platform(display, std::move(run));
    const tv::Assets assets = assets_ready.get();
    display.show_system_cursor(false);
    tv::AppContext app{display, platform, fonts, assets, settings};
    return tv::run_screens(app, opts, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "tolvane: " << e.what() << "\n";
    return 1;
  }
}
