// Test entry point: every test runs headless, with SDL's dummy video driver
// and the text and image layers initialised once for the whole program.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
  if (TTF_Init() != 0) return 3;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  return rc;
}
