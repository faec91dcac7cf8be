// Drawing one frame: the game view's layers, then the canvas's.
#include "engine/clock.hpp"
#include "engine/multiplayer.hpp"
#include "engine/numbers.hpp"
#include "game/assets.hpp"
#include "game/game.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"
#include "gfx/draw_log.hpp"
#include "ui/enemy_panel.hpp"
#include "ui/hotkey_menu.hpp"

namespace tv {

namespace {
// The fill for the canvas outside the game view, and the colours of a resize edge under the mouse
// or not.
constexpr Color kCanvasFill{5, 4, 8};
constexpr Color kBorderHot{120, 100, 160};
constexpr Color kBorderCold{50, 40, 60};
}  // namespace

void Game::draw_frame() {
  // change_ pairs the canvas stamp from before drawing with the one after, together with the
  // rectangles this frame redrew.
  const std::uint64_t before_stamp = logical.stamp();
  draw_changed();
  // The game view is drawn through a view of the canvas.
  if (!damage_.empty()) logical.touch();
  change_ = gfx::CanvasChange{before_stamp, logical.stamp(), damage_};
}

void Game::draw_changed() {
  // Remote visuals are advanced before any pass draws.
  if (res.mp) res.mp->update_visuals();
  // Every pass draws the same moment.
  const HeldClocks held;
  const Layout& l = layout();
  const gfx::Rect view{LEFT_BORDER_W, 0, l.game_width, l.game_height};
  // When the view moves or changes size, game_surf is made again as a view of the canvas. The log
  // is marked invalid so the next comparison is not made against the old geometry.
  if (game_surf.width() != view.w || game_surf.height() != view.h || view_at_ != view) {
    game_surf = gfx::Surface::view_of(logical, view);
    view_at_ = view;
    log_valid_ = false;
  }
  // Everything is drawn at once and counts as damage. The log is marked invalid, so a return to
  // kept drawing starts with a full redraw.
  if (draw_everything) {
    draw_layers();
    damage_.assign(1, logical.rect());
    log_valid_ = false;
    return;
  }
  // What this frame draws, recorded; then only the parts where it differs
  // from what the last frame drew are drawn.
  gfx::DrawLog& now = frame_logs_[log_now_];
  // The two logs alternate: now is at log_now_ and before is the other. Game-view drawing is
  // recorded with the view's offset, so both logs are in canvas coordinates.
  gfx::DrawLog& before = frame_logs_[1 - log_now_];
  now.clear();
  logical.record_into(&now);
  game_surf.record_into(&now, {view.x, view.y});
  draw_layers();
  logical.record_into(nullptr);
  game_surf.record_into(nullptr);
  if (log_valid_) {
    // The comparison yields at most kDamageRects (6) rectangles. Without a valid earlier log, the
    // whole canvas is damage.
    gfx::damage_between(before, now, kDamageRects, damage_);
  } else {
    damage_.assign(1, logical.rect());
  }
  for (const gfx::Rect& r : damage_) {
    logical.limit_to(r);
    // Each rectangle is translated into view coordinates: with the view at x 40, a rectangle at
    // canvas x 100 becomes x 60. draw_layers runs once for each rectangle.
    game_surf.limit_to({r.x - view.x, r.y - view.y, r.w, r.h});
    draw_layers();
  }
  logical.unlimit();
  game_surf.unlimit();
  // This frame's log becomes the "before" log of the next frame.
  log_now_ = 1 - log_now_;
  log_valid_ = true;
}

// Layers are painted back to front, so each list covers the ones before it. Tooltip, death overlay
// and cursor come last and lie over everything.
void Game::draw_layers() {
  gfx::Font& font = res.fonts.font();
  gfx::Surface& gs = game_surf;
  gs.reset_clip();

  // The game view: the terrain, kept between frames unless every layer is
  // drawn afresh.
  if (draw_everything) {
    gs.fill(C_BG);
    draw_map(gs, cam_x, cam_y, res.assets.tspr);
  } else {
    map_layer.draw(gs, cam_x, cam_y, res.assets.tspr, C_BG);
  }
  for (const BloodSplatter& b : blood_splatters) b.draw(gs, cam_x, cam_y);
  for (const RatCorpse& c : corpses) c.draw(gs, cam_x, cam_y);
  draw_floor_items(gs);
  // Only the client that runs the monsters draws them from its own lists; the others draw the
  // synced copies. Cows get no player pointer and no selection mark.
  if (world_host_now()) {
    // The enemy list's choice gets its pulsing frame right after it.
    const Creature* chosen = windows.enemy_panel.selected;
    auto monsters = [&](const auto& list) {
      for (const auto& m : list) {
        m->draw(gs, cam_x, cam_y, &font, &player);
        if (m.get() == chosen) draw_selection_mark(gs, *m, cam_x, cam_y);
      }
    };
    monsters(rats);
    monsters(orcs);
    monsters(bichitos);
    for (const auto& c : cows) c->draw(gs, cam_x, cam_y, &font, nullptr);
  } else {
    draw_mirrored_monsters(gs);
  }
  for (const NPC& n : npcs) n.draw(gs, cam_x, cam_y, font);
  for (const AttackEffect& e : effects) e.draw(gs, cam_x, cam_y);
  for (const HealEffect& h : heal_effects) h.draw(gs, cam_x, cam_y);
  for (const FloatingText& f : floats) f.draw(gs, cam_x, cam_y);
  draw_other_players(gs);
  player.draw(gs, cam_x, cam_y, &font, char_name, gm_mode);
  if (draw_everything)
    draw_darkness_afresh(gs, player.visual_x, player.visual_y, player.direction, cam_x, cam_y);
  else
    draw_darkness(gs, player.visual_x, player.visual_y, player.direction, cam_x, cam_y);
  // Drawn after the darkness, so the hotkey bar is never darkened.
  draw_hotkey_bar(gs, windows.hotkey_menu, font);

  // The canvas around the game view, which is drawn on the canvas itself.
  const Layout& l = layout();
  logical.reset_clip();
  // Three fills cover the left border column, the strip right of the view and the band below it.
  logical.fill(kCanvasFill, {0, 0, LEFT_BORDER_W, l.game_height});
  logical.fill(kCanvasFill, {LEFT_BORDER_W + l.game_width, 0, LOGICAL_W, l.game_height});
  logical.fill(kCanvasFill, {0, l.game_height, LOGICAL_W, LOGICAL_H});
  gfx::blit(logical, res.assets.left_border, {0, 0});
  if (draw_everything)
    chat.draw(logical, LEFT_BORDER_W, l.game_height, l.game_width, l.chat_height);
  else
    chat.draw_kept(logical, LEFT_BORDER_W, l.game_height, l.game_width, l.chat_height);
  // An edge lights up when the mouse is within 4 pixels of it, or while that edge is being
  // dragged.
  const bool chat_hot = std::abs(mouse.y - l.game_height) < 5 || resize_drag == "chat";
  gfx::draw_line(logical, chat_hot ? kBorderHot : kBorderCold, {LEFT_BORDER_W, l.game_height},
                 {LEFT_BORDER_W + l.game_width, l.game_height}, 2);
  const bool panel_hot = std::abs(mouse.x - panel_x) < 5 || resize_drag == "panel";
  gfx::draw_line(logical, panel_hot ? kBorderHot : kBorderCold, {panel_x, 0}, {panel_x, LOGICAL_H},
                 2);
  draw_panel_layers();
  if (tooltip) tooltip->draw(logical);
  if (player.dead) draw_death_overlay();
  if (res.assets.cursor_img) gfx::blit(logical, *res.assets.cursor_img, mouse);
}

// The buffer is reused, so the span stays valid only until the next call or until a creature list
// changes. Its order differs from numbered_creatures, which puts cows before night creatures.
std::span<Creature* const> Game::creature_list() {
  creature_buf_.clear();
  for (const auto& r : rats) creature_buf_.push_back(r.get());
  for (const auto& o : orcs) creature_buf_.push_back(o.get());
  for (const auto& b : bichitos) creature_buf_.push_back(b.get());
  for (const auto& c : cows) creature_buf_.push_back(c.get());
  return creature_buf_;
}

// Between the right panel and the bag windows.
void Game::draw_hud_under_bags() {
  windows.enemy_panel.draw(logical, creature_list(), cam_x, cam_y, &player, !draw_everything);
  windows.minimap.draw(logical, player, creature_list());
}

// Between the bag windows and the dragged item. What a window paints opaque
// is covered while the windows under it are drawn: their pixels there would
// be painted over anyway.
void Game::draw_hud_over_bags() {
  {
    // Shop rows are covered while the sheet, the hotkey menu and the dialog draw, and hotkey slots
    // only while the sheet draws. Both scopes close before the shop draws itself.
    gfx::CoverScope shop_rows(logical);
    windows.shop.add_covers(shop_rows);
    {
      gfx::CoverScope hotkey_slots(logical);
      windows.hotkey_menu.add_covers(hotkey_slots);
      windows.sheet.draw(logical, player, stats, char_name);
    }
    windows.hotkey_menu.draw(logical);
    windows.dialog.draw(logical, mouse);
  }
  windows.shop.draw(logical, mouse, !draw_everything);
  // The sell window is refreshed from the inventory every frame it is open, before it is drawn.
  if (windows.sell.active) windows.sell.refresh(inventory);
  windows.sell.draw(logical, mouse);
  windows.gm_item_panel.draw(logical, mouse);
}

void Game::draw_death_overlay() {
  // A 160-alpha black layer is blended over the whole canvas before the box is drawn.
  gfx::draw_rect(logical, Color(0, 0, 0, 160), logical.rect(), 0, 0, gfx::Paint::Blend);
  const gfx::Rect box{360, 240, 320, 120};
  gfx::draw_rect(logical, Color(20, 10, 10), box, 0, 8);
  gfx::draw_rect(logical, Color(180, 40, 40), box, 2, 8);
  gfx::Font& big = res.fonts.font_big();
  gfx::Font& small = res.fonts.font();
  const char* title = "HAS MUERTO";
  // Texts are centred with floordiv: a 200-pixel title on a 1040-pixel canvas starts at 420.
  gfx::draw_text(logical, big, title, Color(255, 60, 60),
                 {floordiv(LOGICAL_W - big.width(title), 2), 255});
  // With no recorded loss, the line reads 0 XP.
  const std::string lost =
      "Perdiste " + format_int(player.xp_lost.value_or(0)) + " XP como penalidad.";
  gfx::draw_text(logical, small, lost, C_GRAY, {floordiv(LOGICAL_W - small.width(lost), 2), 290});
  // Hovering changes the fill, the border and the "OK" colour, and the "OK" is centred inside
  // REVIVE_BUTTON.
  const bool hover = REVIVE_BUTTON.contains(mouse);
  gfx::draw_rect(logical, hover ? Color(50, 30, 30) : Color(30, 15, 15), REVIVE_BUTTON, 0, 5);
  gfx::draw_rect(logical, hover ? C_YELLOW : Color(180, 40, 40), REVIVE_BUTTON, 2, 5);
  const gfx::Surface& ok = big.render("OK", hover ? C_YELLOW : C_WHITE);
  gfx::blit(logical, ok,
            {REVIVE_BUTTON.x + floordiv(REVIVE_BUTTON.w - ok.width(), 2),
             REVIVE_BUTTON.y + floordiv(REVIVE_BUTTON.h - ok.height(), 2)});
}

}  // namespace tv
