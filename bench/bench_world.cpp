// The world's per-frame and per-click work: the path search at its widest
// bound on open ground, the darkness overlay at full night and the map
// drawing, both on the largest game view (860 × 580).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/clock.hpp"
#include "engine/world.hpp"

namespace {

namespace fs = std::filesystem;

// Makes the process-wide map plain ground (no walls anywhere) for the search.
void use_open_ground() {
  const fs::path dir = fs::temp_directory_path() / ("tolvane_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "mapa.tmj") << tv::tiled_map_json(tv::WorldMap{});
  tv::init_world(dir);
  fs::remove_all(dir);
}

void BM_BfsPathOpenGroundBound200(benchmark::State& state) {
  use_open_ground();
  const tv::OccupiedSet occupied{{10, 10}, {20, 30}, {40, 41}, {75, 48}};
  // From a corner to a goal exactly 200 steps away: the search floods
  // nearly the whole map before it arrives.
  for (auto _ : state) {
    auto path = tv::bfs_path(0, 0, 149, 51, occupied, 200);
    benchmark::DoNotOptimize(path);
  }
  tv::init_world(fs::path("/nonexistent"));
}
BENCHMARK(BM_BfsPathOpenGroundBound200)->Unit(benchmark::kMicrosecond);

void BM_BfsPathBeyondBound200(benchmark::State& state) {
  // A goal beyond the bound on the generated world: everything the bound
  // allows is searched in vain.
  tv::init_world(fs::path("/nonexistent"));
  for (auto _ : state) {
    auto path = tv::bfs_path(3, 3, 148, 94, {}, 200);
    benchmark::DoNotOptimize(path);
  }
}
BENCHMARK(BM_BfsPathBeyondBound200)->Unit(benchmark::kMicrosecond);

void BM_DrawDarknessFullNight(benchmark::State& state) {
  tv::ManualClock clock(5000.0);  // the middle of the night
  tv::clear_time_override();
  tv::gfx::Surface view(860, 580);
  view.fill(tv::gfx::Color(90, 120, 60));
  for (auto _ : state) {
    tv::draw_darkness(view, 2400.0, 1500.0, "frente", 2400 - 414, 1500 - 274);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawDarknessFullNight)->Unit(benchmark::kMicrosecond);

void BM_DrawMapLargestView(benchmark::State& state) {
  tv::init_world(fs::path("/nonexistent"));
  tv::layout().right_panel_w = tv::RIGHT_PANEL_W_MIN;
  tv::layout().chat_height = tv::CHAT_HEIGHT_MIN;
  tv::_recalc_layout();
  tv::TileSprites tspr;
  int i = 0;
  for (const char* key : {"0", "3", "4", "5", "6", "9", "10", "agua", "agua2", "b1", "b2", "b3",
                          "runa1", "runa2", "runa3", "runa4", "rota1", "rota2", "rota3"}) {
    tv::gfx::Surface s(tv::TILE_SIZE, tv::TILE_SIZE);
    s.fill(tv::gfx::Color(20 + 10 * i, 100, 200 - 10 * i));
    tspr.emplace(key, std::move(s));
    ++i;
  }
  tv::gfx::Surface view(860, 580);
  for (auto _ : state) {
    tv::draw_map(view, 2000 + 7, 1000 + 13, tspr);  // not aligned to the tiles
    benchmark::ClobberMemory();
  }
  tv::reset_layout();
}
BENCHMARK(BM_DrawMapLargestView)->Unit(benchmark::kMicrosecond);

}  // namespace
