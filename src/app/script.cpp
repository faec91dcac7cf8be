/*
 * Loads a JSON script of timed input steps and replays it into each frame's events. load_string
 * checks every step, turning key names into key codes and text into per-character key codes with
 * their UTF-8 bytes; it rejects the whole script at the first bad step, then stable-sorts the
 * steps by frame. deliver, called with the frame number, emits every step due up to that frame.
 * Before building each event it updates held keys, buttons and pointer in the shared InputState,
 * so modifiers and key text follow the keys the script holds.
 */
#include "app/script.hpp"

#include <SDL_keyboard.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/settings.hpp"
#include "common/json_reader.hpp"

namespace tv {

namespace {

using json = nlohmann::json;

constexpr int kMaxCoord = 1 << 20;  // far outside any canvas, far from overflow

// Encodes one code point as 1 to 4 UTF-8 bytes, e.g. 0xF1 gives 0xC3 0xB1; key_text passes only
// non-surrogate values up to 0x10FFFF.
std::string utf8(std::uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return s;
}

// Splits UTF-8 text into code points with their bytes; false on a malformed
// sequence.
bool decode_utf8(std::string_view s, std::vector<std::pair<std::uint32_t, std::string>>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte sets the length; a stray continuation byte or a byte of 0xF8 or more gives 0
    // and fails.
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xE  ? 3
                      : (c >> 3) == 0x1E ? 4
                                         : 0;
    if (len == 0 || i + len > s.size()) return false;
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The per-length minimum rejects overlong forms, e.g. C0 80 decodes to 0, below 0x80; values
    // above 0x10FFFF and surrogates are rejected too.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.emplace_back(cp, std::string(s.substr(i, len)));
    i += len;
  }
  return true;
}

// Latin-1 letters: capitals 0xC0–0xDE and small 0xE0–0xFE, each pair 0x20 apart, leaving out the
// multiplication (0xD7) and division (0xF7) signs.
bool is_latin1_capital(std::uint32_t cp) { return cp >= 0xC0 && cp <= 0xDE && cp != 0xD7; }
bool is_latin1_small(std::uint32_t cp) { return cp >= 0xE0 && cp <= 0xFE && cp != 0xF7; }

// Modifiers come from the keys held in state, so a scripted Shift press makes later scripted
// presses shifted.
std::uint16_t held_mods(const InputState& state) {
  static constexpr std::pair<KeyCode, std::uint16_t> kMods[] = {
      {SDLK_LSHIFT, KMOD_LSHIFT}, {SDLK_RSHIFT, KMOD_RSHIFT}, {SDLK_LCTRL, KMOD_LCTRL},
      {SDLK_RCTRL, KMOD_RCTRL},   {SDLK_LALT, KMOD_LALT},     {SDLK_RALT, KMOD_RALT},
      {SDLK_LGUI, KMOD_LGUI},     {SDLK_RGUI, KMOD_RGUI}};
  std::uint16_t mod = 0;
  for (auto [key, bit] : kMods)
    if (state.key_held(key)) mod |= bit;
  return mod;
}

// Gives the type for error messages only: cut to 40 characters plus "...", control bytes shown as
// '?', "" when missing or not a string.
std::string type_name(const json& ev) {
  auto it = ev.find("type");
  if (it == ev.end() || !it->is_string()) return "";
  std::string t = it->get<std::string>();
  if (t.size() > 40) t = t.substr(0, 40) + "...";
  for (char& c : t)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return t;
}

// Reads a whole-number member within [lo, hi]; an error text or "".
std::string get_int(const json& ev, const char* field, long long lo, long long hi, int& out) {
  auto it = ev.find(field);
  if (it == ev.end()) return std::string("missing \"") + field + "\"";
  if (!it->is_number_integer()) return std::string("\"") + field + "\" must be a whole number";
  long long v = 0;
  // Values above the signed range arrive as unsigned; comparing with hi before converting keeps
  // them from wrapping negative.
  if (it->is_number_unsigned()) {
    auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) return std::string("\"") + field + "\" is out of range";
    v = static_cast<long long>(u);
  } else {
    v = it->get<long long>();
  }
  if (v < lo || v > hi) return std::string("\"") + field + "\" is out of range";
  // The callers' bounds all lie within int, so the narrowing keeps the value.
  out = static_cast<int>(v);
  return "";
}

std::string get_string(const json& ev, const char* field, std::string& out) {
  auto it = ev.find(field);
  if (it == ev.end()) return std::string("missing \"") + field + "\"";
  if (!it->is_string()) return std::string("\"") + field + "\" must be a string";
  out = it->get<std::string>();
  return "";
}

std::string get_pos(const json& ev, gfx::Point& p) {
  std::string e = get_int(ev, "x", -kMaxCoord, kMaxCoord, p.x);
  // y is read only when x succeeded, so the first error is the one reported.
  if (e.empty()) e = get_int(ev, "y", -kMaxCoord, kMaxCoord, p.y);
  return e;
}

}  // namespace

std::string key_text(KeyCode key, std::uint16_t mod) {
  // With Ctrl, Alt or GUI held a key types nothing.
  if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return "";
  const bool shift = (mod & KMOD_SHIFT) != 0;
  // Printable ASCII key codes are their own character; Shift only uppercases letters, so Shift+'1'
  // still gives "1".
  if (key >= 0x20 && key < 0x7F) {
    char c = static_cast<char>(key);
    if (shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return std::string(1, c);
  }
  // Keypad keys give their character whatever modifiers are held.
  switch (key) {
    case SDLK_KP_0:
      return "0";
    case SDLK_KP_1:
      return "1";
    case SDLK_KP_2:
      return "2";
    case SDLK_KP_3:
      return "3";
    case SDLK_KP_4:
      return "4";
    case SDLK_KP_5:
      return "5";
    case SDLK_KP_6:
      return "6";
    case SDLK_KP_7:
      return "7";
    case SDLK_KP_8:
      return "8";
    case SDLK_KP_9:
      return "9";
    case SDLK_KP_PERIOD:
      return ".";
    case SDLK_KP_DIVIDE:
      return "/";
    case SDLK_KP_MULTIPLY:
      return "*";
    case SDLK_KP_MINUS:
      return "-";
    case SDLK_KP_PLUS:
      return "+";
    case SDLK_KP_EQUALS:
      return "=";
    default:
      break;
  }
  // Keys named after a non-ASCII character ("ñ") have that code point as
  // their key code.
  if (key >= 0xA0 && key <= 0x10FFFF && !(key >= 0xD800 && key <= 0xDFFF)) {
    auto cp = static_cast<std::uint32_t>(key);
    // Shift maps small Latin-1 letters to capitals, e.g. 0xF1 to 0xD1; other code points are
    // unchanged.
    if (shift && is_latin1_small(cp)) cp -= 0x20;
    return utf8(cp);
  }
  return "";
}

bool ScriptPlayer::load(const std::string& path, std::string& err) {
  std::string text;
  // The read is capped at kMaxBytes.
  if (!read_file_limited(path, kMaxBytes, text, err)) return false;
  return load_string(text, err, path);
}

bool ScriptPlayer::load_string(std::string_view text, std::string& err, const std::string& name) {
  // Checked again for callers passing text directly.
  if (text.size() > kMaxBytes) {
    err = name + ": larger than 16 MB";
    return false;
  }
  std::string why;
  auto parsed = parse_json(text, &why);
  if (!parsed) {
    err = name + ": " + why;
    return false;
  }
  json& doc = *parsed;
  if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
    err = name + ": expected an object with an \"events\" array";
    return false;
  }

  std::vector<Step> steps;
  const json& list = doc["events"];
  steps.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& ev = list[i];
    // The type is read before the checks so every failure message can name it.
    std::string type = ev.is_object() ? type_name(ev) : "";
    auto fail = [&](const std::string& what) {
      err = name + ": event " + std::to_string(i) + (type.empty() ? "" : " (" + type + ")") + ": " +
            what;
      return false;
    };
    if (!ev.is_object()) return fail("not an object");
    if (!ev.contains("type")) return fail("missing \"type\"");
    if (!ev["type"].is_string()) return fail("\"type\" must be a string");

    Step st;
    // Every step needs a frame in 0..INT_MAX.
    std::string e = get_int(ev, "frame", 0, std::numeric_limits<int>::max(), st.frame);
    if (!e.empty()) return fail(e);

    if (type == "key_down" || type == "key_up") {
      st.kind = type == "key_down" ? Kind::KeyDown : Kind::KeyUp;
      std::string key_name;
      if (e = get_string(ev, "key", key_name); !e.empty()) return fail(e);
      // A NUL would cut the name passed as a C string, so it is refused.
      if (key_name.find('\0') != std::string::npos) return fail("unknown key");
      KeyCode k = SDL_GetKeyFromName(key_name.c_str());
      if (k == SDLK_UNKNOWN) return fail("unknown key \"" + key_name.substr(0, 40) + "\"");
      // A key is reported by its unshifted character: "Ñ" is the ñ key.
      if (is_latin1_capital(static_cast<std::uint32_t>(k))) k += 0x20;
      st.key = k;
    } else if (type == "text") {
      st.kind = Kind::Type;
      std::string text_value;
      if (e = get_string(ev, "text", text_value); !e.empty()) return fail(e);
      std::vector<std::pair<std::uint32_t, std::string>> chars;
      if (!decode_utf8(text_value, chars)) return fail("\"text\" is not valid UTF-8");
      for (auto& [cp, bytes] : chars) {
        // C0 controls, DEL and C1 controls are refused.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
          return fail("\"text\" holds a control character (use key events)");
        KeyCode k = 0;
        // ASCII characters carry their key code, capitals lowered like a key press, e.g. 'A' gives
        // 'a'; any other character gets key code 0, a text-only press.
        if (cp < 0x7F) k = (cp >= 'A' && cp <= 'Z') ? KeyCode(cp - 'A' + 'a') : KeyCode(cp);
        st.typed.emplace_back(k, std::move(bytes));
      }
    } else if (type == "mouse_down" || type == "mouse_up") {
      st.kind = type == "mouse_down" ? Kind::MouseDown : Kind::MouseUp;
      std::string button;
      if (e = get_string(ev, "button", button); !e.empty()) return fail(e);
      if (button == "left") {
        st.button = kButtonLeft;
      } else if (button == "middle") {
        st.button = kButtonMiddle;
      } else if (button == "right") {
        st.button = kButtonRight;
      } else {
        return fail("unknown button \"" + button.substr(0, 40) + "\"");
      }
      if (e = get_pos(ev, st.pos); !e.empty()) return fail(e);
    } else if (type == "mouse_move") {
      st.kind = Kind::MouseMove;
      if (e = get_pos(ev, st.pos); !e.empty()) return fail(e);
    } else if (type == "wheel") {
      st.kind = Kind::Wheel;
      if (e = get_int(ev, "amount", -1000, 1000, st.amount); !e.empty()) return fail(e);
      if (st.amount == 0) return fail("\"amount\" must not be 0");
      if (e = get_pos(ev, st.pos); !e.empty()) return fail(e);
    } else {
      return fail("unknown type");
    }
    steps.push_back(std::move(st));
  }

  // Stable, so steps of the same frame keep their order in the file.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.frame < b.frame; });
  // The steps are replaced only on success; a failed load keeps the previous script.
  events_ = std::move(steps);
  next_ = 0;
  return true;
}

void ScriptPlayer::deliver(int frame, std::vector<InputEvent>& out, InputState& state) {
  // Steps whose frame has already passed are still delivered, e.g. a first call at frame 5 emits
  // frames 0–5 in order.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const Step& st = events_[next_++];
    switch (st.kind) {
      case Kind::KeyDown: {
        state.held_keys.insert(st.key);
        // Modifiers are read after the insert, so a Shift press reports its own bit.
        std::uint16_t mod = held_mods(state);
        out.push_back(InputEvent::key_down(st.key, key_text(st.key, mod), mod));
        break;
      }
      case Kind::KeyUp: {
        state.held_keys.erase(st.key);
        InputEvent e = InputEvent::key_up(st.key);
        // A release reports the modifiers left after the key is removed.
        e.mod = held_mods(state);
        out.push_back(std::move(e));
        break;
      }
      case Kind::Type: {
        // One modifier set covers the whole text; each character becomes a press and release in
        // the same frame.
        std::uint16_t mod = held_mods(state);
        for (const auto& [key, text] : st.typed) {
          out.push_back(InputEvent::key_down(key, text, mod));
          InputEvent up = InputEvent::key_up(key);
          up.mod = mod;
          out.push_back(std::move(up));
        }
        break;
      }
      case Kind::MouseDown:
        state.buttons |= 1u << (st.button - 1);
        state.mouse = st.pos;
        out.push_back(InputEvent::mouse_down(st.button, st.pos));
        break;
      case Kind::MouseUp:
        state.buttons &= ~(1u << (st.button - 1));
        state.mouse = st.pos;
        out.push_back(InputEvent::mouse_up(st.button, st.pos));
        break;
      case Kind::MouseMove:
        state.mouse = st.pos;
        out.push_back(InputEvent::mouse_move(st.pos));
        break;
      case Kind::Wheel:
        state.mouse = st.pos;
        out.push_back(InputEvent::wheel_event(st.amount, st.pos));
        break;
    }
  }
}

}  // namespace tv
