#pragma once
// The frame loop of every menu screen: wait for the frame tick, take the
// frame's input (positions already on the canvas), let the screen handle it,
// redraw the whole canvas, draw the cursor picture last, stretch to the
// window.
//
// Server requests run on a worker thread while the loop keeps drawing the
// screen with a waiting line; input that arrives meanwhile is held back and
// handed on, frame by frame and in order, once the answer is in. A headless
// run spends no frames waiting, so its script does the same against a slow
// server as against a fast one. Closing the window
// ends the wait (the request is abandoned) and the program.

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "engine/events.hpp"
#include "gfx/surface.hpp"

namespace tv {

inline constexpr const char* WAITING_TEXT = "Esperando al servidor...";

class MenuLoop {
 public:
  using Draw = std::function<void(gfx::Surface&, gfx::Point mouse)>;

  // `screen` names the screen in the state dumps of its frames
  // ({"screen": "login"}).
  MenuLoop(AppContext& app, std::string screen);

  // Waits for the next frame and returns its events; nothing when the window
  // was closed (the screen must end the program) — a close anywhere in the
  // batch ends it, before the events after it.
  std::optional<std::vector<InputEvent>> next_events();
  // Draws the frame with `draw`, then the cursor, and presents it. False
  // when the run's frame limit is reached (the program must end).
  bool present(const Draw& draw);
  gfx::Point mouse() const;

  // Runs `job` on a worker thread, drawing `draw` with the waiting line
  // every frame until it is done. Nothing when the window was closed or the
  // frame limit reached meanwhile.
  template <typename T>
  std::optional<T> wait_for(std::function<T()> job, const Draw& draw) {
    auto fut = std::async(std::launch::async, std::move(job));
    if (!wait_frames(
            [&fut] {
              return fut.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready;
            },
            draw)) {
      abandon();
      fut.wait();
      return std::nullopt;
    }
    return fut.get();
  }

  AppContext& app() { return app_; }
  gfx::Surface& canvas() { return canvas_; }

 private:
  // Frames until `ready`; false when the program must end.
  bool wait_frames(const std::function<bool()>& ready, const Draw& draw);
  // Cuts the server requests in flight short (the program is ending).
  void abandon() const;

  AppContext& app_;
  std::string screen_;
  gfx::Surface canvas_;
};

}  // namespace tv
