#pragma once
// The splash screen: the title art and the play button.

#include <optional>

#include "app/app.hpp"
#include "engine/events.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

class SplashScreen {
 public:
  static constexpr gfx::Rect BUTTON{370, 556, 300, 80};

  SplashScreen(gfx::Fonts& fonts, const Assets& assets);
  // True when the player goes on: a left press on the button or Return.
  bool handle_event(const InputEvent& e) const;
  void draw(gfx::Surface& dst, gfx::Point mouse);

 private:
  gfx::Fonts& fonts_;
  const Assets& assets_;
  std::optional<gfx::Surface> button_img_;  // scaled to the button
};

// Runs the splash until the player goes on (true) or closes the window.
bool run_splash(AppContext& app);

}  // namespace tv
