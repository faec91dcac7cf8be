/*
 * Runs the character-selection screen. When a server client exists, run_char_select first fills
 * the list by fetching the character list and then each character in full, while the loop keeps
 * drawing. It then feeds events to handle_event, which hit-tests the same card_rects that draw
 * paints, so clicks and cards line up. Play may refresh the character through the server before
 * returning it. Delete removes the character from the server when the record has an id, then from
 * the local list through remove.
 */
#include "app/char_select_screen.hpp"

#include <algorithm>

#include "app/menu_frame.hpp"
#include "engine/api_client.hpp"
#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "game/assets.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

// floormod keeps any stored value inside the palette. With six colours, -1 becomes 5 and 7 becomes
// 1; a missing value gives 0.
int palette_index(const Record& rec) {
  return floormod(record_int(rec, "color_idx", 0), static_cast<int>(CHAR_COLORS.size()));
}

namespace {

std::string record_name(const Record& rec) {
  auto it = rec.find("name");
  // A missing or non-string name gives an empty string instead of throwing.
  return it != rec.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

CharSelectScreen::CharSelectScreen(gfx::Fonts& fonts, const Assets& assets, std::string account,
                                   std::vector<Record> list)
    : chars(std::move(list)),
      play_btn(350, 570, 160, 36, "JUGAR", fonts.font_big(), C_BORDER),
      create_btn(530, 570, 160, 36, "CREAR PERSONAJE", fonts.font(), C_BORDER),
      delete_btn(860, 570, 120, 28, "Eliminar", fonts.font(), Color(160, 40, 40),
                 Color(220, 80, 80)),
      logout_btn(20, 570, 100, 28, "Salir", fonts.font(), C_GRAY, Color(150, 150, 150)),
      fonts_(fonts),
      account_(std::move(account)) {
  auto it = assets.sprites.find("frente");
  for (std::size_t i = 0; i < CHAR_COLORS.size(); ++i)
    if (it != assets.sprites.end())
      card_sprites_[i] = gfx::scale(apply_tint(it->second, CHAR_COLORS[i].rgb), 72, 72);
}

// Only the first MAX_CHARS_PER_ACCOUNT characters get cards; any further ones stay in chars but
// cannot be shown or selected.
int CharSelectScreen::character_cards() const {
  return std::min(static_cast<int>(chars.size()), MAX_CHARS_PER_ACCOUNT);
}

std::vector<Rect> CharSelectScreen::card_rects() const {
  // One extra "Nuevo" slot follows the characters until the cap is reached. For example, with 2
  // characters and a larger cap, n is 3.
  const int n = std::min(static_cast<int>(chars.size()) + 1, MAX_CHARS_PER_ACCOUNT);
  const int width = n * CARD_W + (n - 1) * CARD_GAP;
  // The row is centred: three cards are 3·148 + 2·18 = 480 wide, so left is LOGICAL_W / 2 − 240.
  const int left = LOGICAL_W / 2 - floordiv(width, 2);
  std::vector<Rect> out;
  for (int i = 0; i < n; ++i)
    out.push_back(Rect{left + (CARD_W + CARD_GAP) * i, CARD_Y, CARD_W, CARD_H});
  return out;
}

void CharSelectScreen::remove(int index) {
  // Out-of-range indices are ignored.
  if (index < 0 || index >= static_cast<int>(chars.size())) return;
  chars.erase(chars.begin() + index);
  // The selection moves back one card, or stays at 0 when the first card was removed. A pending
  // confirmation is dropped because the indices have shifted.
  selected = std::max(0, index - 1);
  confirm_delete.reset();
}

std::string CharSelectScreen::confirm_text() const {
  // Empty when no deletion is waiting or its index is past the list; draw skips an empty line.
  if (!confirm_delete || *confirm_delete >= static_cast<int>(chars.size())) return {};
  return "¿Eliminar a " + record_name(chars[static_cast<std::size_t>(*confirm_delete)]) +
         "? Presioná Eliminar otra vez para confirmar.";
}

SelectAction CharSelectScreen::handle_event(const InputEvent& e) {
  const Point pos = e.pos;
  // False when selected points past the shown cards, such as 0 with an empty list. Play and Delete
  // then do nothing.
  const bool has_selection = selected >= 0 && selected < character_cards();
  // A deletion waits for its second press; anything else the player does
  // calls it off.
  const bool acting =
      e.type == EventType::MouseDown || (e.type == EventType::KeyDown && e.key == SDLK_ESCAPE);
  // A press on Eliminar itself keeps the pending index, so the second press can match it.
  if (acting && !delete_btn.clicked(pos, e)) confirm_delete.reset();

  if (logout_btn.clicked(pos, e)) return {SelectAction::Logout};
  if (e.type == EventType::MouseDown && e.button == kButtonLeft) {
    const auto cards = card_rects();
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
      if (!cards[static_cast<std::size_t>(i)].contains(pos)) continue;
      // A character card selects it and consumes the click; the trailing slot asks for creation
      // instead.
      if (i < character_cards()) {
        selected = i;
        return {};
      }
      return {SelectAction::Create};
    }
  }
  if (create_btn.clicked(pos, e)) return {SelectAction::Create};
  if (play_btn.clicked(pos, e) && has_selection) return {SelectAction::Play, selected};
  if (delete_btn.clicked(pos, e) && has_selection) {
    // The first press arms confirm_delete with the selected index, and a second press on the same
    // selection returns Delete. Clicking another card in between is a MouseDown, which disarms it.
    if (confirm_delete == selected) {
      confirm_delete.reset();
      return {SelectAction::Delete, selected};
    }
    confirm_delete = selected;
  }
  return {};
}

void CharSelectScreen::draw(gfx::Surface& dst, Point mouse) const {
  draw_title_bg(dst, fonts_.font_title(), fonts_.font());
  gfx::draw_text(dst, fonts_.font_big(), "Cuenta: " + account_, C_GRAY, Point{20, 70});
  draw_text_centered(dst, fonts_.font_title(), "Seleccionar Personaje", C_WHITE, LOGICAL_W / 2, 80);
  const auto cards = card_rects();
  for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
    const Rect r = cards[static_cast<std::size_t>(i)];
    const int cx = r.x + r.w / 2;
    if (i < character_cards()) {
      const Record& rec = chars[static_cast<std::size_t>(i)];
      // Going through palette_index means an odd stored value still picks a valid tint and sprite.
      const int ci = palette_index(rec);
      const Color col = CHAR_COLORS[static_cast<std::size_t>(ci)].rgb;
      const bool sel = i == selected;
      gfx::draw_rect(dst, sel ? C_CARD_HL : C_CARD, r, 0, 8);
      gfx::draw_rect(dst, sel ? col : C_SLOTBD, r, 2, 8);
      // Subtracting 36 centres the 72-px sprite on the card.
      gfx::blit(dst, card_sprites_[static_cast<std::size_t>(ci)], Point{cx - 36, r.y + 12});
      draw_text_centered(dst, fonts_.font_big(), record_name(rec), C_WHITE, cx, r.y + 90);
      draw_text_centered(dst, fonts_.font(), "Nivel " + std::to_string(record_int(rec, "level", 1)),
                         C_YELLOW, cx, r.y + 108);
      // Any value other than "M", including a missing sex, is drawn as female.
      const bool male = rec.value("sex", std::string()) == "M";
      draw_text_centered(dst, fonts_.font_big(), male ? "♂" : "♀",
                         male ? Color(100, 140, 255) : Color(255, 120, 160), cx, r.y + 126);
      gfx::draw_circle(dst, col, Point{cx, r.y + 158}, 8);
      gfx::draw_circle(dst, C_WHITE, Point{cx, r.y + 158}, 8, 1);
    } else {
      gfx::draw_rect(dst, r.contains(mouse) ? C_CARD_HL : C_CARD, r, 0, 8);
      gfx::draw_rect(dst, C_SLOTBD, r, 1, 8);
      const int cy = r.y + r.h / 2;
      gfx::Font& t = fonts_.font_title();
      // The "+" sits 10 px plus half the title font's height above the card's centre.
      draw_text_centered(dst, t, "+", C_SLOTBD, cx, cy - 10 - floordiv(t.height(), 2));
      draw_text_centered(dst, fonts_.font(), "Nuevo", Color(80, 80, 100), cx, cy + 20);
    }
  }
  play_btn.draw(dst, mouse);
  create_btn.draw(dst, mouse);
  delete_btn.draw(dst, mouse);
  logout_btn.draw(dst, mouse);
  if (chars.empty())
    draw_text_centered(dst, fonts_.font(), "No tenés personajes. Creá uno nuevo.", C_GRAY,
                       LOGICAL_W / 2, 440);
  if (const std::string c = confirm_text(); !c.empty())
    draw_text_centered(dst, fonts_.font(), c, Color(220, 80, 80), LOGICAL_W / 2, 540);
  if (!notice.empty())
    draw_text_centered(dst, fonts_.font(), notice, Color(255, 160, 30), LOGICAL_W / 2, 570);
}

SelectResult run_char_select(AppContext& app, const std::string& account,
                             const std::string& notice) {
  // Without a server client, the list stays empty.
  CharSelectScreen screen(app.fonts, app.assets, account, {});
  screen.notice = notice;
  MenuLoop loop(app, "char_select");
  const auto draw = [&](gfx::Surface& c, Point m) { screen.draw(c, m); };
  if (app.api) {
    ApiClient& api = *app.api;
    // An empty result from wait_for returns Quit.
    auto list = loop.wait_for<std::vector<Record>>(
        [&api] {
          std::vector<Record> out;
          for (const Json& entry : api.get_my_characters()) {
            const Json full = api.get_character(entry["id"].get<long long>());
            // Entries whose full fetch is an API error or not a JSON object are skipped, so the
            // list can be shorter than the server's.
            if (is_api_error(full) || !full.is_object()) continue;
            out.push_back(api_char_to_game(full));
          }
          return out;
        },
        draw);
    if (!list) return {};
    screen.chars = std::move(*list);
  }
  for (;;) {
    auto events = loop.next_events();
    if (!events) return {};
    for (const InputEvent& e : *events) {
      const SelectAction a = screen.handle_event(e);
      switch (a.kind) {
        case SelectAction::None:
          break;
        case SelectAction::Logout:
          return {SelectResult::Logout};
        case SelectAction::Create:
          return {SelectResult::Create};
        case SelectAction::Play: {
          // This is a copy, so the server's reply can replace it without changing the shown list.
          Record rec = screen.chars[static_cast<std::size_t>(a.index)];
          auto id = rec.find("_api_id");
          // Only a record with an integer _api_id, and only when online, is connected; any other
          // record plays as listed.
          if (app.api && id != rec.end() && id->is_number_integer()) {
            ApiClient& api = *app.api;
            const long long char_id = id->get<long long>();
            auto got = loop.wait_for<std::optional<Json>>(
                [&api, char_id] { return api.connect_character(char_id); }, draw);
            if (!got) return {};
            // A failed connect plays the character as listed.
            if (*got) {
              rec = api_char_to_game(**got);
              // The id is put back if the converted reply lacks it, so later server calls can
              // still name this character.
              if (!rec.contains("_api_id")) rec["_api_id"] = char_id;
            }
          }
          return {SelectResult::Play, std::move(rec)};
        }
        case SelectAction::Delete: {
          const Record& rec = screen.chars[static_cast<std::size_t>(a.index)];
          auto id = rec.find("_api_id");
          if (app.api && id != rec.end() && id->is_number_integer()) {
            ApiClient& api = *app.api;
            const long long char_id = id->get<long long>();
            // The reply's content is not inspected; only an ended wait returns Quit.
            if (!loop.wait_for<Json>([&api, char_id] { return api.delete_character(char_id); },
                                     draw))
              return {};
          }
          // Also moves the selection back one card and clears the confirmation.
          screen.remove(a.index);
          break;
        }
      }
    }
    // One frame is drawn after each batch of events.
    if (!loop.present(draw)) return {};
  }
}

}  // namespace tv
