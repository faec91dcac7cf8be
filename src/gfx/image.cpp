/*
 * Loads pictures through SDL_image as ARGB8888 surfaces and writes PNGs to a sibling ".tmp" file.
 * The file is flushed to disk, then renamed over the target, so the target path holds either its
 * old bytes or the complete new image.
 */
#include "gfx/image.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tv::gfx {

Surface load_image(const std::string& path) { return Surface::adopt(IMG_Load(path.c_str())); }

bool save_png(const Surface& s, const std::string& path) {
  if (!s.valid()) return false;
  const std::string tmp = path + ".tmp";
  if (IMG_SavePNG(s.sdl(), tmp.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  // Make the bytes durable before the rename makes them visible.
  int fd = ::open(tmp.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace tv::gfx
