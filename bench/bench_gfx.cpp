// Drawing-layer costs per call, on surfaces of the game's sizes: the 860 × 580
// game view, the 1040 × 640 canvas and a 1280 × 788 window.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "gfx/blit.hpp"
#include "gfx/draw.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace {

using namespace tv::gfx;

// A view-sized opaque surface with varied content, like a drawn map.
Surface textured(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = s.row(y);
    for (int x = 0; x < w; ++x)
      row[x] = pack(Color((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (y * 3) & 0xFF, 255));
  }
  return s;
}

void BM_FillRect200x100(benchmark::State& st) {
  Surface s(860, 580);
  for (auto _ : st) {
    draw_rect(s, Color(20, 14, 4), {100, 100, 200, 100});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillRect200x100);

void BM_RoundedRectOutline(benchmark::State& st) {
  Surface s(860, 580);
  for (auto _ : st) {
    draw_rect(s, Color(120, 100, 60), {200, 100, 440, 380}, 2, 6);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RoundedRectOutline);

void BM_FilledCircleR40(benchmark::State& st) {
  Surface s(860, 580);
  for (auto _ : st) {
    draw_circle(s, Color(255, 200, 0), {400, 300}, 40);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FilledCircleR40);

// A whole-view rectangle at opacity 128 (window backgrounds, night tint).
void BM_BlendRectOverView(benchmark::State& st) {
  const bool even = st.range(0) != 0;
  Surface s = even ? Surface(860, 580) : textured(860, 580);
  if (even) s.fill(Color(30, 60, 30));
  const Surface base = s.copy();
  for (auto _ : st) {
    draw_rect(s, Color(14, 12, 22, 128), {0, 0, 860, 580}, 0, 0, Paint::Blend);
    benchmark::ClobberMemory();
    st.PauseTiming();
    blit_replace(s, base, {0, 0});
    st.ResumeTiming();
  }
  st.SetLabel(even ? "even background" : "textured background");
}
BENCHMARK(BM_BlendRectOverView)->Arg(1)->Arg(0);

void BM_BlitSprite64(benchmark::State& st) {
  Surface s = textured(860, 580);
  Surface sprite(64, 64);
  draw_circle(sprite, Color(200, 120, 60), {32, 32}, 30);
  draw_circle(sprite, Color(0, 0, 0, 120), {32, 32}, 30, 3);
  for (auto _ : st) {
    blit(s, sprite, {400, 260});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitSprite64);

// The darkness pass: a 360 × 360 light picture subtracted from the view.
void BM_BlitSubLight(benchmark::State& st) {
  Surface dark(860, 580);
  dark.fill(Color(0, 0, 0, 170));
  Surface light(360, 360);
  for (int r = 120; r >= 3; r -= 3) draw_circle(light, Color(0, 0, 0, 170 - r), {180, 180}, r);
  for (auto _ : st) {
    blit_sub(dark, light, {250, 110});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitSubLight);

// Stretching the logical canvas to the window.
void BM_ScaleCanvasToWindow(benchmark::State& st) {
  const Surface canvas = textured(1040, 640);
  Surface window(1280, 788);
  for (auto _ : st) {
    scale_into(canvas, window);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleCanvasToWindow);

// A label drawn unchanged every frame: cache lookup plus blit.
void BM_TextCachedLabel(benchmark::State& st) {
  static const bool ttf = TTF_WasInit() || TTF_Init() == 0;
  const std::optional<FontFiles> files = find_monospace();
  if (!ttf || !files) {
    st.SkipWithError("no monospace font");
    return;
  }
  Fonts fonts(*files);
  Font& f = fonts.font();
  Surface s(860, 580);
  for (auto _ : st) {
    draw_text(s, f, "HP 100/100", Color(255, 255, 255), {10, 10});
    benchmark::ClobberMemory();
  }
  st.counters["rasterised"] = double(f.rasterised());
}
BENCHMARK(BM_TextCachedLabel);

}  // namespace
