#include "gfx/blend_rows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/draw.hpp"

namespace tv::gfx {
namespace {

// Source over an opaque pixel by the plain formula: each channel
// round((s × sa + d × (255 − sa)) / 255), alpha 255.
std::uint32_t reference(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24;
  std::uint32_t out = 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8) {
    const std::uint32_t x = ((s >> sh) & 0xFF) * sa + ((d >> sh) & 0xFF) * (255 - sa);
    out |= ((2 * x + 255) / 510) << sh;
  }
  return out;
}

// Opaque target pixels covering every channel value, neighbours unlike.
std::uint32_t target(int i) {
  const std::uint32_t v = static_cast<std::uint32_t>(i * 37 + 11) & 0xFF;
  return 0xFF000000u | (v << 16) | ((255 - v) << 8) | ((v * 5) & 0xFF);
}

constexpr std::uint32_t kGuard = 0x12345678u;

// Widths around the four-pixel step, with a guard pixel on each side so
// that a write past either end shows.
const int kWidths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33};

TEST(BlendRows, ColourRowIsTheFormulaForEveryWidthAndAlpha) {
  const std::uint32_t inks[] = {0x00FF00FFu, 0x01FFFFFFu, 0x7F102030u, 0x80FF0000u,
                                0xFE000000u, 0xFEFFFFFFu, 0xFF0A0B0Cu};
  for (const std::uint32_t ink : inks)
    for (const int n : kWidths)
      for (int shift = 0; shift < 4; ++shift) {
        std::vector<std::uint32_t> row(static_cast<std::size_t>(n + 2 + shift), kGuard);
        std::uint32_t* const first = row.data() + 1 + shift;
        for (int i = 0; i < n; ++i) first[i] = target(i);
        const std::vector<std::uint32_t> before = row;
        blend_color_row(first, n, ink);
        for (std::size_t i = 0; i < row.size(); ++i) {
          const bool inside = row.data() + i >= first && row.data() + i < first + n;
          ASSERT_EQ(row[i], inside ? reference(before[i], ink) : before[i])
              << std::hex << "ink " << ink << std::dec << " width " << n << " at " << i;
        }
      }
}

TEST(BlendRows, SourceRowIsTheFormulaWhateverTheRunsOfAlpha) {
  // Runs of four transparent, four opaque and mixed pixels; the row starts at
  // every offset so the runs straddle the four-pixel steps too.
  const std::uint32_t alphas[] = {0,   0,   0,   0, 255, 255, 255, 255, 0,   1,
                                  254, 255, 128, 0, 0,   255, 255, 255, 255, 255,
                                  0,   0,   0,   0, 0,   77,  255, 1,   0,   254};
  constexpr int kAlphas = sizeof(alphas) / sizeof(alphas[0]);
  constexpr int kLen = 48;
  std::vector<std::uint32_t> src(kLen);
  for (int i = 0; i < kLen; ++i) {
    const std::uint32_t v = static_cast<std::uint32_t>(255 - i * 13) & 0xFF;
    src.data()[i] = (alphas[i % kAlphas] << 24) | ((v * 3 & 0xFF) << 16) | (v << 8) | (255 - v);
  }
  for (const int n : kWidths)
    for (int from = 0; from + n <= kLen && from < 8; ++from) {
      std::vector<std::uint32_t> row(static_cast<std::size_t>(n + 2), kGuard);
      std::uint32_t* const first = row.data() + 1;
      for (int i = 0; i < n; ++i) first[i] = target(i + from);
      const std::vector<std::uint32_t> before = row;
      blend_source_row(first, src.data() + from, n);
      EXPECT_EQ(row.front(), kGuard);
      EXPECT_EQ(row.back(), kGuard);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(first[i], reference(before.data()[1 + i], src.data()[from + i]))
            << "width " << n << " from " << from << " at " << i;
    }
}

// A target whose alpha changes within a group of four pixels, so that the
// opaque groups and the others meet at every offset: each pixel must be
// blend_pixel's, whichever path took it.
TEST(BlendRows, TargetsThatAreNotOpaqueGetTheGeneralBlend) {
  const std::uint32_t target_alphas[] = {255, 255, 255, 255, 0, 255, 128, 255, 255, 1, 255, 255};
  constexpr int kLen = 24;
  std::vector<std::uint32_t> dst(kLen), src(kLen);
  for (int i = 0; i < kLen; ++i) {
    const std::uint32_t a = target_alphas[i % 12];
    dst[static_cast<std::size_t>(i)] = (a << 24) | (target(i) & 0x00FFFFFFu);
    const std::uint32_t sa = static_cast<std::uint32_t>(i * 53) & 0xFF;
    src[static_cast<std::size_t>(i)] = (sa << 24) | (target(i + 5) & 0x00FFFFFFu);
  }
  for (int from = 0; from < 4; ++from)
    for (const int n : kWidths) {
      if (from + n > kLen) continue;
      std::vector<std::uint32_t> by_colour(dst.begin() + from, dst.begin() + from + n);
      std::vector<std::uint32_t> by_source = by_colour;
      blend_color_row(by_colour.data(), n, 0x80336699u);
      blend_source_row(by_source.data(), src.data() + from, n);
      for (int i = 0; i < n; ++i) {
        const std::uint32_t d = dst[static_cast<std::size_t>(from) + static_cast<std::size_t>(i)];
        ASSERT_EQ(by_colour[static_cast<std::size_t>(i)], blend_pixel(d, 0x80336699u))
            << "width " << n << " from " << from << " at " << i;
        ASSERT_EQ(by_source[static_cast<std::size_t>(i)],
                  blend_pixel(d, src[static_cast<std::size_t>(from) + static_cast<std::size_t>(i)]))
            << "width " << n << " from " << from << " at " << i;
      }
    }
}

}  // namespace
}  // namespace tv::gfx
