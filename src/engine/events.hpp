#pragma once
// The program's own input records. Only the platform layer (src/app) reads
// SDL events; every screen, window and test works with these.

#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "gfx/surface.hpp"

namespace tv {

using KeyCode = std::int32_t;  // SDL key codes (SDLK_*)

enum class EventType { KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, Wheel, Quit, Resize };

enum MouseButton : int { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };

struct InputEvent {
  EventType type = EventType::Quit;
  KeyCode key = 0;            // KeyDown / KeyUp
  std::uint16_t mod = 0;      // KMOD_* bits at the time of the key
  std::string text;           // KeyDown: the text the key typed (UTF-8), may be empty
  int button = 0;             // MouseDown / MouseUp
  gfx::Point pos;             // logical canvas position (mouse events, wheel)
  int wheel = 0;              // Wheel: > 0 a notch up, < 0 down
  int width = 0, height = 0;  // Resize: new window size

  static InputEvent key_down(KeyCode k, std::string text = {}, std::uint16_t mod = 0) {
    InputEvent e;
    e.type = EventType::KeyDown;
    e.key = k;
    e.text = std::move(text);
    e.mod = mod;
    return e;
  }
  static InputEvent key_up(KeyCode k) {
    InputEvent e;
    e.type = EventType::KeyUp;
    e.key = k;
    return e;
  }
  static InputEvent mouse_down(int button, gfx::Point p) {
    InputEvent e;
    e.type = EventType::MouseDown;
    e.button = button;
    e.pos = p;
    return e;
  }
  static InputEvent mouse_up(int button, gfx::Point p) {
    InputEvent e;
    e.type = EventType::MouseUp;
    e.button = button;
    e.pos = p;
    return e;
  }
  static InputEvent mouse_move(gfx::Point p) {
    InputEvent e;
    e.type = EventType::MouseMove;
    e.pos = p;
    return e;
  }
  static InputEvent wheel_event(int amount, gfx::Point p) {
    InputEvent e;
    e.type = EventType::Wheel;
    e.wheel = amount;
    e.pos = p;
    return e;
  }
  static InputEvent quit() { return InputEvent{}; }
};

// The continuous input state: keys and mouse buttons held right now, and the
// pointer's logical position.
struct InputState {
  std::unordered_set<KeyCode> held_keys;
  std::uint32_t buttons = 0;  // bit (button − 1) set while held
  gfx::Point mouse;

  bool key_held(KeyCode k) const { return held_keys.count(k) != 0; }
  bool button_held(int b) const { return b >= 1 && b <= 32 && (buttons >> (b - 1)) & 1u; }
};

// Everything a screen receives for one frame.
struct FrameInput {
  std::vector<InputEvent> events;
  const InputState* state = nullptr;
  // False while nobody can see the window (minimized or hidden): the frame's
  // logic runs as always but nothing is drawn.
  bool visible = true;
};

}  // namespace tv
