// Layers kept from one frame to the next must not change a pixel: every
// scripted scene is played twice, once with every layer drawn from scratch
// (the reference) and once with the kept layers, and each frame's canvas is
// compared. A mismatch names the frame, the scene step and where the pixels
// differ. The kept run also checks, frame by frame, that the change the game
// reports for presenting holds every pixel that changed.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/game_fixture.hpp"

namespace tv::testing {
namespace {

// Five thousand seconds past the start of the day, so scenes that start here are played in
// darkness with whatever the game draws at night.
constexpr double kNight = kDayStart + 5000;  // the middle of the night

// FNV-1a offset basis and prime, but folding in one whole 32-bit pixel per step rather than one
// byte; equal canvases always give equal hashes, so a hash mismatch means the canvases differ.
std::uint64_t canvas_hash(const gfx::Surface& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < s.height(); ++y) {
    const std::uint32_t* row = s.row(y);
    for (int x = 0; x < s.width(); ++x) h = (h ^ row[x]) * 1099511628211ull;
  }
  return h;
}

class RetainedFrames;

// What a scene can do between frames; the same calls play the reference and
// the kept run.
struct Script {
  // The fixture that steps the game and records hashes; every call below is forwarded to it.
  RetainedFrames& t;
  // The game under test; scenes also read and change its state directly between frames.
  Game& g;
  void frame(std::vector<InputEvent> events = {});
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The mouse moved to `to` over `n` frames (one move event each).
  void glide(gfx::Point from, gfx::Point to, int n);
  // A left-button drag from `from` to `to` over `n` frames.
  void drag(gfx::Point from, gfx::Point to, int n);
  void hold(KeyCode k);
  void release(KeyCode k);
  // The clock jumps `seconds` ahead between two frames.
  void pass_time(double seconds);
};

// One scripted scene, played once by the reference run and once by the kept run.
struct Scene {
  const char* name;
  // Clock time the scene starts at, handed to the manual clock.
  double wall_start;
  // Passed to start() as its second argument for this scene.
  bool creatures;
  std::function<void(Script&)> play;
};

// The reference and kept runs must see identical input, so play() resets everything that could
// differ between them before each run.
class RetainedFrames : public GameFixture {
 public:
  // Plays `scene` from a fresh start; returns every frame's canvas hash.
  // With `stop_at` >= 0, stops after that frame and leaves its canvas in
  // `*canvas`.
  std::vector<std::uint64_t> play(const Scene& scene, bool draw_everything, int stop_at = -1,
                                  gfx::Surface* canvas = nullptr) {
    // Drops the previous game and clock, and resets layout, time override, fog and random seed, so
    // a replay reproduces the same frames.
    game_.reset();
    clock_.reset();
    reset_layout();
    clear_time_override();
    clear_fog();
    seed_rng(99);
    state_ = InputState{};
    state_.mouse = {300, 200};
    clock_ = std::make_unique<ManualClock>(scene.wall_start, 10'000);
    Game& g = start(std::nullopt, scene.creatures);
    // true gives the reference run, with every layer drawn from scratch; false gives the run with
    // kept layers.
    g.draw_everything = draw_everything;
    hashes_.clear();
    // An invalid surface tells check_change that there is no earlier frame to compare with yet.
    previous_ = gfx::Surface();
    stop_at_ = stop_at;
    canvas_ = canvas;
    Script p{*this, g};
    // one_frame throws Stop once the requested frame is captured; catching it here ends the scene
    // early and still returns the hashes so far.
    try {
      scene.play(p);
    } catch (const Stop&) {
    }
    return hashes_;
  }

  void one_frame(std::vector<InputEvent> events) {
    step(std::move(events));
    hashes_.push_back(canvas_hash(game_->canvas()));
    // The change is checked only in the kept run, and not during the replays check() makes to
    // describe a mismatch.
    if (!game_->draw_everything && stop_at_ < 0) check_change();
    // Stops once frame index stop_at is recorded: stop_at = 0 stops after the first frame, when
    // hashes_ holds one entry.
    if (stop_at_ >= 0 && static_cast<int>(hashes_.size()) > stop_at_) {
      if (canvas_) *canvas_ = game_->canvas().copy();
      throw Stop{};
    }
  }
  // Public wrappers so that Script, a separate struct, can reach the fixture's key and clock
  // helpers.
  void hold_key(KeyCode k) { hold(k); }
  void advance_clock(double seconds) { clock_->advance(seconds); }
  void release_key(KeyCode k) { release(k); }

  // Plays the scene both ways and compares frame by frame.
  void check(const Scene& scene) {
    SCOPED_TRACE(scene.name);
    const std::vector<std::uint64_t> ref = play(scene, true);
    const std::vector<std::uint64_t> kept = play(scene, false);
    // The same script must give both runs the same number of frames before they can be compared
    // index by index.
    ASSERT_EQ(ref.size(), kept.size());
    // A scene whose frames never change would prove nothing.
    std::vector<std::uint64_t> distinct = ref;
    std::sort(distinct.begin(), distinct.end());
    // Needs at least three distinct hashes among the reference frames.
    EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 2);
    // Only hashes are stored, so at the first differing frame both runs are replayed up to it to
    // obtain the two canvases; later frames are not examined.
    for (std::size_t i = 0; i < ref.size(); ++i) {
      if (ref[i] == kept[i]) continue;
      gfx::Surface a, b;
      play(scene, true, static_cast<int>(i), &a);
      play(scene, false, static_cast<int>(i), &b);
      ADD_FAILURE() << "frame " << i << " differs: " << describe_difference(a, b);
      return;
    }
  }

 private:
  // Thrown only to unwind out of scene.play once the wanted frame is reached.
  struct Stop {};

  // Every pixel that differs from the last frame's canvas lies in the
  // reported change, which starts from that canvas's stamp.
  void check_change() {
    const gfx::Surface& now = game_->canvas();
    const gfx::CanvasChange& change = game_->canvas_change();
    // The change must end at the stamp of the canvas just drawn.
    EXPECT_EQ(change.to, now.stamp());
    // On the first kept frame only the stamp is checked; the canvas becomes the baseline for the
    // next frame.
    if (previous_.valid()) {
      // Changes must chain: each starts where the previous frame's change ended.
      EXPECT_EQ(change.from, previous_to_) << "frame " << hashes_.size() - 1;
      for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
          if (now.row(y)[x] == previous_.row(y)[x]) continue;
          const bool told = std::any_of(change.rects.begin(), change.rects.end(),
                                        [&](const gfx::Rect& r) { return r.contains(x, y); });
          // Reports only the first uncovered pixel, to keep one bad frame from flooding the log.
          if (!told) {
            ADD_FAILURE() << "frame " << hashes_.size() - 1 << ": pixel " << x << "," << y
                          << " changed outside the reported change";
            return;
          }
        }
    }
    previous_ = now.copy();
    previous_to_ = change.to;
  }

  static std::string describe_difference(const gfx::Surface& a, const gfx::Surface& b) {
    if (a.width() != b.width() || a.height() != b.height()) return "canvas sizes differ";
    // The bounds start inverted, so the first differing pixel sets all four; with no differences
    // the text reads "0 pixels within x W..-1".
    int n = 0, x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.row(y)[x] != b.row(y)[x]) {
          ++n;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    return std::to_string(n) + " pixels within x " + std::to_string(x0) + ".." +
           std::to_string(x1) + ", y " + std::to_string(y0) + ".." + std::to_string(y1);
  }

  // One hash per frame, in order; its size is also the index of the next frame.
  std::vector<std::uint64_t> hashes_;
  gfx::Surface previous_;
  // The `to` of the previous kept frame's change, which the next change's `from` must equal.
  std::uint64_t previous_to_ = 0;
  // -1 plays the whole scene; otherwise the frame index at which to stop.
  int stop_at_ = -1;
  // Where the stopped frame's canvas is copied; may be null.
  gfx::Surface* canvas_ = nullptr;
};

void Script::frame(std::vector<InputEvent> events) { t.one_frame(std::move(events)); }
void Script::hold(KeyCode k) { t.hold_key(k); }
void Script::release(KeyCode k) { t.release_key(k); }
void Script::pass_time(double seconds) { t.advance_clock(seconds); }
// Plays n + 1 frames, i = 0..n, starting exactly at `from` and ending at `to`; integer division
// truncates, so 0 to 10 over n = 4 moves x through 0, 2, 5, 7, 10.
void Script::glide(gfx::Point from, gfx::Point to, int n) {
  for (int i = 0; i <= n; ++i)
    frame({InputEvent::mouse_move(
        {from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n})});
}
// A press frame, the glide's n + 1 frames with the button held, then a release frame: n + 3 frames
// in all.
void Script::drag(gfx::Point from, gfx::Point to, int n) {
  frame({InputEvent::mouse_down(kButtonLeft, from)});
  glide(from, to, n);
  frame({InputEvent::mouse_up(kButtonLeft, to)});
}

// A new item cloned from the registry entry with this name.
ItemRef item(Game& g, const std::string& name) { return clone_from_reg(*g.item_reg.get(name)); }

const Scene kScenes[] = {
    {"day, standing, the mouse over the panel and the chat", kDayStart + 100, false,
     [](Script& p) {
       p.frames(10);
       // Sweeps down from the top right corner towards the bottom, then across the lower area, so
       // hover effects change over the side panel and the chat.
       p.glide({LOGICAL_W - 10, 20}, {LOGICAL_W - 190, 620}, 24);
       p.glide({20, 600}, {700, 520}, 12);
       p.frames(5);
     }},
    {"night, standing in a crowd", kNight, true,
     [](Script& p) {
       p.frames(40);
       // Starts where play() put the mouse, so the first move event does not jump.
       p.glide({300, 200}, {600, 400}, 10);
     }},
    {"walking at night, turning", kNight, true,
     [](Script& p) {
       // A held key stays down across the following frames, so the player keeps walking until
       // release.
       p.hold(SDLK_RIGHT);
       p.frames(30);
       p.release(SDLK_RIGHT);
       p.hold(SDLK_DOWN);
       p.frames(30);
       p.release(SDLK_DOWN);
       p.hold(SDLK_LEFT);
       p.frames(12);
       p.release(SDLK_LEFT);
       p.hold(SDLK_UP);
       p.frames(12);
       p.release(SDLK_UP);
       p.frames(10);
     }},
    {"the HUD windows opened, hovered and closed", kNight, true,
     [](Script& p) {
       p.frame({InputEvent::key_down(SDLK_c)});
       p.frame({InputEvent::key_down(SDLK_TAB)});
       p.frame({InputEvent::key_down(SDLK_k)});
       // The three keys above must have opened these three windows; otherwise the scene would not
       // draw them.
       EXPECT_TRUE(p.g.windows.sheet.visible && p.g.windows.hotkey_menu.visible &&
                   p.g.windows.enemy_panel.visible);
       p.frame({InputEvent::key_down(SDLK_m)});
       p.frame({InputEvent::key_down(SDLK_m)});
       p.glide({100, 100}, {800, 500}, 20);
       p.hold(SDLK_RIGHT);
       p.frames(15);
       p.release(SDLK_RIGHT);
       p.frame({InputEvent::key_down(SDLK_k)});
       p.frame({InputEvent::key_down(SDLK_c)});
       p.frames(3);
     }},
    {"dusk deepening in steps, standing and walking", kDayStart + 3420, true,
     [](Script& p) {
       p.frames(3);
       // The clock jumps between frames, so the dusk shading changes suddenly instead of
       // gradually.
       p.pass_time(20);
       p.frames(3);
       p.hold(SDLK_LEFT);
       p.frames(10);
       p.pass_time(40);
       p.frames(10);
       p.release(SDLK_LEFT);
       p.pass_time(60);
       p.frames(3);
     }},
    {"the panel border dragged while walking at night", kNight, true,
     [](Script& p) {
       p.hold(SDLK_DOWN);
       // The border is grabbed at the panel's current x; the drags left and then right must move
       // it.
       const int px = p.g.panel_x;
       p.drag({px, 300}, {px - 50, 300}, 10);
       p.drag({px - 50, 300}, {px + 30, 300}, 6);
       p.release(SDLK_DOWN);
       p.frames(3);
       EXPECT_NE(p.g.panel_x, px);
     }},
    {"the chat and panel borders dragged", kDayStart + 100, false,
     [](Script& p) {
       // The chat's top border lies at the bottom of the game area.
       const int chat_y = layout().game_height;
       p.drag({400, chat_y}, {400, chat_y - 80}, 8);
       p.frames(3);
       EXPECT_GT(layout().chat_height, CHAT_HEIGHT_START);
       const int px = p.g.panel_x;
       p.drag({px, 300}, {px - 60, 300}, 8);
       p.frames(3);
       EXPECT_LT(p.g.panel_x, px);
       p.drag({px - 60, 300}, {px + 40, 300}, 6);
       p.frames(3);
     }},
    {"the inventory, the chat and the meters changing", kDayStart + 100, false,
     [](Script& p) {
       Game& g = p.g;
       p.frames(3);
       // Items, chat lines and meters are changed directly, with no input, so the kept layers must
       // notice these changes in state on their own.
       g.inventory.inv[3] = item(g, "Casco");
       p.frames(2);
       g.chat.add("Una línea nueva en el chat");
       p.frames(2);
       g.player.hp -= 7;
       g.player.mana -= 3;
       p.frames(2);
       g.inventory.inv[3] = nullptr;
       g.inventory.inv[6] = item(g, "Casco");
       p.frames(2);
       // Twelve more lines than the chat shows, then two wheel steps over the chat so that it
       // scrolls.
       for (int i = 0; i < 12; ++i) g.chat.add("Mensaje " + std::to_string(i));
       p.frame({InputEvent::wheel_event(1, {300, 600})});
       p.frame({InputEvent::wheel_event(1, {300, 600})});
       p.frames(2);
     }},
    {"an item carried and dropped, a bag opened, the inventory minimised", kDayStart + 100, false,
     [](Script& p) {
       Game& g = p.g;
       g.inventory.inv[0] = item(g, "Casco");
       g.inventory.inv[1] = item(g, "Mochila");
       g.inventory.inv[2] = item(g, "Poción HP");
       p.frames(2);
       const auto slots = g.panel.inv_rects(g.panel_x);
       // Moves the helmet from slot 0 to slot 5, then drags it out over the map.
       p.drag(slots[0].center(), slots[5].center(), 6);
       p.drag(slots[5].center(), {400, 200}, 6);
       // A right click on the bag in slot 1 opens it, as the next line requires.
       p.frame({InputEvent::mouse_down(kButtonRight, slots[1].center())});
       p.frame({InputEvent::mouse_up(kButtonRight, slots[1].center())});
       EXPECT_EQ(g.panel.open_bags.size(), 1u);
       p.drag(slots[2].center(), g.panel.bag_slot_rects(0)[3].center(), 6);
       g.inventory.add_to_inv(g.item_reg.get("Oro"), 30);
       p.frames(2);
       // Clicking this point toggles inv_minimized; the second click below turns it back.
       const gfx::Point heading{g.panel_x + 20, 262};
       p.frame({InputEvent::mouse_down(kButtonLeft, heading)});
       p.frame({InputEvent::mouse_up(kButtonLeft, heading)});
       EXPECT_TRUE(g.panel.inv_minimized);
       p.frames(2);
       p.frame({InputEvent::mouse_down(kButtonLeft, heading)});
       p.frame({InputEvent::mouse_up(kButtonLeft, heading)});
       p.frames(2);
     }},
    {"a line typed into the chat, the cursor blinking", kDayStart + 100, false,
     [](Script& p) {
       p.frame({InputEvent::key_down(SDLK_RETURN)});
       EXPECT_TRUE(p.g.chat.active());
       // Key code 0 with text: typed characters with no special key.
       for (const char* c : {"h", "o", "l", "a"}) p.frame({InputEvent::key_down(0, c)});
       // Seventy frames give the blinking cursor time to change state several times.
       p.frames(70);
       p.frame({InputEvent::key_down(SDLK_BACKSPACE)});
       p.frame({InputEvent::key_down(SDLK_RETURN)});
       p.frames(3);
     }},
    {"the minimap dragged, the shop hovered and bought from", kNight, true,
     [](Script& p) {
       Game& g = p.g;
       p.frames(2);
       const gfx::Point c = g.windows.minimap.center();
       p.drag(c, {c.x + 200, c.y + 150}, 8);
       g.inventory.add_to_inv(g.item_reg.get("Oro"), 500);
       // Opened directly rather than by clicking, so the item rects exist once the next frames are
       // drawn.
       g.windows.shop.open(g.npcs[0]);
       p.frames(2);
       ASSERT_FALSE(g.windows.shop._item_rects.empty());
       const gfx::Rect first = g.windows.shop._item_rects[0];
       p.glide({first.x - 40, first.y}, {first.x + 20, first.y + first.h * 3}, 10);
       p.frame({InputEvent::mouse_down(kButtonLeft, first.center())});
       p.frame({InputEvent::mouse_up(kButtonLeft, first.center())});
       p.frames(5);
     }},
};

TEST_F(RetainedFrames, EveryFrameMatchesTheOneDrawnFromScratch) {
  // Each scene runs under its own trace, and a failing scene does not stop the others.
  for (const Scene& s : kScenes) check(s);
}

}  // namespace
}  // namespace tv::testing
