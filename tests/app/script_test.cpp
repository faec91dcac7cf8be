/*
 * Tests ScriptPlayer, which loads a JSON object holding an "events" array, checks each event, and
 * sorts them by frame while keeping file order within a frame. deliver(frame, out, state) appends
 * to out every event due at or before the frame that was not yet delivered. It also updates
 * InputState: held keys and buttons, and the mouse position. Key presses carry the text they would
 * type, based on held modifiers. A "text" event expands into a press and a release per character.
 * A script that fails to load, from a string or a file, leaves the one already loaded in place.
 */
#include "app/script.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tv {
namespace {

namespace fs = std::filesystem;

// On failure the test is marked failed with the loader's message, but the player is still returned
// so the test can go on.
ScriptPlayer loaded(const std::string& json) {
  ScriptPlayer p;
  std::string err;
  EXPECT_TRUE(p.load_string(json, err)) << err;
  return p;
}

// out starts empty, so the result holds only what this one call delivered.
std::vector<InputEvent> run_frame(ScriptPlayer& p, int frame, InputState& state) {
  std::vector<InputEvent> out;
  p.deliver(frame, out, state);
  return out;
}

TEST(Script, DeliversEachEventAtItsFrameAndKeepsTheState) {
  ScriptPlayer p = loaded(R"({"events": [
    {"frame": 10, "type": "key_down", "key": "D"},
    {"frame": 40, "type": "key_up", "key": "D"},
    {"frame": 50, "type": "mouse_down", "button": "left", "x": 500, "y": 300},
    {"frame": 51, "type": "mouse_up", "button": "left", "x": 501, "y": 302},
    {"frame": 60, "type": "mouse_move", "x": 10, "y": 10},
    {"frame": 70, "type": "wheel", "amount": -2, "x": 520, "y": 580, "comment": "ignored"}
  ]})");
  // size counts script entries and last_frame is the highest frame, here 70.
  EXPECT_EQ(p.size(), 6u);
  EXPECT_EQ(p.last_frame(), 70);
  InputState st;

  // Frame 9 comes before the first event, so nothing is delivered and no key is held yet.
  EXPECT_TRUE(run_frame(p, 9, st).empty());
  EXPECT_FALSE(st.key_held(SDLK_d));

  auto ev = run_frame(p, 10, st);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, EventType::KeyDown);
  EXPECT_EQ(ev[0].key, SDLK_d);
  // The key name "D" gives lowercase text "d" because no shift is held.
  EXPECT_EQ(ev[0].text, "d");
  // With no events between the press and the release, the key stays held through every frame in
  // between.
  for (int f = 11; f < 40; ++f) {
    EXPECT_TRUE(run_frame(p, f, st).empty());
    EXPECT_TRUE(st.key_held(SDLK_d)) << f;
  }
  ev = run_frame(p, 40, st);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, EventType::KeyUp);
  EXPECT_FALSE(st.key_held(SDLK_d));

  ev = run_frame(p, 50, st);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, EventType::MouseDown);
  EXPECT_EQ(ev[0].button, kButtonLeft);
  EXPECT_EQ(ev[0].pos, (gfx::Point{500, 300}));
  EXPECT_TRUE(st.button_held(kButtonLeft));
  // A mouse press also moves the tracked mouse position to the event's point.
  EXPECT_EQ(st.mouse, (gfx::Point{500, 300}));

  ev = run_frame(p, 51, st);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, EventType::MouseUp);
  EXPECT_FALSE(st.button_held(kButtonLeft));
  EXPECT_EQ(st.mouse, (gfx::Point{501, 302}));

  ev = run_frame(p, 60, st);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, EventType::MouseMove);
  EXPECT_EQ(st.mouse, (gfx::Point{10, 10}));

  EXPECT_FALSE(p.finished());
  ev = run_frame(p, 70, st);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, EventType::Wheel);
  EXPECT_EQ(ev[0].wheel, -2);
  // Wheel events move the mouse to their x and y too; the extra "comment" field is ignored.
  EXPECT_EQ(st.mouse, (gfx::Point{520, 580}));
  // finished turns true only once the last event has been delivered.
  EXPECT_TRUE(p.finished());
}

TEST(Script, SortsByFrameKeepingFileOrderAndNeverLosesSkippedFrames) {
  ScriptPlayer p = loaded(R"({"events": [
    {"frame": 5, "type": "key_down", "key": "B"},
    {"frame": 2, "type": "key_down", "key": "A"},
    {"frame": 5, "type": "key_down", "key": "C"},
    {"frame": 2, "type": "key_up", "key": "A"}
  ]})");
  InputState st;
  std::vector<InputEvent> out;
  // Delivery catches up: asking for frame 3 hands over both frame-2 events, press before release,
  // as in the file, even though they appear after a frame-5 event.
  p.deliver(3, out, st);  // frame 2 was never asked for
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type, EventType::KeyDown);
  EXPECT_EQ(out[1].type, EventType::KeyUp);
  // deliver appends rather than clearing out, and already delivered events are never sent again.
  p.deliver(3, out, st);  // nothing twice
  EXPECT_EQ(out.size(), 2u);
  p.deliver(5, out, st);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[2].key, SDLK_b);
  // B and C share frame 5 and come out in file order.
  EXPECT_EQ(out[3].key, SDLK_c);
}

TEST(Script, KeyDownCarriesTheTextTheKeyTypes) {
  struct Case {
    const char* name;
    KeyCode key;
    const char* text;
  };
  // Printable keys carry their character; keypad digits type the digit; named keys such as Return,
  // Tab, F1 and arrows carry no text. Both spellings of the letter map to the same key code and
  // the same lowercase text.
  const Case cases[] = {
      {"D", SDLK_d, "d"},
      {"d", SDLK_d, "d"},
      {"Space", SDLK_SPACE, " "},
      {"7", SDLK_7, "7"},
      {"-", SDLK_MINUS, "-"},
      {"Keypad 7", SDLK_KP_7, "7"},
      {"Return", SDLK_RETURN, ""},
      {"Escape", SDLK_ESCAPE, ""},
      {"Tab", SDLK_TAB, ""},
      {"Backspace", SDLK_BACKSPACE, ""},
      {"F1", SDLK_F1, ""},
      {"F12", SDLK_F12, ""},
      {"Left", SDLK_LEFT, ""},
      {"Keypad Enter", SDLK_KP_ENTER, ""},
      {"ñ", 0xF1, "ñ"},
      {"Ñ", 0xF1, "ñ"},
  };
  for (const Case& c : cases) {
    ScriptPlayer p = loaded(
        std::string(R"({"events": [{"frame": 0, "type": "key_down", "key": ")") + c.name + "\"}]}");
    InputState st;
    auto ev = run_frame(p, 0, st);
    ASSERT_EQ(ev.size(), 1u) << c.name;
    EXPECT_EQ(ev[0].key, c.key) << c.name;
    EXPECT_EQ(ev[0].text, c.text) << c.name;
    // Every key_down marks its key as held, whether or not it types text.
    EXPECT_TRUE(st.key_held(c.key)) << c.name;
  }
}

TEST(Script, ModifierKeysHeldChangeTheKeysText) {
  ScriptPlayer p = loaded(R"({"events": [
    {"frame": 0, "type": "key_down", "key": "Left Shift"},
    {"frame": 0, "type": "key_down", "key": "A"},
    {"frame": 1, "type": "key_up", "key": "Left Shift"},
    {"frame": 1, "type": "key_down", "key": "Right Ctrl"},
    {"frame": 1, "type": "key_down", "key": "B"}
  ]})");
  InputState st;
  // Events for the modifier keys themselves are delivered as well, so A is the second event; with
  // left shift held it types "A".
  auto ev = run_frame(p, 0, st);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].text, "A");
  EXPECT_EQ(ev[1].mod, KMOD_LSHIFT);
  ev = run_frame(p, 1, st);
  // At frame 1 come three events: the shift release, the ctrl press and B. With only right ctrl
  // held, B types nothing and carries just that modifier.
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[2].key, SDLK_b);
  EXPECT_EQ(ev[2].text, "");
  EXPECT_EQ(ev[2].mod, KMOD_RCTRL);
}

TEST(Script, TextTypesEachCharacterAsAPressAndRelease) {
  ScriptPlayer p = loaded(R"({"events": [
    {"frame": 0, "type": "key_down", "key": "H"},
    {"frame": 1, "type": "text", "text": "Hé!"}
  ]})");
  InputState st;
  run_frame(p, 0, st);
  auto ev = run_frame(p, 1, st);
  // "Hé!" is three characters, each giving a press and a release: six events.
  ASSERT_EQ(ev.size(), 6u);
  const struct {
    EventType type;
    KeyCode key;
    const char* text;
  } want[] = {{EventType::KeyDown, SDLK_h, "H"},
              {EventType::KeyUp, SDLK_h, ""},
              {EventType::KeyDown, 0, "é"},
              {EventType::KeyUp, 0, ""},
              {EventType::KeyDown, SDLK_EXCLAIM, "!"},
              {EventType::KeyUp, SDLK_EXCLAIM, ""}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ev[i].type, want[i].type) << i;
    EXPECT_EQ(ev[i].key, want[i].key) << i;
    EXPECT_EQ(ev[i].text, want[i].text) << i;
  }
  // Typing leaves a key held by key_down held.
  EXPECT_TRUE(st.key_held(SDLK_h));
  // The typed characters' own presses and releases leave no entries behind; only the key pressed
  // by key_down remains.
  EXPECT_EQ(st.held_keys.size(), 1u);
}

TEST(Script, MalformedScriptsNameTheEvent) {
  struct Case {
    const char* json;
    const char* message;  // after "script: "
  };
  // Messages read "event N", where N is the event's zero-based position in the file, followed by
  // the type in parentheses once a valid type string is known. Frames must be non-negative whole
  // JSON numbers that fit, and quoted numbers are refused. Text may not hold control characters,
  // and a wheel amount of 0 is refused.
  const Case cases[] = {
      {"{\"events\": [", "not valid JSON"},
      {"[]", "expected an object with an \"events\" array"},
      {"{\"events\": {}}", "expected an object with an \"events\" array"},
      {R"({"events": [3]})", "event 0: not an object"},
      {R"({"events": [{"frame": 1}]})", "event 0: missing \"type\""},
      {R"({"events": [{"frame": 1, "type": 4}]})", "event 0: \"type\" must be a string"},
      {R"({"events": [{"frame": 1, "type": "jump"}]})", "event 0 (jump): unknown type"},
      {R"({"events": [{"frame": 1, "type": "text", "text": "a"},
                      {"type": "key_down", "key": "A"}]})",
       "event 1 (key_down): missing \"frame\""},
      {R"({"events": [{"frame": -1, "type": "key_down", "key": "A"}]})",
       "event 0 (key_down): \"frame\" is out of range"},
      {R"({"events": [{"frame": 1.5, "type": "key_down", "key": "A"}]})",
       "event 0 (key_down): \"frame\" must be a whole number"},
      {R"({"events": [{"frame": "1", "type": "key_down", "key": "A"}]})",
       "event 0 (key_down): \"frame\" must be a whole number"},
      {R"({"events": [{"frame": 99999999999, "type": "key_down", "key": "A"}]})",
       "event 0 (key_down): \"frame\" is out of range"},
      {R"({"events": [{"frame": 1, "type": "key_up"}]})", "event 0 (key_up): missing \"key\""},
      {R"({"events": [{"frame": 1, "type": "key_down", "key": "Hyperdrive"}]})",
       "event 0 (key_down): unknown key \"Hyperdrive\""},
      {R"({"events": [{"frame": 1, "type": "key_down", "key": ""}]})",
       "event 0 (key_down): unknown key"},
      {R"({"events": [{"frame": 1, "type": "key_down", "key": 65}]})",
       "event 0 (key_down): \"key\" must be a string"},
      {R"({"events": [{"frame": 1, "type": "text", "text": "a\nb"}]})",
       "event 0 (text): \"text\" holds a control character"},
      {R"({"events": [{"frame": 1, "type": "mouse_down", "button": "back", "x": 1, "y": 1}]})",
       "event 0 (mouse_down): unknown button \"back\""},
      {R"({"events": [{"frame": 1, "type": "mouse_up", "button": "left", "x": 1}]})",
       "event 0 (mouse_up): missing \"y\""},
      {R"({"events": [{"frame": 1, "type": "mouse_move", "x": "1", "y": 1}]})",
       "event 0 (mouse_move): \"x\" must be a whole number"},
      {R"({"events": [{"frame": 1, "type": "wheel", "amount": 0, "x": 1, "y": 1}]})",
       "event 0 (wheel): \"amount\" must not be 0"},
      {R"({"events": [{"frame": 1, "type": "wheel", "x": 1, "y": 1}]})",
       "event 0 (wheel): missing \"amount\""},
  };
  for (const Case& c : cases) {
    // Each case starts from a loaded one-event script, so a refused load can be shown to keep it.
    ScriptPlayer p = loaded(R"({"events": [{"frame": 0, "type": "mouse_move", "x": 1, "y": 1}]})");
    std::string err;
    EXPECT_FALSE(p.load_string(c.json, err)) << c.json;
    // The error must start with "script: " followed by the expected message.
    EXPECT_EQ(err.rfind(std::string("script: ") + c.message, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    EXPECT_EQ(p.size(), 1u) << "a refused script leaves the loaded one";
  }
}

TEST(Script, LoadsFilesAndRefusesHugeOrMissingOnes) {
  // mkdtemp replaces the trailing XXXXXX in place, so it is given the string's writable buffer; it
  // returns null on failure.
  std::string tmpl = (fs::temp_directory_path() / "tolvane-script-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  std::ofstream(dir / "ok.json") << R"({"events": [{"frame": 3, "type": "text", "text": "hola"}]})";
  { std::ofstream big(dir / "big.json"); }
  fs::resize_file(dir / "big.json", ScriptPlayer::kMaxBytes + 1);

  ScriptPlayer p;
  std::string err;
  EXPECT_TRUE(p.load((dir / "ok.json").string(), err)) << err;
  // size is 1 although "hola" later expands into eight key events, since size counts script
  // entries.
  EXPECT_EQ(p.last_frame(), 3);
  EXPECT_FALSE(p.load((dir / "big.json").string(), err));
  EXPECT_NE(err.find("big.json: larger than 16 MB"), std::string::npos) << err;
  EXPECT_FALSE(p.load((dir / "none.json").string(), err));
  EXPECT_NE(err.find("none.json: cannot be read"), std::string::npos) << err;
  // A directory cannot be loaded either; after all three refusals the ok.json script is still the
  // one held.
  EXPECT_FALSE(p.load(dir.string(), err));
  EXPECT_EQ(p.size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tv
