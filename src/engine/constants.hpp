#pragma once
// Every compiled-in value that tunes the game: layout, sizes, frame-based
// delays, survival limits, palette and vocabulary tables, plus the live
// screen layout and the real-time day/night clock.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/events.hpp"
#include "gfx/surface.hpp"

namespace tv {

using gfx::Color;

// ---- Screen layout (logical pixels of the canvas) -------------------------
inline constexpr int LOGICAL_W = 1040;
inline constexpr int LOGICAL_H = 640;
inline constexpr int LEFT_BORDER_W = 40;
inline constexpr int RIGHT_PANEL_W_START = 220;
inline constexpr int RIGHT_PANEL_W_MIN = 140;
inline constexpr int RIGHT_PANEL_W_MAX = 320;
inline constexpr int CHAT_HEIGHT_START = 130;
inline constexpr int CHAT_HEIGHT_MIN = 60;
inline constexpr int CHAT_HEIGHT_MAX = 300;

// The live layout: one shared record that the border drags change; every
// reader reads it at the moment of use.
struct Layout {
  int right_panel_w = RIGHT_PANEL_W_START;
  int chat_height = CHAT_HEIGHT_START;
  int game_width = LOGICAL_W - RIGHT_PANEL_W_START - LEFT_BORDER_W;
  int game_height = LOGICAL_H - CHAT_HEIGHT_START;
};
Layout& layout();
// Recomputes game_width and game_height from the panel width and chat height.
void _recalc_layout();
// Back to the start values (for tests).
void reset_layout();

// ---- World size and timing -------------------------------------------------
inline constexpr int TILE_SIZE = 32;
inline constexpr int MAP_COLS = 150;
inline constexpr int MAP_ROWS = 96;
inline constexpr int FPS = 60;
inline constexpr int PLAYER_MOVE_DELAY = 15;
inline constexpr int RAT_MOVE_DELAY = 40;
inline constexpr int RAT_ATK_DELAY = 70;
inline constexpr int NEED_TICK = 900;
inline constexpr int SPAWN_INTERVAL = 1200;
inline constexpr int MAX_RATS = 8;
inline constexpr int AGGRO_RADIUS = 12;
inline constexpr int ATTACK_DUR = 20;
inline constexpr int ENERGY_MAX = 720;
inline constexpr int ENERGY_TIRED_AT = 360;
inline constexpr int ENERGY_DRAIN_TICK = 3600;
inline constexpr int ENERGY_RECOVER_RATE = 1;
inline constexpr int DAY_DURATION = 3600;
inline constexpr int NIGHT_DURATION = 3600;
inline constexpr int CYCLE_TOTAL = DAY_DURATION + NIGHT_DURATION;
inline constexpr int DAWN_DUSK_LEN = 300;

// ---- Sizes and limits ------------------------------------------------------
inline constexpr int SPRITE_SIZE = 64;
inline constexpr int RAT_SIZE = 28;
inline constexpr int ORC_SIZE = 48;
inline constexpr int ORC_FRAME_W = 64;
inline constexpr int ORC_FRAME_H = 64;
inline constexpr int BICHITO_SIZE = 56;
inline constexpr int BICHITO_FRAME_W = 424;
inline constexpr int BICHITO_FRAME_H = 600;
inline constexpr int COW_SIZE = 40;
inline constexpr int COW_HP = 50;
inline constexpr int COW_MOVE_DELAY = 70;
inline constexpr int COW_FLEE_DELAY = 30;
inline constexpr int LIGHT_RADIUS = 160;
inline constexpr int DARKNESS_ALPHA = 170;
inline constexpr int MAX_CARRY_WEIGHT = 100;
inline constexpr int MAX_CHARS_PER_ACCOUNT = 5;
inline constexpr int ISZ = 40;
inline constexpr int ISG = 3;
inline constexpr int INV_ROWS = 4;
inline constexpr int INV_COLS = 3;

// ---- Tile classes ----------------------------------------------------------
inline constexpr int NUM_TILE_CLASSES = 11;
extern const std::array<std::string_view, NUM_TILE_CLASSES> TILE_NAMES;
extern const std::array<std::string_view, NUM_TILE_CLASSES> TILE_DESC;
extern const std::array<Color, NUM_TILE_CLASSES> MINIMAP_COLORS;
constexpr bool is_solid_class(int c) { return c == 1 || c == 2 || c == 4 || c == 5 || c == 9; }

// ---- Character colours -----------------------------------------------------
struct CharColor {
  Color rgb;
  std::string_view name;
};
extern const std::array<CharColor, 6> CHAR_COLORS;

// ---- Equipment slots -------------------------------------------------------
struct EquipSlot {
  std::string_view label;
  int col, row;
};
extern const std::array<EquipSlot, 8> EQUIP_SLOTS;

// ---- Spells ----------------------------------------------------------------
struct Spell {
  std::string_view key;
  int mana;
  int heal;
  std::string_view desc;
  Color color;
};
extern const std::array<Spell, 1> SPELLS;
// The spell under `word`, or nullptr.
const Spell* find_spell(std::string_view word);

// ---- F-keys ----------------------------------------------------------------
extern const std::array<KeyCode, 12> FKEYS;
extern const std::array<std::string_view, 12> FNAMES;
// Index 0–11 of an F-key code, or -1.
int fkey_index(KeyCode k);

// ---- Directions ------------------------------------------------------------
struct Step {
  int dc, dr;
};
extern const std::array<Step, 8> DIRS8;
// Sheet row of a facing word; -1 for an unknown word.
int ORC_DIR_ROW(std::string_view facing);
int BICHITO_DIR_ROW(std::string_view facing);
// The four facing words in the order "frente", "espalda", "izquierda", "derecha".
extern const std::array<std::string_view, 4> FACINGS;

// ---- Palette -----------------------------------------------------------------
inline constexpr Color C_BG{10, 8, 14};
inline constexpr Color C_PANEL{18, 18, 26};
inline constexpr Color C_BORDER{80, 60, 100};
inline constexpr Color C_CHAT{12, 12, 18};
inline constexpr Color C_HP{200, 30, 30};
inline constexpr Color C_MANA{30, 80, 220};
inline constexpr Color C_XP{80, 200, 80};
inline constexpr Color C_BAR_BG{50, 50, 50};
inline constexpr Color C_WHITE{255, 255, 255};
inline constexpr Color C_GRAY{130, 130, 130};
inline constexpr Color C_YELLOW{255, 220, 50};
inline constexpr Color C_COPPER{184, 115, 51};
inline constexpr Color C_GOLD{255, 200, 0};
inline constexpr Color C_SLOT{28, 28, 40};
inline constexpr Color C_SLOTBD{70, 60, 90};
inline constexpr Color C_WARN{255, 160, 30};
inline constexpr Color C_SLEEP{100, 100, 200};
inline constexpr Color C_HUNGER{200, 130, 30};
inline constexpr Color C_LVLUP{255, 255, 80};
inline constexpr Color C_DMG{255, 60, 60};
inline constexpr Color C_RATCLR{180, 60, 60};
inline constexpr Color C_HEAL{80, 255, 120};
inline constexpr Color C_NOMANA{80, 120, 255};
inline constexpr Color C_MENU_BG{6, 5, 10};
inline constexpr Color C_CARD{20, 18, 30};
inline constexpr Color C_CARD_HL{35, 30, 50};
// The chat lines of game-master actions and the game master's name.
inline constexpr Color GM_GOLD{255, 215, 0};

// ---- Day/night clock ---------------------------------------------------------
struct GameTime {
  double t = 0.0;  // cycle time in seconds (0 while an override runs)
  bool is_night = false;
  double darkness = 0.0;  // 0.0 full day … 1.0 full night
};
// Reads the wall clock (tv::wall_time) and the game-master override; the
// first call at or after the end of a blend removes the override.
GameTime get_game_time();
// The same without removing a finished override (for reports).
GameTime peek_game_time();
// Darkness of a cycle time t in [0, 7200), without any override.
GameTime game_time_at(double t);
// "HH:MM" of the in-game clock; always follows the wall clock.
std::string get_time_label();
// Starts a 10-second blend of the darkness toward `target`.
void gm_force_time(double target);
// Drops any running override (for tests).
void clear_time_override();
bool time_override_active();
// The game master's running blend of the darkness.
struct ForcedTime {
  double target;          // 0.0 day, 1.0 night
  double start;           // wall-clock seconds
  double start_darkness;  // the darkness when it began
  double duration;        // seconds
};
std::optional<ForcedTime> forced_time();

}  // namespace tv
