#pragma once
// Image files: PNG and JPEG loading through SDL_image, PNG writing.

#include <string>

#include "gfx/surface.hpp"

namespace tv::gfx {

// Loads an image keeping its transparency; an invalid surface on failure.
Surface load_image(const std::string& path);
// Writes a PNG; false on failure. The file is written to a temporary name and
// renamed into place.
bool save_png(const Surface& s, const std::string& path);

}  // namespace tv::gfx
