#pragma once
// What every screen of one run shares: the window and frame loop, the fonts,
// the pictures and the settings. Made once at start-up, alive for the run.

#include "app/platform.hpp"
#include "app/settings.hpp"
#include "gfx/text.hpp"

namespace tv {

struct Assets;
class ApiClient;

struct AppContext {
  Display& display;
  Platform& platform;
  gfx::Fonts& fonts;
  const Assets& assets;
  const Settings& settings;
  // The game server's REST client; none while playing offline.
  ApiClient* api = nullptr;
};

}  // namespace tv
