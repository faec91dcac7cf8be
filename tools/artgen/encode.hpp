#pragma once
// Self-contained PNG and baseline JPEG writers.
//
// The art generator must produce the same bytes on every machine and with
// every library version, so it does not go through libpng, zlib or libjpeg
// (whose compressors may change their output between releases). Both writers
// here are plain integer code: the same pixels always give the same file.

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/surface.hpp"

namespace artgen {

// PNG bytes of `s`: 8-bit RGBA when `with_alpha`, else 8-bit RGB (alpha
// dropped). Straight (not premultiplied) colour is stored, so a fully
// transparent pixel keeps its RGB.
std::vector<std::uint8_t> encode_png(const tv::gfx::Surface& s, bool with_alpha);

// Baseline JPEG bytes of `s` (alpha ignored): YCbCr without chroma
// subsampling, standard Huffman tables, quantisation tables scaled to
// `quality` (1–100) the usual way.
std::vector<std::uint8_t> encode_jpeg(const tv::gfx::Surface& s, int quality);

// Writes `bytes` to `path`; false on failure.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

// zlib stream (deflate with dynamic Huffman blocks) of `data`; exposed for
// the PNG writer and its checks.
std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& data);

}  // namespace artgen
