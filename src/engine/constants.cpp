/*
 * Holds the shared layout record and the tile, colour, slot, spell and key tables, maps facing
 * words to sheet rows, and turns the wall clock into day/night darkness. game_time either blends
 * toward a game-master target or reads the 7200-second cycle. gm_force_time and get_game_time
 * share one process-wide override record, which only get_game_time clears.
 */
#include "engine/constants.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/clock.hpp"
#include "engine/numbers.hpp"

namespace tv {

// A function-local static, so the layout exists on first use whatever the order of static
// initialization.
Layout& layout() {
  static Layout l;
  return l;
}

void _recalc_layout() {
  Layout& l = layout();
  // With the start values: 1040 − 220 − 40 = 780 wide and 640 − 130 = 510 high.
  l.game_width = LOGICAL_W - l.right_panel_w - LEFT_BORDER_W;
  l.game_height = LOGICAL_H - l.chat_height;
}

void reset_layout() {
  layout() = Layout{};
  _recalc_layout();
}

// Indexed by tile class. Classes 0 and 3 share the name "Pasto" but have their own descriptions
// and minimap colours.
const std::array<std::string_view, NUM_TILE_CLASSES> TILE_NAMES = {
    "Pasto",  "Agua", "Pared",        "Pasto",        "Piedra", "Tronco",
    "Camino", "Runa", "Baldosa rota", "Árbol grande", "Puente"};

const std::array<std::string_view, NUM_TILE_CLASSES> TILE_DESC = {
    "Terreno natural sin atributos especiales.",
    "Agua profunda. No se puede cruzar.",
    "Pared sólida de piedra.",
    "Pasto verde. Terreno seguro.",
    "Roca sólida. No se puede pasar.",
    "Tronco caído. Bloquea el paso.",
    "Camino de tierra. Zona transitable.",
    "Baldosa con runas antiguas. Origen desconocido.",
    "Baldosa deteriorada por el tiempo.",
    "Árbol grande. Bloquea la visión y el paso.",
    "Puente de madera sobre agua."};

const std::array<Color, NUM_TILE_CLASSES> MINIMAP_COLORS = {
    Color{34, 110, 34},  Color{20, 70, 170}, Color{65, 50, 30},   Color{50, 140, 50},
    Color{90, 80, 70},   Color{85, 60, 30},  Color{160, 120, 60}, Color{100, 80, 140},
    Color{110, 100, 80}, Color{20, 70, 20},  Color{180, 150, 80}};

const std::array<CharColor, 6> CHAR_COLORS = {{{Color{255, 200, 90}, "Dorado"},
                                               {Color{90, 160, 255}, "Azul"},
                                               {Color{90, 220, 120}, "Verde"},
                                               {Color{255, 90, 90}, "Rojo"},
                                               {Color{200, 90, 255}, "Morado"},
                                               {Color{200, 200, 255}, "Plateado"}}};

const std::array<EquipSlot, 8> EQUIP_SLOTS = {{{"Cabeza", 0, 0},
                                               {"Collar", 1, 0},
                                               {"Cuerpo", 0, 1},
                                               {"Espalda", 1, 1},
                                               {"M.Izq", 0, 2},
                                               {"M.Der", 1, 2},
                                               {"Piernas", 0, 3},
                                               {"Botas", 1, 3}}};

const std::array<Spell, 1> SPELLS = {{{"exura", 5, 30, "Cura 30 HP", Color{80, 255, 120}}}};

// Compares whole words, so "exura" matches and a prefix such as "exu" gives nullptr.
const Spell* find_spell(std::string_view word) {
  for (const Spell& s : SPELLS)
    if (s.key == word) return &s;
  return nullptr;
}

const std::array<KeyCode, 12> FKEYS = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                       SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
const std::array<std::string_view, 12> FNAMES = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                 "F7", "F8", "F9", "F10", "F11", "F12"};

// FKEYS and FNAMES share their order, so a result other than -1 also indexes the key's name.
int fkey_index(KeyCode k) {
  for (std::size_t i = 0; i < FKEYS.size(); ++i)
    if (FKEYS[i] == k) return static_cast<int>(i);
  return -1;
}

// The eight neighbours as column/row steps, diagonals included, row by row from the top-left; (0,
// 0) is absent.
const std::array<Step, 8> DIRS8 = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

const std::array<std::string_view, 4> FACINGS = {"frente", "espalda", "izquierda", "derecha"};

int ORC_DIR_ROW(std::string_view f) {
  if (f == "frente") return 0;
  if (f == "espalda") return 1;
  if (f == "izquierda") return 2;
  if (f == "derecha") return 3;
  return -1;
}

// The same words as ORC_DIR_ROW, with right and left swapped between rows 2 and 3.
int BICHITO_DIR_ROW(std::string_view f) {
  if (f == "frente") return 0;
  if (f == "espalda") return 1;
  if (f == "derecha") return 2;
  if (f == "izquierda") return 3;
  return -1;
}

// ---- Day/night clock ---------------------------------------------------------
namespace {
std::optional<ForcedTime>& time_override() {
  static std::optional<ForcedTime> o;
  return o;
}
// Dusk starts 300 s before day ends and nightfall completes 300 s after it; dawn takes the last
// 300 s of the cycle.
constexpr double kDuskStart = DAY_DURATION - DAWN_DUSK_LEN;     // 3300
constexpr double kNightfallEnd = DAY_DURATION + DAWN_DUSK_LEN;  // 3900
constexpr double kDawnStart = CYCLE_TOTAL - DAWN_DUSK_LEN;      // 6900

// The time now; with `end_override`, a finished blend is removed.
GameTime game_time(bool end_override) {
  const double now = wall_time();
  auto& ov = time_override();
  if (ov) {
    const double elapsed = now - ov->start;
    // After the duration, the target itself is returned; only the call from get_game_time, passing
    // true, drops the record.
    if (elapsed >= ov->duration) {
      const double target = ov->target;
      if (end_override) ov.reset();
      return {0.0, target > 0.5, target};
    }
    // A linear blend: from 0.2 toward 1.0 over 10 s, 5 s in gives 0.2 + 0.8 × 5 / 10 = 0.6, which
    // counts as night.
    const double f =
        ov->start_darkness + (ov->target - ov->start_darkness) * elapsed / ov->duration;
    return {0.0, f > 0.5, std::clamp(f, 0.0, 1.0)};
  }
  // The wall clock is folded into the cycle with CYCLE_TOTAL as the modulus.
  return game_time_at(floormod(now, static_cast<double>(CYCLE_TOTAL)));
}
}  // namespace

// Darkness rises from 0 to 0.5 over dusk (3300–3600), from 0.5 to 1 over nightfall (3600–3900),
// stays 1 until 6900, then falls to 0 by 7200. For example, t = 3450 gives 0.25, still day.
GameTime game_time_at(double t) {
  if (t < kDuskStart) return {t, false, 0.0};
  if (t < DAY_DURATION) return {t, false, 0.5 * (t - kDuskStart) / DAWN_DUSK_LEN};
  if (t < kNightfallEnd) return {t, true, 0.5 + 0.5 * (t - DAY_DURATION) / DAWN_DUSK_LEN};
  if (t < kDawnStart) return {t, true, 1.0};
  return {t, true, 1.0 - (t - kDawnStart) / DAWN_DUSK_LEN};
}

GameTime get_game_time() { return game_time(true); }
GameTime peek_game_time() { return game_time(false); }

std::string get_time_label() {
  const double t = floormod(wall_time(), static_cast<double>(CYCLE_TOTAL));
  // The cycle starts at 06:00 and its 7200 s span 24 hours. For example, t = 3600 gives 6 + 12 =
  // 18:00.
  double hour = 6.0 + t / CYCLE_TOTAL * 24.0;
  if (hour >= 24) hour -= 24;
  const int hh = trunc_int(hour);
  const int mm = trunc_int((hour - hh) * 60);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hh, mm);
  return buf;
}

void gm_force_time(double target) {
  // Starting from the current darkness, possibly part way through a blend, keeps the change
  // smooth. This call may also drop a finished override first.
  const double current = get_game_time().darkness;
  time_override() = ForcedTime{target, wall_time(), current, 10.0};
}

void clear_time_override() { time_override().reset(); }
bool time_override_active() { return time_override().has_value(); }
std::optional<ForcedTime> forced_time() { return time_override(); }

}  // namespace tv
