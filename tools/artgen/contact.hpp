#pragma once
// A contact sheet of the loaded pictures, for checking the art by eye.

#include <string>

#include "gfx/surface.hpp"

namespace artgen {

// Loads the pictures under `base` (with a trailing separator) exactly as the
// game does and lays them out, labelled, on a dark sheet.
tv::gfx::Surface contact_sheet(const std::string& base);

}  // namespace artgen
