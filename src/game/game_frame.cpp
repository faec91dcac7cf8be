// One frame of a game, phase by phase.
#include <array>

#include "engine/api_client.hpp"
#include "engine/numbers.hpp"
#include "game/game.hpp"

namespace tv {

namespace {

// Held movement keys: the first held entry gives the step.
struct HeldStep {
  KeyCode a, b;
  int dc, dr;
};
constexpr HeldStep kHeldSteps[] = {
    {SDLK_KP_7, SDLK_KP_7, -1, -1}, {SDLK_KP_9, SDLK_KP_9, 1, -1}, {SDLK_KP_1, SDLK_KP_1, -1, 1},
    {SDLK_KP_3, SDLK_KP_3, 1, 1},   {SDLK_LEFT, SDLK_a, -1, 0},    {SDLK_RIGHT, SDLK_d, 1, 0},
    {SDLK_UP, SDLK_w, 0, -1},       {SDLK_DOWN, SDLK_s, 0, 1},
};

// Drops the expired objects of a list, then ages the rest by one frame.
template <typename T>
void age(std::vector<T>& list) {
  drop_expired(list);
  for (T& o : list) o.update();
}

}  // namespace

void Game::update_camera() {
  cam_x = trunc_int(player.visual_x) - floordiv(layout().game_width, 2) + 16;
  cam_y = trunc_int(player.visual_y) - floordiv(layout().game_height, 2) + 16;
}

void Game::held_movement(const InputState& st) {
  for (const HeldStep& h : kHeldSteps) {
    if (!st.key_held(h.a) && !st.key_held(h.b)) continue;
    auto_walk_path.clear();
    player.try_move(h.dc, h.dr, occupied, stats.speed(gm_mode));
    return;
  }
  if (auto_walk_path.empty() || player.move_timer != 0) return;
  const Tile next = auto_walk_path.front();
  if (std::abs(next.col - player.col) > 1 || std::abs(next.row - player.row) > 1) {
    // The path no longer starts beside the player (moved by a revival or a
    // teleport): the walk ends rather than jumping.
    auto_walk_path.clear();
    return;
  }
  player.try_move(next.col - player.col, next.row - player.row, occupied, stats.speed(gm_mode));
  if (player.col == next.col && player.row == next.row)
    auto_walk_path.erase(auto_walk_path.begin());
  else
    auto_walk_path.clear();
}

FrameOutcome Game::frame(const FrameInput& in) {
  static const InputState kNoInput;
  const InputState& st = in.state ? *in.state : kNoInput;

  // 2–3. Camera (one frame behind the player) and the panel's edge.
  update_camera();
  panel_x = LEFT_BORDER_W + layout().game_width;

  // 4–5. Online output and input: the counters run even offline.
  online_output();
  online_input();

  // 6. Input events through the chain.
  mouse = st.mouse;
  for (const InputEvent& e : in.events) {
    const FrameOutcome out = handle_event(e, st);
    if (out != FrameOutcome::Continue) return out;
  }

  // 7. Held movement keys and walking (a window in front does not stop
  // them; the character sheet and the chat input do).
  if (!chat.active() && !windows.sheet.visible) held_movement(st);

  // 8. The player, the fog around it.
  player.update();
  update_fog(player.col, player.row);
  for (NPC& n : npcs) n.update(std::make_pair(player.col, player.row));

  // 9. Host, offline or disconnected: this client runs the world.
  _is_world_host = world_host_now();

  // 10. Cows.
  if (_is_world_host) {
    std::erase_if(cows, [](const auto& c) { return !c->alive; });
    for (auto& c : cows) c->update(player, occupied);
  }

  // 11–13. Needs, energy, hostile creatures.
  needs_tick();
  if (!gm_mode) energy_tick();
  if (_is_world_host) hostile_phase();

  // 14. Effects and corpses.
  age(corpses);
  age(blood_splatters);
  age(effects);
  age(heal_effects);
  age(floats);

  // 15. Tooltip.
  if (tooltip) {
    tooltip->update();
    if (tooltip->timer <= 0) tooltip.reset();
  }

  // 16–17. Mouse for hover effects.
  mouse = st.mouse;

  // 18. Draw (not while the window is out of sight).
  if (in.visible) draw_frame();

  // The state of this frame for the auto-sync, rebuilt only when one of its
  // values changed (most frames change none).
  if (res.api) {
    const std::array<int, 12> values{player.hp,    player.mana,  stats.xp,       gold,
                                     stats.level,  stats.fuerza, stats.destreza, stats.caza,
                                     stats.energy, stats.hambre, stats.sueno,    player.col};
    if (values != sync_values_ || player.row != sync_row_) {
      sync_values_ = values;
      sync_row_ = player.row;
      nlohmann::json state = game_state_to_api(player, stats, gold);
      std::lock_guard lock(sync_snapshot->m);
      sync_snapshot->state = std::move(state);
    }
  }
  return FrameOutcome::Continue;
}

}  // namespace tv
