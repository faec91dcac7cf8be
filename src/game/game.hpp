#pragma once
// One played game: everything a character owns while it is in the world,
// built by the setup, advanced one frame at a time, drawn from scratch every
// frame, and saved back into the character record when the player leaves.
//
// The game takes the program's input records and a drawing canvas; it never
// touches the window, so tests and headless runs drive it frame by frame
// with scripted input, an injected clock and a seeded random source.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bichito.hpp"
#include "engine/corpse.hpp"
#include "engine/cow.hpp"
#include "engine/effects.hpp"
#include "engine/events.hpp"
#include "engine/hotkeys.hpp"
#include "engine/inventory.hpp"
#include "engine/item_catalogue.hpp"
#include "engine/items.hpp"
#include "engine/npc.hpp"
#include "engine/orc.hpp"
#include "engine/player.hpp"
#include "engine/rat.hpp"
#include "engine/save.hpp"
#include "engine/stats.hpp"
#include "engine/world.hpp"
#include "engine/world_layers.hpp"
#include "game/windows.hpp"
#include "gfx/draw_log.hpp"
#include "gfx/text.hpp"
#include "ui/chat_box.hpp"
#include "ui/drag_state.hpp"
#include "ui/right_panel.hpp"

namespace tv {

struct Assets;
class MultiplayerClient;
class ApiClient;

// What the game borrows from the program for its whole run.
struct GameResources {
  gfx::Fonts& fonts;
  const Assets& assets;
  std::vector<std::string> admin_accounts;  // lower case
  std::string gm_char_name;                 // lower case
  // The game channel's client, not yet connected; none plays offline.
  MultiplayerClient* mp = nullptr;
  // The REST session's access token; empty when there is none.
  std::string access_token{};
  // The server connection; none for offline play.
  ApiClient* api = nullptr;
};

// The live state the auto-sync posts: the main thread publishes it once per
// frame, the timer's thread reads it, both under the lock, so a sync always
// sends the values of one frame.
// A null JSON value is made without throwing.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct SyncSnapshot {
  std::mutex m;
  nlohmann::json state;  // null until the first frame
};

// The facing word of the game channel for a game facing word, and back.
std::string_view protocol_facing(std::string_view facing);
std::string_view game_facing(std::string_view facing);

// What a frame asks of the screen that runs the game.
enum class FrameOutcome {
  Continue,  // keep running
  Leave,     // the player left the game (ESC or the panel's quit button)
  Quit,      // the window was closed: end the program
};

class Game {
 public:
  static constexpr int DOUBLE_CLICK_MS = 400;
  static constexpr gfx::Rect REVIVE_BUTTON{460, 350, 120, 36};

  // Builds the world of one game for the character record `char_data`
  // (a key/value object) played by `account_name`.
  Game(GameResources res, Record char_data, std::string account_name);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Runs one frame: every phase after the frame tick, with this frame's
  // input, ending with the composition onto the canvas.
  FrameOutcome frame(const FrameInput& in);
  // The finished canvas of the last frame.
  const gfx::Surface& canvas() const { return logical; }
  // What the last frame drawn changed on the canvas.
  const gfx::CanvasChange& canvas_change() const { return change_; }
  // Builds the save of the character, merges it into the game's record and
  // returns that record.
  Record save_and_exit();
  // The state as JSON, for tests and demonstrations.
  nlohmann::json dump() const;
  // What the auto-sync posts now (a copy of the last published snapshot).
  nlohmann::json _get_sync_state() const;

  // ---- State (public: the rule units, tests and the dump read it) ----------
  GameResources res;
  Record char_data;
  std::string account_name;
  std::string char_name;

  ItemRegistry item_reg;
  Player player;
  Stats stats;
  Inventory inventory;  // what the character carries
  RightPanel panel;     // its view
  Hotkeys hotkeys;      // F-key -> spell
  int gold = 0;

  std::vector<NPC> npcs;
  std::vector<std::unique_ptr<Rat>> rats;
  std::vector<std::unique_ptr<Orc>> orcs;
  std::vector<std::unique_ptr<Bichito>> bichitos;
  std::vector<std::unique_ptr<Cow>> cows;
  std::shared_ptr<const gfx::Surface> cow_sprite;

  std::vector<RatCorpse> corpses;
  std::vector<FloorItem> floor_items;
  std::vector<BloodSplatter> blood_splatters;
  std::vector<AttackEffect> effects;
  std::vector<HealEffect> heal_effects;
  std::vector<FloatingText> floats;
  std::optional<Tooltip> tooltip;

  OccupiedSet occupied;
  ChatBox chat;
  DragState drag;
  Windows windows;

  std::vector<Tile> auto_walk_path;
  std::uint64_t last_click_time = 0;
  Tile last_click_tile{0, 0};
  std::string resize_drag;  // "", "chat" or "panel"

  bool is_admin = false;
  bool gm_mode = false;

  int need_timer = NEED_TICK;
  int energy_timer = ENERGY_DRAIN_TICK;
  int spawn_timer = SPAWN_INTERVAL;
  bool _bichitos_spawned = false;
  int _mp_pos_timer = 0;
  int _mp_monster_timer = 0;
  bool _is_world_host = true;
  // Shared with the auto-sync timer, which may outlive the game by a moment.
  std::shared_ptr<SyncSnapshot> sync_snapshot = std::make_shared<SyncSnapshot>();
  // The values the snapshot was last built from (hp, mana, xp, gold, level,
  // the four attributes, energy, hunger, sleep, column; and the row).
  std::array<int, 12> sync_values_{};
  int sync_row_ = -1;

  int cam_x = 0, cam_y = 0;
  int panel_x = LEFT_BORDER_W + GAME_WIDTH_START;
  gfx::Point mouse;  // logical mouse position of this frame

  gfx::Surface logical;
  // The game view: a part of the canvas, drawn on in place.
  gfx::Surface game_surf;
  gfx::Rect view_at_{};
  // Every layer drawn from scratch each frame, ignoring what is kept from
  // earlier frames: the reference the kept layers are checked against.
  bool draw_everything = false;
  // The terrain of the game view.
  MapLayer map_layer;
  // The last two frames' records of what they drew (see gfx::DrawLog), the
  // newer one valid for the canvas as it stands, and the parts this frame
  // redrew.
  static constexpr std::size_t kDamageRects = 6;
  std::array<gfx::DrawLog, 2> frame_logs_;
  int log_now_ = 0;
  bool log_valid_ = false;
  std::vector<gfx::Rect> damage_;
  gfx::CanvasChange change_;

  // ---- Rules (each in its own unit) ------------------------------------------
  // Frame phases.
  void update_camera();
  void held_movement(const InputState& st);
  void update_creatures_and_rules();
  // Survival.
  void needs_tick();
  void energy_tick();
  void hostile_phase();
  void apply_monster_damage(int dmg);
  void die();
  bool try_revive(gfx::Point p);
  void night_rule();
  // Input.
  FrameOutcome handle_event(const InputEvent& e, const InputState& st);
  void run_chat_command(const std::string& line);
  void cast_spell(std::string_view name);
  // A click on the minimap's map: walk there (teleport in game-master mode).
  void minimap_walk(gfx::Point p);
  // Game-master mode. The monster kinds the panel lists.
  static const std::vector<MonsterEntry>& gm_monsters();
  // `qty` fresh copies of `tmpl`, one unit each, on the player's tile.
  void gm_make_items(const Item& tmpl, int qty);
  // Places a monster of the chosen kind on `t` (a walkable map tile).
  void gm_place_monster(const MonsterEntry& kind, Tile t);
  nlohmann::json gm_json() const;
  // Every creature, in the order rats, orcs, night creatures, cows (rebuilt
  // on each call into storage kept between frames).
  std::span<Creature* const> creature_list();
  void show_tooltip(std::string_view text, int timer = Tooltip::DUR);
  std::optional<Tile> clicked_tile(gfx::Point p) const;
  // The left-click chain; false when the player asked to leave the game.
  bool left_click(gfx::Point p);
  void right_click(gfx::Point p);
  void inspect_at(gfx::Point p);
  // Combat and loot.
  bool try_attack(int col, int row);
  bool try_loot(gfx::Point p, Tile t);
  void kill(Creature& target);
  void drop_item(const std::string& name, int col, int row);
  // Items in hand, on the floor and in the panel.
  bool pick_up_from_container(gfx::Point p);
  bool pick_up_from_floor(Tile t);
  void drop_dragged(gfx::Point p);
  // Whether the item in hand may go into `bag` without a chain of bags too
  // deep to save; says so in the chat when not.
  bool bag_depth_allows(const Item* bag);
  // The chat line for an item a cancelled drag could not put back.
  void report_return(DragState::Returned where);
  void use_inventory_item(gfx::Point p);
  std::optional<std::string> inspect_floor_item(Tile t) const;
  std::optional<std::string> inspect_panel_item(gfx::Point p) const;
  PanelStats panel_stats() const;
  // Composition.
  void draw_frame();
  void draw_changed();
  void draw_layers();
  void draw_floor_items(gfx::Surface& gs);
  void draw_panel_layers();
  void draw_hud_under_bags();
  void draw_hud_over_bags();
  nlohmann::json hud_json() const;
  void draw_death_overlay();
  // Online (the game channel).
  void online_setup();
  void online_output();
  void online_input();
  void remote_attack(const nlohmann::json& data);
  // Whether this client runs the monsters now: host, offline or disconnected.
  bool world_host_now() const;
  // Every creature in the numbering the monster sync uses: rats, orcs, cows,
  // night creatures.
  std::vector<Creature*> numbered_creatures() const;
  nlohmann::json _build_monsters_data() const;
  void draw_mirrored_monsters(gfx::Surface& gs);
  void draw_other_players(gfx::Surface& gs);
  nlohmann::json windows_json() const;
  void add_item_state(nlohmann::json& d) const;

 private:
  static constexpr int GAME_WIDTH_START = LOGICAL_W - RIGHT_PANEL_W_START - LEFT_BORDER_W;
  void setup();
  void gain_kill_xp(const Creature& target, int factor);
  void level_up_check();
  const gfx::Surface* other_player_sprite(std::string_view facing, int skin_color);
  std::map<std::pair<std::string, int>, gfx::Surface> other_player_sprites_;
  std::vector<Creature*> creature_buf_;
  int last_kill_xp_ = 0;
  bool pending_level_up_ = false;
};

}  // namespace tv
