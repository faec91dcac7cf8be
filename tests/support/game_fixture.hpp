#pragma once
// A game running headless for tests: generated world, the committed
// pictures, a manual clock, a seeded random source, and frames driven with
// hand-made input records.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/clock.hpp"
#include "engine/random.hpp"
#include "engine/save.hpp"
#include "engine/world.hpp"
#include "game/assets.hpp"
#include "game/game.hpp"
#include "gfx/text.hpp"

namespace tv::testing {

// A wall-clock instant at the start of a day/night cycle (full day).
inline constexpr double kDayStart = 1'700'006'400.0;

// The first tile whose 7 × 7 surroundings are all walkable.
inline Tile open_tile(int min_col = 3, int min_row = 3) {
  const WorldMap& m = world_map();
  for (int r = min_row; r < MAP_ROWS - 4; ++r)
    for (int c = min_col; c < MAP_COLS - 4; ++c) {
      bool ok = true;
      for (int dr = -3; dr <= 3 && ok; ++dr)
        for (int dc = -3; dc <= 3 && ok; ++dc) ok = !is_solid_class(m[r + dr][c + dc]);
      if (ok) return Tile{c, r};
    }
  return Tile{3, 3};
}

class GameFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto files = gfx::find_monospace();
    ASSERT_TRUE(files);
    fonts_ = new gfx::Fonts(*files);
    assets_ = new Assets(load_assets(std::string(TOLVANE_SOURCE_DIR) + "/assets/"));
  }
  static void TearDownTestSuite() {
    delete assets_;
    delete fonts_;
    assets_ = nullptr;
    fonts_ = nullptr;
  }

  void SetUp() override {
    reset_layout();
    clear_time_override();
    init_world(std::string(TOLVANE_BINARY_DIR) + "/no-such-dir/");
    clear_fog();
    seed_rng(1234);
    clock_ = std::make_unique<ManualClock>(kDayStart + 100, 10'000);
  }
  void TearDown() override {
    game_.reset();
    clock_.reset();
    clear_time_override();
    reset_layout();
  }

  // Starts a game for a record (a fresh character on `where` by default),
  // with no creatures unless `keep_creatures`, played by `account`. The
  // administrator accounts are {"admin"} and the game master's name "gm".
  Game& start(std::optional<Tile> where = std::nullopt, bool keep_creatures = false,
              Record rec = nullptr, const std::string& account = "player") {
    if (rec.is_null()) rec = new_character("Tester", "M", 0);
    const Tile t = where.value_or(open_tile());
    rec["col"] = t.col;
    rec["row"] = t.row;
    GameResources res{*fonts_, *assets_, {"admin"}, "gm"};
    game_ = std::make_unique<Game>(res, rec, account);
    if (!keep_creatures) {
      for (auto* list : {&game_->rats}) list->clear();
      game_->orcs.clear();
      game_->cows.clear();
      game_->occupied.clear();
      game_->occupied.insert(Tile{game_->player.col, game_->player.row});
      for (const NPC& n : game_->npcs) game_->occupied.insert(Tile{n.col, n.row});
    }
    return *game_;
  }

  // One frame with these events; the clock advances by 1/60 s after it.
  FrameOutcome step(std::vector<InputEvent> events = {}) {
    for (const InputEvent& e : events) apply(e);
    FrameInput in;
    in.events = std::move(events);
    in.state = &state_;
    const FrameOutcome out = game_->frame(in);
    clock_->advance(1.0 / 60.0);
    return out;
  }
  FrameOutcome run(int frames) {
    FrameOutcome out = FrameOutcome::Continue;
    for (int i = 0; i < frames && out == FrameOutcome::Continue; ++i) out = step();
    return out;
  }

  void hold(KeyCode k) { state_.held_keys.insert(k); }
  void release(KeyCode k) { state_.held_keys.erase(k); }
  void release_all() { state_.held_keys.clear(); }

  // The canvas point of the centre of a map tile with the last frame's camera.
  gfx::Point tile_point(Tile t) const {
    return {t.col * TILE_SIZE - game_->cam_x + LEFT_BORDER_W + 16,
            t.row * TILE_SIZE - game_->cam_y + 16};
  }
  static InputEvent press(gfx::Point p, int button = kButtonLeft) {
    return InputEvent::mouse_down(button, p);
  }
  static InputEvent unpress(gfx::Point p, int button = kButtonLeft) {
    return InputEvent::mouse_up(button, p);
  }

  bool chat_has(std::string_view text) const {
    for (const ChatLine& l : game_->chat.msgs())
      if (l.text.size() >= text.size() &&
          l.text.compare(l.text.size() - text.size(), text.size(), text) == 0)
        return true;
    return false;
  }
  int chat_count(std::string_view text) const {
    int n = 0;
    for (const ChatLine& l : game_->chat.msgs())
      if (l.text.size() >= text.size() &&
          l.text.compare(l.text.size() - text.size(), text.size(), text) == 0)
        ++n;
    return n;
  }

  Rat& add_rat(Tile t) {
    game_->rats.push_back(std::make_unique<Rat>(t.col, t.row, &assets_->rat_spr));
    game_->occupied.insert(t);
    return *game_->rats.back();
  }

  static gfx::Fonts* fonts_;
  static Assets* assets_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<Game> game_;
  InputState state_;

 private:
  void apply(const InputEvent& e) {
    if (e.type == EventType::MouseDown) state_.buttons |= 1u << (e.button - 1);
    if (e.type == EventType::MouseUp) state_.buttons &= ~(1u << (e.button - 1));
    if (e.type == EventType::MouseDown || e.type == EventType::MouseUp ||
        e.type == EventType::MouseMove)
      state_.mouse = e.pos;
  }
};

inline gfx::Fonts* GameFixture::fonts_ = nullptr;
inline Assets* GameFixture::assets_ = nullptr;

}  // namespace tv::testing
