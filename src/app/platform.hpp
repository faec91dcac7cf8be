#pragma once
// The platform layer of every screen loop: the frame clock, the conversion of
// SDL events into the program's input records, scripted input, and the
// headless run controls (frame limit, screenshots, state dumps).

#include <SDL_events.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/display.hpp"
#include "app/frame_pacer.hpp"
#include "engine/events.hpp"

namespace tv {

// Converts a batch of SDL events into input records. A key press followed by
// the text-input event it produced becomes one KeyDown carrying that text;
// key repeats are dropped; positions are mapped onto the logical canvas.
// `state` follows held keys, held buttons and the pointer.
std::vector<InputEvent> convert_events(const std::vector<SDL_Event>& in, gfx::Point win_size,
                                       InputState& state);

struct RunConfig {
  bool headless = false;
  int max_frames = -1;                          // stop after this many frames; -1 = never
  std::multimap<int, std::string> screenshots;  // frame → PNG path
  std::multimap<int, std::string> dumps;        // frame → JSON path
  std::optional<double> start_time;             // wall clock at frame 0, epoch seconds
  // Scripted input: appends the events of a frame and applies them to the state.
  std::function<void(int frame, std::vector<InputEvent>& out, InputState& state)> script;
};

class Platform {
 public:
  Platform(Display& display, RunConfig cfg);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Waits for the next frame tick (no catching up) and gathers this frame's
  // input: window events, then the script's.
  const FrameInput& begin_frame();
  // Presents the canvas (with what changed on it, when known: see
  // Display::scale_display) and writes any screenshot or dump due this
  // frame. Returns false once the frame limit is reached: the screen must
  // stop.
  bool end_frame(const gfx::Surface& canvas, const gfx::CanvasChange* change = nullptr);

  int frame() const { return frame_; }
  bool finished() const { return cfg_.max_frames >= 0 && frame_ >= cfg_.max_frames; }
  bool headless() const { return cfg_.headless; }
  const InputState& state() const { return state_; }
  Display& display() { return display_; }
  // Hands events back, one batch per frame they arrived in (input that
  // arrived while a screen was waiting for the server). The next frames
  // deliver them first, one batch per frame and in order, so a batch that
  // ends a screen leaves the later ones to the next screen; input arriving
  // meanwhile queues behind them.
  void push_back_events(std::vector<std::vector<InputEvent>> frames);
  // Whoever owns the current state supplies the JSON text of a dump.
  void set_dump_source(std::function<std::string()> f) { dump_source_ = std::move(f); }

 private:
  Display& display_;
  RunConfig cfg_;
  InputState state_;
  FrameInput input_;
  std::deque<std::vector<InputEvent>> held_back_;
  int frame_ = 0;
  FramePacer pacer_{60};
  double real_start_ = 0.0;
  std::function<std::string()> dump_source_;
};

}  // namespace tv
