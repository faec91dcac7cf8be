/*
 * Implements the menu frame loop on top of the platform. next_events watches a frame's input for a
 * close. present draws the screen, then the cursor image, and presents the canvas. wait_frames
 * keeps presenting frames while a request runs and pushes the events it held back to the platform
 * afterwards.
 */
#include "app/menu_frame.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/api_client.hpp"
#include "engine/constants.hpp"
#include "game/assets.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"
#include "ui/widgets.hpp"

namespace tv {

MenuLoop::MenuLoop(AppContext& app, std::string screen)
    : app_(app), screen_(std::move(screen)), canvas_(LOGICAL_W, LOGICAL_H) {}

std::optional<std::vector<InputEvent>> MenuLoop::next_events() {
  const FrameInput& in = app_.platform.begin_frame();
  std::vector<InputEvent> out;
  for (const InputEvent& e : in.events) {
    // A Quit ends the batch at once; any events after it are dropped.
    if (e.type == EventType::Quit) return std::nullopt;
    out.push_back(e);
  }
  return out;
}

gfx::Point MenuLoop::mouse() const { return app_.platform.state().mouse; }

bool MenuLoop::present(const Draw& draw) {
  const gfx::Point m = mouse();
  draw(canvas_, m);
  if (app_.assets.cursor_img) gfx::blit(canvas_, *app_.assets.cursor_img, m);
  // Every presented frame sets the dump source again; the lambda copies the screen name rather
  // than referring to this loop.
  app_.platform.set_dump_source([name = screen_] {
    return nlohmann::json{{"screen", name}}.dump(2) + "\n";
  });
  return app_.platform.end_frame(canvas_);
}

bool MenuLoop::wait_frames(const std::function<bool()>& ready, const Draw& draw) {
  // Headless runs poll ready without calling begin_frame; with wait_for's check, each poll blocks
  // for up to 5 ms.
  if (app_.platform.headless()) {
    // A scripted run does the same whatever the server's speed: no frame
    // passes while it answers.
    while (!ready()) {
    }
    return true;
  }
  std::vector<std::vector<InputEvent>> held;
  while (!ready()) {
    const FrameInput& in = app_.platform.begin_frame();
    for (const InputEvent& e : in.events)
      if (e.type == EventType::Quit) return false;
    // Each frame's events, even an empty batch, are kept as one entry, so frame boundaries and
    // order survive until they are pushed back.
    held.push_back(in.events);
    const bool go_on = present([&](gfx::Surface& c, gfx::Point m) {
      draw(c, m);
      gfx::Font& f = app_.fonts.get(16);
      const gfx::Rect band{0, LOGICAL_H - 34, LOGICAL_W, 24};
      gfx::draw_rect(c, gfx::Color(0, 0, 0, 170), band, 0, 0, gfx::Paint::Blend);
      draw_text_centered(c, f, WAITING_TEXT, C_YELLOW, LOGICAL_W / 2,
                         band.y + (band.h - f.height()) / 2);
    });
    if (!go_on) return false;
  }
  app_.platform.push_back_events(std::move(held));
  return true;
}

void MenuLoop::abandon() const {
  if (app_.api) app_.api->abandon_requests();
}

}  // namespace tv
