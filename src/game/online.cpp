// The game's side of the game channel: connecting at setup, the position
// and monster sync it sends, the events it turns into chat lines and hits,
// and the other players and mirrored monsters it draws.
#include <algorithm>

#include "engine/multiplayer.hpp"
#include "engine/numbers.hpp"
#include "engine/save.hpp"
#include "game/assets.hpp"
#include "game/game.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

namespace {

constexpr Color kJoinColor{100, 200, 100};
constexpr Color kLeaveColor{200, 100, 100};
constexpr Color kAttackColor{200, 200, 100};
constexpr Color kHintColor{130, 130, 130};

}  // namespace

// Turns the game's facing names into the channel's names; any other name, "frente" included,
// becomes "down". game_facing below is the reverse and maps anything unknown to "frente", so the
// four game facings survive a round trip.
std::string_view protocol_facing(std::string_view facing) {
  if (facing == "espalda") return "up";
  if (facing == "izquierda") return "left";
  if (facing == "derecha") return "right";
  return "down";
}

std::string_view game_facing(std::string_view facing) {
  if (facing == "up") return "espalda";
  if (facing == "left") return "izquierda";
  if (facing == "right") return "derecha";
  return "frente";
}

// The local game counts as the world's host when there is no channel, when the channel reports it
// as host, or when the channel is not connected.
bool Game::world_host_now() const { return !res.mp || res.mp->is_host() || !res.mp->connected(); }

// The order (rats, orcs, cows, night creatures) fixes each creature's index. The idx sent in a
// monster sync and the monster_idx of a remote attack both count into this list, so an index names
// the same creature elsewhere only when the lists match in order and length.
std::vector<Creature*> Game::numbered_creatures() const {
  std::vector<Creature*> out;
  out.reserve(rats.size() + orcs.size() + cows.size() + bichitos.size());
  for (const auto& c : rats) out.push_back(c.get());
  for (const auto& c : orcs) out.push_back(c.get());
  for (const auto& c : cows) out.push_back(c.get());
  for (const auto& c : bichitos) out.push_back(c.get());
  return out;
}

// Dead creatures still in their lists keep their numbers, with alive derived from hp > 0. Example:
// two rats and one orc get idx 0 and 1 for the rats and 2 for the orc.
nlohmann::json Game::_build_monsters_data() const {
  nlohmann::json out = nlohmann::json::array();
  int idx = 0;
  for (const Creature* c : numbered_creatures()) {
    out.push_back({{"idx", idx++},
                   {"type", c->kind()},
                   {"x", c->col},
                   {"y", c->row},
                   {"hp", c->hp},
                   {"max_hp", c->HP_MAX()},
                   {"alive", c->hp > 0},
                   {"dir", c->direction()}});
  }
  return out;
}

// Connects only when there is a channel, a non-empty access token and an integer _api_id in the
// record. Without any one of these, nothing is sent and no chat line is added.
void Game::online_setup() {
  if (!res.mp || res.access_token.empty()) return;
  auto id = char_data.find("_api_id");
  if (id == char_data.end() || !id->is_number_integer()) return;
  res.mp->connect(res.access_token, record_int(char_data, "_api_id", 0));
  chat.add("Conectando al mundo...", kHintColor);
}

void Game::online_output() {
  // Every sixth call sends the player's tile and facing, in the channel's names for facings.
  if (++_mp_pos_timer >= 6) {
    _mp_pos_timer = 0;
    if (res.mp)
      res.mp->send_position(player.col, player.row, std::string(protocol_facing(player.direction)));
  }
  // Counts on while not host, so a new host sends its first sync at once.
  if (_mp_monster_timer < 1'000'000) ++_mp_monster_timer;
  // Only the host sends the monster table, at most once every ten calls. The cap at one million
  // keeps the counter from overflowing while waiting.
  if (res.mp && res.mp->is_host() && _mp_monster_timer >= 10) {
    _mp_monster_timer = 0;
    res.mp->send_monsters_sync(_build_monsters_data());
  }
}

// Handles every event polled in this call. Events of unknown type, or whose data has the wrong
// shape, are dropped without a message; for example, a chat event needs an array of exactly two
// strings.
void Game::online_input() {
  if (!res.mp) return;
  for (const MpEvent& ev : res.mp->poll_events()) {
    const std::string& t = ev.type;
    if (t == "connected") {
      chat.add("Conectado al mundo!", C_YELLOW);
    } else if (t == "world_state") {
      // A missing is_host key, or data that is not an object, counts as not host.
      const bool host = ev.data.is_object() && ev.data.value("is_host", false);
      if (host)
        chat.add("Sos el host del mundo.", C_YELLOW);
      else
        chat.add("Mundo sincronizado.", kJoinColor);
    } else if (t == "became_host") {
      chat.add("Ahora sos el host del mundo.", C_YELLOW);
    } else if (t == "player_join" && ev.data.is_string()) {
      chat.add(ev.data.get<std::string>() + " se conectó.", kJoinColor);
    } else if (t == "player_leave" && ev.data.is_string()) {
      chat.add(ev.data.get<std::string>() + " se desconectó.", kLeaveColor);
    } else if (t == "chat" && ev.data.is_array() && ev.data.size() == 2 && ev.data[0].is_string() &&
               ev.data[1].is_string()) {
      chat.add(ev.data[0].get<std::string>() + ": " + ev.data[1].get<std::string>(), C_WHITE);
    } else if (t == "remote_attack") {
      remote_attack(ev.data);
    }
  }
}

// A missing monster_idx defaults to -1 and is rejected. Example: with two rats and one orc, index
// 2 hits the orc. A creature already at zero hp is ignored, so a repeated attack on it adds no
// second chat line.
void Game::remote_attack(const nlohmann::json& data) {
  if (!data.is_object()) return;
  const Record msg(data);
  const int idx = record_int(msg, "monster_idx", -1);
  // A negative blow would heal the creature: it counts as none.
  const int dmg = std::max(0, record_int(msg, "damage", 0));
  auto name = data.find("attacker_name");
  const std::string attacker =
      name != data.end() && name->is_string() ? name->get<std::string>() : "???";
  const std::vector<Creature*> all = numbered_creatures();
  if (idx < 0 || idx >= static_cast<int>(all.size())) return;
  Creature& c = *all[static_cast<std::size_t>(idx)];
  if (c.hp <= 0) return;
  c.take_damage(dmg);  // no attacker tile: a cow flees from (0, 0)
  // No corpse, no reward; the tile is free at once, the creature leaves its
  // list at the next creature phase.
  if (c.hp <= 0) occupied.erase(Tile{c.col, c.row});
  // The line is posted even when the blow was clamped to 0.
  chat.add(attacker + " ataca (" + format_int(dmg) + " daño).", kAttackColor);
}

// ---- Drawing ------------------------------------------------------------------------

namespace {

// A 32 × 3 bar whose filled part is 32 × value ÷ max(1, maximum), truncated
// and kept within the bar.
void small_bar(gfx::Surface& gs, int x, int y, Color bg, Color fill, int value, int value_max) {
  gfx::draw_rect(gs, bg, {x, y, 32, 3});
  // Example: value 15 with maximum 20 gives 24 pixels. A maximum of 0 counts as 1, so a value of 1
  // then fills all 32.
  const double w = 32.0 * value / std::max(1, value_max);
  // The inner clamp keeps huge ratios from reaching the integer truncation. The outer clamp keeps
  // the width between 0 and 32, so a negative value draws no fill.
  const int fw = std::clamp(trunc_int(std::clamp(w, -1.0, 33.0)), 0, 32);
  if (fw > 0) gfx::draw_rect(gs, fill, {x, y, fw, 3});
}

void centred_text(gfx::Surface& gs, gfx::Font& font, const std::string& text, Color c, int center_x,
                  int top) {
  const gfx::Surface& pic = font.render(text, c);
  // Centres the text by half its width, rounded down: text 41 pixels wide centred at x 100 starts
  // at x 80.
  gfx::blit(gs, pic, {center_x - floordiv(pic.width(), 2), top});
}

// Whether a drawn position (visual minus camera) lies within `margin` of
// the game view; positions far outside never reach integer arithmetic.
bool on_view(double vx, double vy, int cam_x, int cam_y, int margin, int& sx, int& sy) {
  const double dx = vx - cam_x, dy = vy - cam_y;
  const Layout& l = layout();
  // This first test works on doubles with one pixel of slack, so only values near the view reach
  // trunc_int. The test on the truncated integers below gives the exact bound. Example with margin
  // 64: dx of -64.5 passes here (above -65), truncates to -64, then fails sx > -64.
  if (!(dx > -margin - 1 && dx < l.game_width + margin + 1)) return false;
  if (!(dy > -margin - 1 && dy < l.game_height + margin + 1)) return false;
  sx = trunc_int(dx);
  sy = trunc_int(dy);
  return sx > -margin && sx < l.game_width + margin && sy > -margin && sy < l.game_height + margin;
}

}  // namespace

// Draws the monsters held in the channel's tables, reading them inside with_tables. The 64-pixel
// margin lets partly visible monsters still be drawn. An orc with no idle frames for its direction
// falls back to the "frente" frames. Any type other than rat, orc or cow is drawn as a circle:
// purple for "bichito", grey for the rest. The label is the raw type string.
void Game::draw_mirrored_monsters(gfx::Surface& gs) {
  if (!res.mp) return;
  gfx::Font& font = res.fonts.font();
  res.mp->with_tables([&](const MpTables& t) {
    for (const ServerMonster& m : t.server_monsters) {
      int sx = 0, sy = 0;
      if (!on_view(m.visual_x, m.visual_y, cam_x, cam_y, 64, sx, sy)) continue;
      if (m.mtype == "rat") {
        gfx::blit(gs, res.assets.rat_spr, {sx, sy});
      } else if (m.mtype == "orc") {
        const auto* frames = frames_for(&res.assets.orc_idle, m.direction);
        if (!frames || frames->empty()) frames = frames_for(&res.assets.orc_idle, "frente");
        if (frames && !frames->empty()) gfx::blit(gs, frames->front(), {sx - 8, sy - 8});
      } else if (m.mtype == "cow") {
        if (cow_sprite) gfx::blit(gs, *cow_sprite, {sx - 4, sy - 4});
      } else {
        const Color c = m.mtype == "bichito" ? Color(100, 50, 150) : Color(200, 200, 200);
        gfx::draw_circle(gs, c, {sx + 16, sy + 16}, 12);
      }
      centred_text(gs, font, m.mtype, Color(200, 200, 200), sx + 16, sy - 10);
      small_bar(gs, sx, sy - 4, Color(60, 0, 0), Color(200, 0, 0), m.hp, m.max_hp);
    }
  });
}

// Turns each player's channel facing back into the game's names to pick a tinted sprite. The name
// and green bar are drawn even when no sprite is found.
void Game::draw_other_players(gfx::Surface& gs) {
  if (!res.mp) return;
  gfx::Font& font = res.fonts.font();
  res.mp->with_tables([&](const MpTables& t) {
    for (const auto& [id, p] : t.players) {
      int sx = 0, sy = 0;
      if (!on_view(p.visual_x, p.visual_y, cam_x, cam_y, 32, sx, sy)) continue;
      if (const gfx::Surface* pic = other_player_sprite(game_facing(p.facing), p.skin_color))
        gfx::blit(gs, *pic, {sx - 16, sy - 16});
      centred_text(gs, font, p.name, C_WHITE, sx + 16, sy - 14);
      small_bar(gs, sx, sy - 6, Color(40, 0, 0), Color(0, 200, 0), p.hp, p.max_hp);
    }
  });
}

// Caches tinted sprites by facing and colour index modulo 6, so skin colours 7 and -5 share entry
// 1. An unknown facing uses the "frente" picture but is cached under its own key. A miss that
// returns nullptr is not cached, so every later call searches again.
const gfx::Surface* Game::other_player_sprite(std::string_view facing, int skin_color) {
  const int colour = floormod(skin_color, 6);
  auto key = std::make_pair(std::string(facing), colour);
  auto cached = other_player_sprites_.find(key);
  if (cached != other_player_sprites_.end()) return &cached->second;
  auto src = res.assets.sprites.find(key.first);
  if (src == res.assets.sprites.end()) src = res.assets.sprites.find("frente");
  if (src == res.assets.sprites.end()) return nullptr;
  const Color tint = CHAR_COLORS[static_cast<std::size_t>(colour)].rgb;
  return &other_player_sprites_.emplace(key, apply_tint(src->second, tint)).first->second;
}

}  // namespace tv
