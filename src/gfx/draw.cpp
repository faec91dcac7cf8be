#include "gfx/draw.hpp"

namespace tv::gfx {

std::uint32_t blend_pixel(std::uint32_t dst, std::uint32_t src) {
  const std::uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const std::uint32_t da = dst >> 24;
  // Weight of the target under the source, scaled by 255.
  const std::uint32_t dw = da * (255 - sa);  // 0 … 65025
  const std::uint32_t oa255 = sa * 255 + dw;  // out alpha × 255
  std::uint32_t out = ((oa255 + 127) / 255) << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    const std::uint32_t s = (src >> sh) & 0xFF, d = (dst >> sh) & 0xFF;
    const std::uint32_t v = (s * sa * 255 + d * dw + oa255 / 2) / oa255;
    out |= (v > 255 ? 255 : v) << sh;
  }
  return out;
}

}  // namespace tv::gfx
