// Night lighting: the light pictures, the darkness overlay and the lit test.

#include <algorithm>
#include <array>
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <vector>

#include "engine/numbers.hpp"
#include "engine/world.hpp"
#include "engine/world_layers.hpp"
#include "gfx/cpu.hpp"
#include "gfx/draw.hpp"
#include "gfx/draw_log.hpp"

namespace tv {

namespace {

struct Facing {
  double x, y;
};

// Offset of the light toward the facing; an unknown word faces down.
Facing light_offset(std::string_view direction) {
  if (direction == "espalda") return {0.0, -0.3};
  if (direction == "derecha") return {0.3, 0.0};
  if (direction == "izquierda") return {-0.3, 0.0};
  return {0.0, 0.3};
}

// Unit vector of a facing for the lit test; an unknown word faces down.
Facing facing_vector(std::string_view direction) {
  if (direction == "espalda") return {0.0, -1.0};
  if (direction == "derecha") return {1.0, 0.0};
  if (direction == "izquierda") return {-1.0, 0.0};
  return {0.0, 1.0};
}

// The cache key of a facing word: the four facings, anything else as "frente"
// (it gets the same picture), so the cache never holds more than four.
std::string_view facing_key(std::string_view direction) {
  if (direction == "espalda" || direction == "derecha" || direction == "izquierda")
    return direction;
  return "frente";
}

}  // namespace

gfx::Surface _build_light_surface(std::string_view direction) {
  constexpr int size = LIGHT_SURFACE_SIZE;
  gfx::Surface light(size, size);
  light.fill(gfx::Color(0, 0, 0, 0));
  const Facing off = light_offset(direction);
  const int cx = size / 2 + trunc_int(LIGHT_RADIUS * off.x * 0.4);
  const int cy = size / 2 + trunc_int(LIGHT_RADIUS * off.y * 0.4);
  const int front = LIGHT_RADIUS;
  const int back = trunc_int(LIGHT_RADIUS * 0.55);
  const double base = (front + back) / 2.0;  // 124

  // Rings from the widest to the narrowest, each replacing what lies under
  // it: every pixel keeps the erase value of the smallest ring holding it.
  for (int i = 40; i >= 1; --i) {
    const double t = i / 40.0;
    const int r = trunc_int(base * t);
    const int erase = trunc_int(DARKNESS_ALPHA * (1.0 - t * t));
    if (r < 2 || erase <= 0) continue;
    const std::uint32_t px = std::uint32_t(erase) << 24;  // black at opacity `erase`
    // The disc inscribed in the square from centre − r to centre + r: a
    // pixel belongs to it when the pixel's middle lies within r of the
    // square's middle.
    const double r2 = double(r) * r;
    for (int y = cy - r; y < cy + r; ++y) {
      if (y < 0 || y >= size) continue;
      const double dy = y + 0.5 - cy;
      std::uint32_t* row = light.row(y);
      for (int x = cx - r; x < cx + r; ++x) {
        const double dx = x + 0.5 - cx;
        if (x >= 0 && x < size && dx * dx + dy * dy <= r2) row[x] = px;
      }
    }
  }
  return light;
}

const gfx::Surface& light_surface(std::string_view direction) {
  // _light_cache: one picture per facing, kept for the whole run.
  static std::unordered_map<std::string, gfx::Surface> _light_cache;
  const std::string key(facing_key(direction));
  auto it = _light_cache.find(key);
  if (it == _light_cache.end()) it = _light_cache.emplace(key, _build_light_surface(key)).first;
  return it->second;
}

namespace {

// Blending black at opacity a over an opaque target keeps each colour
// channel v as round(v × k / 255) with k = 255 − a, exactly what the
// ordinary transparency blend gives. The factor k comes per byte (the
// opacity byte gets 255, which keeps it at 255) so that one byte loop in
// 16-bit arithmetic serves every channel and vectorises: twice as wide
// where the processor has AVX2.
[[gnu::always_inline]] inline void darken_bytes(std::uint8_t* b, const std::uint8_t* k, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    // Rounded division by 255 without dividing: exact for 0 <= p <= 65025.
    const std::uint16_t p = static_cast<std::uint16_t>(b[i] * k[i] + 128);
    b[i] = static_cast<std::uint8_t>((p + (p >> 8)) >> 8);
  }
}

// Darkens whole groups of 8 pixels from the start of px while every pixel of
// the group is opaque; returns how many pixels it darkened (a multiple of 8:
// it stops before the first group holding a pixel that is not opaque, or
// before a last group shorter than 8). Testing and darkening in one pass
// reads each pixel once.
#if defined(__x86_64__)
// Each 16-bit lane: round(b * k / 255), exactly as darken_bytes.
__attribute__((target("avx2"), always_inline)) inline __m256i darken16(__m256i b, __m256i k,
                                                                       __m256i half) {
  const __m256i p = _mm256_add_epi16(_mm256_mullo_epi16(b, k), half);
  return _mm256_srli_epi16(_mm256_add_epi16(p, _mm256_srli_epi16(p, 8)), 8);
}

__attribute__((target("avx2"))) int darken_opaque_groups_avx2(std::uint32_t* px,
                                                              const std::uint32_t* keep, int n) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi16(128);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    auto* at = reinterpret_cast<__m256i*>(px + i);
    const __m256i b = _mm256_loadu_si256(at);
    if (!_mm256_testc_si256(b, alpha)) break;  // some alpha byte below 255
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep + i));
    const __m256i lo = darken16(_mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(k, zero), half);
    const __m256i hi = darken16(_mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(k, zero), half);
    _mm256_storeu_si256(at, _mm256_packus_epi16(lo, hi));
  }
  return i;
}
#endif

int darken_opaque_groups(std::uint32_t* px, const std::uint32_t* keep, int n) {
#if defined(__x86_64__)
  if (gfx::has_avx2()) return darken_opaque_groups_avx2(px, keep, n);
#endif
  int i = 0;
  for (; i + 8 <= n && gfx::all_opaque(px + i, 8); i += 8)
    darken_bytes(reinterpret_cast<std::uint8_t*>(px + i),
                 reinterpret_cast<const std::uint8_t*>(keep + i), 32);
  return i;
}

// The per-byte factors of one pixel darkened by black at opacity a.
constexpr std::uint32_t keep_word(std::uint32_t a) {
  const std::uint32_t k = 255 - a;
  return 0xFF000000u | (k << 16) | (k << 8) | k;
}

// Black at opacity `a` over any target pixel (the ordinary blend).
std::uint32_t darken_any(std::uint32_t d, std::uint32_t a) {
  if (a == 0) return d;
  return gfx::blend_pixel(d, a << 24);
}

// Darkens n pixels, pixel i by black at opacity alpha_of(i); `keep` holds
// the matching factors. Groups of 8 opaque pixels take the factors; any
// other group is blended pixel by pixel (for an opaque pixel both give the
// same value).
template <typename AlphaOf>
void darken_span(std::uint32_t* px, int n, const std::uint32_t* keep, AlphaOf alpha_of) {
  int i = 0;
  while (i < n) {
    i += darken_opaque_groups(px + i, keep + i, n - i);
    for (const int end = std::min(n, i + 8); i < end; ++i) px[i] = darken_any(px[i], alpha_of(i));
  }
}

// Per-frame work buffers, kept between frames and grown only when the view
// gets wider.
struct DarknessScratch {
  std::vector<std::uint32_t> veil_keep;   // the even veil's factors, one per pixel
  std::vector<std::uint32_t> light_keep;  // one row of the light's factors
  std::uint32_t veil_alpha = 256;         // the opacity veil_keep was filled for
};

DarknessScratch& darkness_scratch() {
  static DarknessScratch s;
  return s;
}

// Everything the overlay's factors depend on: the opacities, the light
// picture (the facing) and where it lands, and the part of the target drawn.
struct DarknessKey {
  int a = -1;                           // the veil's opacity
  int m = -1;                           // the light's scale, 0–255 (−1: no light)
  const gfx::Surface* light = nullptr;  // the light picture
  int lx = 0, ly = 0;                   // its top-left corner on the target
  gfx::Rect clip{};
  friend bool operator==(const DarknessKey&, const DarknessKey&) = default;
};

// The factors of the light picture (or of the part of the clip it covers,
// for the key's position and clip), one word per pixel, kept between frames;
// the rest of the clip is the even veil, whose factors are one repeated word
// (a row of them serves every row).
struct DarknessFactors {
  DarknessKey key;
  gfx::Rect lit{};                  // where the light lands, inside the clip
  std::vector<std::uint32_t> keep;  // lit.w × lit.h words, row by row
  unsigned long used = 0;           // when it last served, for replacement
};

// One set of factors per facing, so that turning back and forth builds
// nothing; the one least lately used gives way to a new key.
struct DarknessCache {
  std::array<DarknessFactors, 4> sets;
  unsigned long clock = 0;

  DarknessFactors& for_key(const DarknessKey& key);
};

DarknessCache& darkness_cache() {
  static DarknessCache c;
  return c;
}

// The darkness opacity of this moment and the light's scale; false when the
// darkness is too faint to draw.
bool darkness_levels(int& a, int& m) {
  const double d = get_game_time().darkness;
  if (d <= 0.01) return false;
  a = trunc_int(DARKNESS_ALPHA * d);
  if (a < 5) return false;
  m = a > 30 ? trunc_int(255 * std::min(1.0, 1.5 * d)) : -1;
  return true;
}

// The overlay's factors for each erase value of the light picture: black at
// opacity a minus the erase value scaled by m / 255.
void overlay_factors(int a, int m, std::array<std::uint32_t, 256>& keep) {
  for (int e = 0; e < 256; ++e) {
    // Rounded to the nearest whole value.
    const int scaled = (e * m + 127) / 255;
    keep[static_cast<std::size_t>(e)] =
        keep_word(static_cast<std::uint32_t>(std::max(0, a - scaled)));
  }
}

DarknessKey darkness_key(const gfx::Surface& surface, int a, int m, double visual_x,
                         double visual_y, std::string_view direction, int cam_x, int cam_y) {
  DarknessKey k;
  k.a = a;
  k.m = m;
  k.clip = surface.clip();
  if (m >= 0) {
    k.light = &light_surface(direction);
    const int px = trunc_int(visual_x) - cam_x + TILE_SIZE / 2;
    const int py = trunc_int(visual_y) - cam_y + TILE_SIZE / 2;
    k.lx = px - k.light->width() / 2;
    k.ly = py - k.light->height() / 2;
  }
  return k;
}

// Fills the factors for `key`.
void build_factors(DarknessFactors& c, const DarknessKey& key) {
  c.key = key;
  c.lit = {};
  c.keep.clear();
  if (!key.light) return;
  const gfx::Surface& light = *key.light;
  c.lit = gfx::Rect{key.lx, key.ly, light.width(), light.height()}.intersect(key.clip);
  if (c.lit.empty()) return;
  const gfx::Rect lit = c.lit;
  std::array<std::uint32_t, 256> overlay_keep{};
  overlay_factors(key.a, key.m, overlay_keep);
  c.keep.resize(static_cast<std::size_t>(lit.w) * static_cast<std::size_t>(lit.h));
  for (int y = lit.y; y < lit.bottom(); ++y) {
    const std::uint32_t* src = light.row(y - key.ly) + (lit.x - key.lx);
    std::uint32_t* keep = c.keep.data() + static_cast<std::ptrdiff_t>(y - lit.y) * lit.w;
    for (int i = 0; i < lit.w; ++i) keep[i] = overlay_keep[src[i] >> 24];
  }
}

DarknessFactors& DarknessCache::for_key(const DarknessKey& key) {
  ++clock;
  DarknessFactors* oldest = &sets[0];
  for (DarknessFactors& f : sets) {
    if (f.used != 0 && f.key == key) {
      f.used = clock;
      return f;
    }
    if (f.used < oldest->used) oldest = &f;
  }
  build_factors(*oldest, key);
  oldest->used = clock;
  return *oldest;
}

// One row of the even veil's factors, at least `width` long.
const std::uint32_t* veil_row(int a, int width) {
  DarknessScratch& s = darkness_scratch();
  const auto ua = static_cast<std::uint32_t>(a);
  const auto w = static_cast<std::size_t>(width);
  if (s.veil_keep.size() < w || s.veil_alpha != ua) {
    s.veil_keep.assign(std::max(w, s.veil_keep.size()), keep_word(ua));
    s.veil_alpha = ua;
  }
  return s.veil_keep.data();
}

// Darkens the clip row by row: the veil's row for the rows and sides the
// light does not reach, and over `lit` the factors `lit_factors(y)` gives for
// row y. A pixel's overlay opacity there is 255 minus its factor's blue byte.
template <typename LitFactors>
void darken_rows(gfx::Surface& surface, const gfx::Rect& clip, const gfx::Rect& lit, int a,
                 LitFactors lit_factors) {
  const std::uint32_t* veil_keep = veil_row(a, surface.width());
  const auto ua = static_cast<std::uint32_t>(a);
  auto veil = [ua](int) { return ua; };
  for (int y = clip.y; y < clip.bottom(); ++y) {
    std::uint32_t* row = surface.row(y);
    if (lit.empty() || y < lit.y || y >= lit.bottom()) {
      darken_span(row + clip.x, clip.w, veil_keep, veil);
      continue;
    }
    darken_span(row + clip.x, lit.x - clip.x, veil_keep, veil);
    const std::uint32_t* keep = lit_factors(y);
    darken_span(row + lit.x, lit.w, keep, [keep](int i) { return 255u - (keep[i] & 0xFFu); });
    darken_span(row + lit.right(), clip.right() - lit.right(), veil_keep, veil);
  }
}

// The overlay with every factor worked out afresh, one lit row at a time.
void draw_with_fresh_factors(gfx::Surface& surface, const DarknessKey& key) {
  gfx::Rect lit{};                                // where the light picture lands, inside the clip
  std::array<std::uint32_t, 256> overlay_keep{};  // erase value → factors
  DarknessScratch& s = darkness_scratch();
  if (key.light) {
    lit = gfx::Rect{key.lx, key.ly, key.light->width(), key.light->height()}.intersect(key.clip);
    overlay_factors(key.a, key.m, overlay_keep);
    if (s.light_keep.size() < static_cast<std::size_t>(lit.w))
      s.light_keep.resize(static_cast<std::size_t>(key.light->width()));
  }
  darken_rows(surface, key.clip, lit, key.a, [&](int y) {
    const std::uint32_t* src = key.light->row(y - key.ly) + (lit.x - key.lx);
    std::uint32_t* keep = s.light_keep.data();
    for (int i = 0; i < lit.w; ++i) keep[i] = overlay_keep[src[i] >> 24];
    return static_cast<const std::uint32_t*>(keep);
  });
}

// The overlay from the kept factors of the light's square.
// The factors are kept for the whole light picture, wherever it lands (the
// camera lags the player by a pixel now and then) and whatever part of the
// target is drawn (a part redrawn).
void draw_with_kept_factors(gfx::Surface& surface, const DarknessKey& key) {
  DarknessKey whole = key;
  whole.lx = whole.ly = 0;
  whole.clip = key.light ? key.light->rect() : gfx::Rect{};
  const DarknessFactors& c = darkness_cache().for_key(whole);
  gfx::Rect lit{};
  if (key.light)
    lit = gfx::Rect{key.lx, key.ly, key.light->width(), key.light->height()}.intersect(key.clip);
  const int w = c.lit.w;
  darken_rows(surface, key.clip, lit, key.a, [&c, &key, lit, w](int y) {
    return c.keep.data() + static_cast<std::ptrdiff_t>(y - key.ly) * w + (lit.x - key.lx);
  });
}

// The overlay is black at opacity `a`, minus the scaled light picture
// (saturating at 0), blended over the target. It is computed pixel by pixel
// straight onto the target, with no overlay picture in between.
template <typename Draw>
void darkness_with(gfx::Surface& surface, double visual_x, double visual_y,
                   std::string_view direction, int cam_x, int cam_y, Draw draw) {
  int a = 0, m = 0;
  if (!darkness_levels(a, m)) return;
  if (!surface.valid() || surface.clip().empty()) return;
  const DarknessKey k = darkness_key(surface, a, m, visual_x, visual_y, direction, cam_x, cam_y);
  if (surface.recording()) {
    surface.record(gfx::KeyHash(41)
                       .add(a)
                       .add(m)
                       .add(k.light ? k.light->stamp() : 0)
                       .add(gfx::Point{k.lx, k.ly})
                       .value(),
                   surface.rect());
    return;
  }
  draw(surface, k);
}

}  // namespace

void draw_darkness(gfx::Surface& surface, double visual_x, double visual_y,
                   std::string_view direction, int cam_x, int cam_y) {
  darkness_with(surface, visual_x, visual_y, direction, cam_x, cam_y, draw_with_kept_factors);
}

void draw_darkness_afresh(gfx::Surface& surface, double visual_x, double visual_y,
                          std::string_view direction, int cam_x, int cam_y) {
  darkness_with(surface, visual_x, visual_y, direction, cam_x, cam_y, draw_with_fresh_factors);
}

bool is_lit(int ex, int ey, int player_col, int player_row, std::string_view direction) {
  if (get_game_time().darkness < 0.3) return true;
  const double dx = ex - player_col, dy = ey - player_row;
  const double dist2 = dx * dx + dy * dy;
  const double base = static_cast<double>(LIGHT_RADIUS) / TILE_SIZE;  // 5 tiles
  if (dist2 > base * base) return false;
  const Facing f = facing_vector(direction);
  const double dist = dist2 > 0 ? std::sqrt(dist2) : 0.01;
  const double dot = (dx * f.x + dy * f.y) / dist;
  const double factor = dot >= 0 ? 1.0 : std::max(0.55, 1.0 + 0.45 * dot);
  return dist2 <= (base * factor) * (base * factor);
}

}  // namespace tv
