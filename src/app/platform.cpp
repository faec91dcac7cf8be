/*
 * Turns each frame's SDL events into input records and runs one frame of a screen loop.
 * begin_frame paces the frame, polls and converts events, lets the script add its own, and
 * delivers any held-back batch first. end_frame presents the canvas, writes the screenshots and
 * dumps keyed to the current frame number, then advances that number. In headless runs the clocks
 * the constructor installs read only that frame counter, so every time reading depends on how many
 * frames have ended; the destructor removes both clocks.
 */
#include "app/platform.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "common/atomic_file.hpp"
#include "engine/clock.hpp"
#include "gfx/image.hpp"

namespace tv {

std::vector<InputEvent> convert_events(const std::vector<SDL_Event>& in, gfx::Point win,
                                       InputState& state) {
  std::vector<InputEvent> out;
  bool skip_text = false;  // the text of a dropped key repeat
  for (std::size_t i = 0; i < in.size(); ++i) {
    const SDL_Event& e = in[i];
    switch (e.type) {
      case SDL_QUIT:
        out.push_back(InputEvent::quit());
        break;
      case SDL_KEYDOWN: {
        // A repeat sets skip_text, so the text-input event that SDL sends right after it is
        // dropped too and does not become a key-less press.
        if (e.key.repeat) {
          skip_text = true;
          break;
        }
        skip_text = false;
        InputEvent k = InputEvent::key_down(e.key.keysym.sym, {}, e.key.keysym.mod);
        // A press takes its text only from the event directly after it; ++i consumes that event so
        // the SDL_TEXTINPUT case never sees it again.
        if (i + 1 < in.size() && in[i + 1].type == SDL_TEXTINPUT) {
          k.text = in[i + 1].text.text;
          ++i;
        }
        state.held_keys.insert(k.key);
        out.push_back(std::move(k));
        break;
      }
      case SDL_KEYUP:
        state.held_keys.erase(e.key.keysym.sym);
        out.push_back(InputEvent::key_up(e.key.keysym.sym));
        break;
      case SDL_TEXTINPUT:
        // Text with no key press of its own (an input method): a key-less press.
        if (skip_text) {
          skip_text = false;
          break;
        }
        // Key code 0 marks a press that carries only text.
        out.push_back(InputEvent::key_down(0, e.text.text));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const gfx::Point p = to_logical({e.button.x, e.button.y}, win);
        const int b = e.button.button;
        state.mouse = p;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          // Buttons 1..32 map to bits 0..31 of the mask, e.g. button 3 sets bit 2 (value 4); other
          // numbers still give an event but leave the mask alone, so no shift of 32 or more
          // happens.
          if (b >= 1 && b <= 32) state.buttons |= 1u << (b - 1);
          out.push_back(InputEvent::mouse_down(b, p));
        } else {
          if (b >= 1 && b <= 32) state.buttons &= ~(1u << (b - 1));
          out.push_back(InputEvent::mouse_up(b, p));
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        const gfx::Point p = to_logical({e.motion.x, e.motion.y}, win);
        state.mouse = p;
        out.push_back(InputEvent::mouse_move(p));
        break;
      }
      case SDL_MOUSEWHEEL: {
        // A flipped wheel reports inverted y, so the sign is restored; a purely horizontal scroll
        // gives 0 and is dropped, and the position is the last known pointer.
        const int amount = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (amount != 0) out.push_back(InputEvent::wheel_event(amount, state.mouse));
        break;
      }
      case SDL_WINDOWEVENT:
        // Only size changes become events; data1 and data2 carry the new width and height.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          InputEvent r;
          r.type = EventType::Resize;
          r.width = e.window.data1;
          r.height = e.window.data2;
          out.push_back(r);
        }
        break;
      default:
        break;
    }
  }
  return out;
}

Platform::Platform(Display& display, RunConfig cfg) : display_(display), cfg_(std::move(cfg)) {
  real_start_ = wall_time();
  if (cfg_.headless) {
    // Headless runs are reproducible: both clocks advance 1/60 s per frame.
    const double start = cfg_.start_time.value_or(real_start_);
    // Frame 90 reads start + 1.5 s, and ticks are 90 * 1000 / 60 = 1500 ms; multiplying before
    // dividing keeps the integer ticks from drifting, e.g. frame 1 gives 16 ms.
    set_wall_clock([this, start] { return start + frame_ / 60.0; });
    set_ticks_clock([this] { return static_cast<std::uint64_t>(frame_) * 1000 / 60; });
  } else if (cfg_.start_time) {
    // The real clock is shifted so it read start_time at construction; only the wall clock is
    // replaced here, the ticks clock is left as it was.
    const double offset = *cfg_.start_time - real_start_;
    set_wall_clock([offset] {
      using namespace std::chrono;
      return duration<double>(system_clock::now().time_since_epoch()).count() + offset;
    });
  }
  SDL_StartTextInput();
}

Platform::~Platform() {
  // Installs empty functions in place of the lambdas that capture this.
  set_wall_clock({});
  set_ticks_clock({});
}

const FrameInput& Platform::begin_frame() {
  if (!cfg_.headless) {
    // 60 frames per second; a late frame is not caught up.
    pacer_.wait();
  }
  std::vector<SDL_Event> raw;
  SDL_Event e;
  while (SDL_PollEvent(&e)) raw.push_back(e);
  input_.events = convert_events(raw, display_.window_size(), state_);
  // The pointer is re-read after conversion so it is current even when no motion event arrived;
  // headless runs keep the position set by events and the script.
  if (!cfg_.headless) {
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    state_.mouse = to_logical({mx, my}, display_.window_size());
  }
  // The script runs after the window events, so it sees and updates the state they left.
  if (cfg_.script) cfg_.script(frame_, input_.events, state_);
  // While batches are held back, this frame's own events queue behind them and only the oldest
  // batch is delivered, one per frame.
  if (!held_back_.empty()) {
    if (!input_.events.empty()) held_back_.push_back(std::move(input_.events));
    input_.events = std::move(held_back_.front());
    held_back_.pop_front();
  }
  input_.state = &state_;
  input_.visible = cfg_.headless || !display_.hidden();
  return input_;
}

void Platform::push_back_events(std::vector<std::vector<InputEvent>> frames) {
  for (auto& batch : frames)
    if (!batch.empty()) held_back_.push_back(std::move(batch));
}

bool Platform::end_frame(const gfx::Surface& canvas, const gfx::CanvasChange* change) {
  display_.scale_display(canvas, change);
  // Several screenshots may be due on one frame; a failed write is reported and the run goes on.
  auto [s0, s1] = cfg_.screenshots.equal_range(frame_);
  for (auto it = s0; it != s1; ++it)
    if (!gfx::save_png(canvas, it->second))
      std::cerr << "tolvane: cannot write screenshot " << it->second << "\n";
  auto [d0, d1] = cfg_.dumps.equal_range(frame_);
  for (auto it = d0; it != d1; ++it) {
    // Without a dump source an empty JSON object is written.
    const std::string text = dump_source_ ? dump_source_() : std::string("{}\n");
    if (!write_file_atomic(it->second, text))
      std::cerr << "tolvane: cannot write state dump " << it->second << "\n";
  }
  // finished() is checked after the increment, so with max_frames 120 frames 0..119 run and
  // end_frame of frame 119 returns false.
  ++frame_;
  return !finished();
}

}  // namespace tv
