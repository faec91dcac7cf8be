// One whole game frame: every phase, the composition onto the canvas and
// the stretch of the canvas to a 1280 × 788 window, handed to the renderer.
// Scenes: standing at the start layout by day; standing at the largest view
// by night with a crowd in view; walking there (the camera moves every
// frame); standing there with every HUD window open. Each runs with the kept
// layers (afresh:0) and with every layer drawn from scratch (afresh:1).
//
// Reports, besides the time, the frame's CPU time as a multiple of the CPU
// time of one plain copy of the 1040 × 640 canvas in the same run
// (x_memcpy), the heap
// allocations per frame (counted by replacing the global allocator) and the
// growth of the resident set over 10 000 frames.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/display.hpp"
#include "engine/clock.hpp"
#include "engine/random.hpp"
#include "engine/save.hpp"
#include "game/assets.hpp"
#include "game/game.hpp"

namespace {

std::atomic<long> g_allocs{0};
// TOLVANE_BENCH_TRACE_ALLOCS=1 prints the call stacks of a few steady-state
// allocations, to find where a frame still allocates.
std::atomic<bool> g_trace{false};
std::atomic<int> g_traced{0};

long rss_kib() {
  std::ifstream f("/proc/self/status");
  std::string key;
  while (f >> key) {
    if (key == "VmRSS:") {
      long v = 0;
      f >> v;
      return v;
    }
    std::getline(f, key);
  }
  return 0;
}

struct World {
  tv::gfx::Fonts fonts{*tv::gfx::find_monospace()};
  tv::Assets assets = tv::load_assets(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  tv::Display display;
};

World& world() {
  static World w;
  return w;
}

tv::Tile open_tile() {
  const tv::WorldMap& m = tv::world_map();
  for (int r = 8; r < tv::MAP_ROWS - 8; ++r)
    for (int c = 8; c < tv::MAP_COLS - 8; ++c) {
      bool ok = true;
      for (int dr = -6; dr <= 6 && ok; ++dr)
        for (int dc = -6; dc <= 6 && ok; ++dc) ok = !tv::is_solid_class(m[r + dr][c + dc]);
      if (ok) return {c, r};
    }
  return {3, 3};
}

// A game at `t` with a crowd around the player.
std::unique_ptr<tv::Game> make_game(bool crowd) {
  World& w = world();
  const tv::Tile t = open_tile();
  nlohmann::json rec = tv::new_character("Bench", "M", 1);
  rec["col"] = t.col;
  rec["row"] = t.row;
  tv::GameResources res{w.fonts, w.assets, {}, ""};
  auto g = std::make_unique<tv::Game>(res, rec, "bench");
  g->gm_mode = true;  // blows are undone: the player stays alive
  if (crowd) {
    g->rats.clear();
    g->occupied.clear();
    g->occupied.insert({g->player.col, g->player.row});
    int k = 0;
    auto spot = [&]() {
      for (;;) {
        const tv::Tile s{t.col - 6 + (k * 5) % 13, t.row - 5 + (k * 3) % 11};
        ++k;
        if (!g->occupied.count(s)) {
          g->occupied.insert(s);
          return s;
        }
      }
    };
    for (int i = 0; i < 8; ++i) {
      const tv::Tile s = spot();
      g->rats.push_back(std::make_unique<tv::Rat>(s.col, s.row, &w.assets.rat_spr));
    }
    for (auto& o : g->orcs) {
      g->occupied.erase({o->col, o->row});
      const tv::Tile s = spot();
      o->col = s.col;
      o->row = s.row;
    }
    for (int i = 0; i < 2 && w.assets.bichito_frames; ++i) {
      const tv::Tile s = spot();
      g->bichitos.push_back(std::make_unique<tv::Bichito>(s.col, s.row, &*w.assets.bichito_frames));
    }
    g->_bichitos_spawned = true;
    for (auto& c : g->cows) {
      g->occupied.erase({c->col, c->row});
      const tv::Tile s = spot();
      c->col = s.col;
      c->row = s.row;
    }
    for (int i = 0; i < 50; ++i) g->chat.add("Mensaje de prueba número " + std::to_string(i));
    tv::gfx::Font& f = w.fonts.font();
    for (int i = 0; i < 4; ++i) {
      g->floats.emplace_back("-" + std::to_string(i + 3), t.col * 32 + i * 10, t.row * 32,
                             tv::C_DMG, f);
      g->floats.back().timer = 1 << 30;
      g->effects.emplace_back(t.col * 32 + 40 * i, t.row * 32 + 20);
      g->effects.back().timer = 1 << 30;
      g->blood_splatters.emplace_back(t.col + i - 2, t.row + 2, i % 2 == 0);
      g->blood_splatters.back().timer = 1 << 30;
    }
  }
  return g;
}

// The CPU time of this thread, in seconds: other builds on the machine
// stretch the wall time of a frame but not its CPU time.
double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU seconds for one memcpy of the canvas's bytes between two buffers of
// its size: the best of a few rounds, each the mean of many copies.
double canvas_memcpy_seconds() {
  static const double seconds = [] {
    const std::size_t n = std::size_t{tv::LOGICAL_W} * tv::LOGICAL_H;
    std::vector<std::uint32_t> a(n, 0x11223344u), b(n, 0);
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      constexpr int kCopies = 200;
      const double t0 = thread_cpu_seconds();
      for (int i = 0; i < kCopies; ++i) {
        std::memcpy(i % 2 ? a.data() : b.data(), i % 2 ? b.data() : a.data(), n * 4);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
      }
      best = std::min(best, (thread_cpu_seconds() - t0) / kCopies);
    }
    return best;
  }();
  return seconds;
}

enum class Scene { DayStanding, NightStanding, NightWalking, NightAllWindowsOpen };

// Walks round a square of kSide tiles a side, one step each time the last
// one is over: the view slides a few pixels every frame and the facing turns
// at each corner. Where the crowd blocks the way, the next side is taken.
struct Walker {
  static constexpr int kSide = 6;
  int side = 0;   // 0 right, 1 down, 2 left, 3 up
  int steps = 0;  // steps taken along this side
};

void walk(tv::Game& g, Walker& w) {
  static constexpr int kDirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  if (g.player.move_timer != 0) return;
  for (int tries = 0; tries < 4; ++tries) {
    if (w.steps >= Walker::kSide) {
      w.side = (w.side + 1) % 4;
      w.steps = 0;
    }
    const int* d = kDirs[w.side];
    if (g.player.try_move(d[0], d[1], g.occupied, g.stats.speed(g.gm_mode))) {
      ++w.steps;
      return;
    }
    w.side = (w.side + 1) % 4;
    w.steps = 0;
  }
}

void run_frames(benchmark::State& state, Scene scene) {
  const bool night = scene != Scene::DayStanding;
  const bool all_windows = scene == Scene::NightAllWindowsOpen;
  const bool walking = scene == Scene::NightWalking;
  World& w = world();
  tv::reset_layout();
  if (night) {
    tv::layout().right_panel_w = tv::RIGHT_PANEL_W_MIN;
    tv::layout().chat_height = tv::CHAT_HEIGHT_MIN;
    tv::_recalc_layout();
  }
  SDL_SetWindowSize(w.display.window(), 1280, 788);
  // Full night (cycle time 5000 s) or full day (100 s).
  tv::ManualClock clock(1'700'006'400.0 + (night ? 5000 : 100), 0);
  tv::seed_rng(7);
  auto g = make_game(night);
  g->draw_everything = state.range(0) != 0;
  Walker walker;
  if (all_windows) {
    // Every window that can be open at once: the shop (the merchant's
    // windows exclude each other), the hotkey window with a key assigned,
    // the character sheet, the enemy list with a rat chosen, the minimap
    // and the hotkey bar.
    tv::Windows& win = g->windows;
    win.shop.open(g->npcs[0]);
    win.hotkey_menu.toggle();
    g->hotkeys.set(2, "exura");
    win.sheet.toggle();
    win.enemy_panel.toggle();
    if (!g->rats.empty()) win.enemy_panel.selected = g->rats[0].get();
  }
  tv::InputState st;
  st.mouse = {400, 300};
  tv::FrameInput in;
  in.state = &st;
  for (int i = 0; i < 120; ++i) {  // warm the caches
    if (walking) walk(*g, walker);
    g->frame(in);
    w.display.scale_display(g->canvas(), &g->canvas_change());
    clock.advance(1.0 / 60);
  }
  long frames = 0, moved = 0;
  g_trace = std::getenv("TOLVANE_BENCH_TRACE_ALLOCS") != nullptr;
  const long allocs0 = g_allocs.load();
  const double t0 = thread_cpu_seconds();
  for (auto _ : state) {
    if (walking) walk(*g, walker);
    const int cam_x = g->cam_x, cam_y = g->cam_y;
    g->frame(in);
    w.display.scale_display(g->canvas(), &g->canvas_change());
    clock.advance(1.0 / 60);
    ++frames;
    if (g->cam_x != cam_x || g->cam_y != cam_y) ++moved;
  }
  const double seconds = thread_cpu_seconds() - t0;
  g_trace = false;
  state.counters["x_memcpy"] = seconds / static_cast<double>(frames) / canvas_memcpy_seconds();
  // The share of frames in which the view moved.
  state.counters["view_moved"] = static_cast<double>(moved) / static_cast<double>(frames);
  state.counters["memcpy_us"] = canvas_memcpy_seconds() * 1e6;
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocs.load() - allocs0) / static_cast<double>(frames);
  // Resident set growth over 10 000 more frames.
  const long rss0 = rss_kib();
  for (int i = 0; i < 10'000; ++i) {
    if (walking) walk(*g, walker);
    g->frame(in);
    w.display.scale_display(g->canvas(), &g->canvas_change());
    clock.advance(1.0 / 60);
  }
  state.counters["rss_growth_kib_10k"] = static_cast<double>(rss_kib() - rss0);
  tv::reset_layout();
}

void BM_FrameDayStanding(benchmark::State& s) { run_frames(s, Scene::DayStanding); }
void BM_FrameNightStanding(benchmark::State& s) { run_frames(s, Scene::NightStanding); }
void BM_FrameNightWalking(benchmark::State& s) { run_frames(s, Scene::NightWalking); }
void BM_FrameNightAllWindowsOpen(benchmark::State& s) { run_frames(s, Scene::NightAllWindowsOpen); }
BENCHMARK(BM_FrameDayStanding)->ArgName("afresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameNightStanding)->ArgName("afresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameNightWalking)->ArgName("afresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameNightAllWindowsOpen)
    ->ArgName("afresh")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t n) {
  ++g_allocs;
  if (g_trace && g_traced < 40) {
    g_trace = false;
    ++g_traced;
    void* frames[16];
    const int k = backtrace(frames, 16);
    backtrace_symbols_fd(frames, k, 2);
    write(2, "----\n", 5);
    g_trace = true;
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  SDL_Init(SDL_INIT_VIDEO);
  TTF_Init();
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  tv::init_world(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
