#pragma once
// Input scripts: a JSON file of timed keyboard and mouse events that stands in
// for a player during headless runs and tests.
//
//   {"events": [
//     {"frame": 10, "type": "key_down", "key": "D"},
//     {"frame": 40, "type": "key_up", "key": "D"},
//     {"frame": 45, "type": "text", "text": "hola"},
//     {"frame": 50, "type": "mouse_down", "button": "left", "x": 500, "y": 300},
//     {"frame": 51, "type": "mouse_up", "button": "left", "x": 500, "y": 300},
//     {"frame": 60, "type": "mouse_move", "x": 10, "y": 10},
//     {"frame": 70, "type": "wheel", "amount": 1, "x": 520, "y": 580}
//   ]}
//
// - frame: whole number >= 0; events are delivered at the start of their
//   frame, in file order (the list need not be sorted by frame).
// - key_down / key_up: "key" is an SDL key name ("Return", "Escape", "Tab",
//   "F1", "Keypad 7", "Left", "A", "Space"). A key is held from its key_down
//   to its key_up. A key_down of a key that types a character carries that
//   text: letters in lower case ("D" types "d"), upper case while a Shift key
//   is held; none while Ctrl, Alt or GUI is held; "Space" types " "; keypad
//   digits and operators type their character; Return, Escape, Tab,
//   Backspace, arrows and F-keys type nothing. Key events carry the KMOD_*
//   bits of the modifier keys held at the time.
// - text: types each character (UTF-8 code point) as a key press with that
//   text immediately followed by its release; the key code is the character's
//   SDL key code (letters lower case) for printable ASCII, else 0. Typing
//   leaves the held keys as they were. Control characters are refused.
// - mouse_down / mouse_up: "button" is "left", "middle" or "right"; a button
//   is held from its mouse_down to its mouse_up.
// - mouse_move: moves the pointer.
// - wheel: "amount" is a non-zero whole number from -1000 to 1000, > 0
//   notches up, < 0 down.
// - Every mouse and wheel event also moves the pointer to (x, y), logical
//   canvas pixels (whole numbers, at most 2^20 away from 0).
// - Members not named here are ignored (room for comments).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/events.hpp"

namespace tv {

class ScriptPlayer {
 public:
  // Scripts larger than this are refused.
  static constexpr std::size_t kMaxBytes = 16u * 1024u * 1024u;

  // Loads a script file. On failure returns false with a one-line message
  // naming the file and the faulty event (its index and type); the player is
  // then left unchanged.
  bool load(const std::string& path, std::string& err);
  // The same from the script's text; `name` stands for the file in messages.
  bool load_string(std::string_view text, std::string& err, const std::string& name = "script");

  // Appends the events due at the start of `frame` to `out` and applies them
  // to `state` (held keys, held buttons, pointer). Events of earlier frames
  // not yet delivered (a caller that skipped frames) come first, so none is
  // lost; each event is delivered once.
  void deliver(int frame, std::vector<InputEvent>& out, InputState& state);

  // Starts delivering from the first event again.
  void rewind() { next_ = 0; }

  std::size_t size() const { return events_.size(); }
  bool finished() const { return next_ >= events_.size(); }
  // The frame of the last event, -1 for an empty script.
  int last_frame() const { return events_.empty() ? -1 : events_.back().frame; }

 private:
  enum class Kind { KeyDown, KeyUp, Type, MouseDown, MouseUp, MouseMove, Wheel };
  struct Step {
    int frame = 0;
    Kind kind = Kind::KeyDown;
    KeyCode key = 0;
    std::vector<std::pair<KeyCode, std::string>> typed;  // Kind::Type
    int button = 0;
    int amount = 0;
    gfx::Point pos;
  };

  std::vector<Step> events_;
  std::size_t next_ = 0;
};

// The text a key press types with the given modifiers held ("" for none).
std::string key_text(KeyCode key, std::uint16_t mod = 0);

}  // namespace tv
