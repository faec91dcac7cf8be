#pragma once
// The character-selection screen: the account's characters as the game
// server holds them, as cards; play, delete (after a confirmation), create,
// or log out.

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "engine/events.hpp"
#include "engine/save.hpp"
#include "gfx/text.hpp"
#include "ui/widgets.hpp"

namespace tv {

struct SelectAction {
  enum Kind { None, Logout, Create, Play, Delete } kind = None;
  int index = 0;  // Play, Delete: the character
};

class CharSelectScreen {
 public:
  static constexpr int CARD_W = 148, CARD_H = 190, CARD_GAP = 18, CARD_Y = 205;

  CharSelectScreen(gfx::Fonts& fonts, const Assets& assets, std::string account,
                   std::vector<Record> chars);
  SelectAction handle_event(const InputEvent& e);
  void draw(gfx::Surface& dst, gfx::Point mouse) const;

  // The cards of the current list, left to right (characters first).
  std::vector<gfx::Rect> card_rects() const;
  int character_cards() const;
  // Drops a character from the list (after its deletion was asked).
  void remove(int index);
  // The confirmation line while a deletion waits for its second press.
  std::string confirm_text() const;

  std::vector<Record> chars;
  int selected = 0;
  std::optional<int> confirm_delete;  // the character a second "Eliminar" deletes
  std::string notice;                 // a warning line from the last game, if any
  UIButton play_btn, create_btn, delete_btn, logout_btn;

 private:
  gfx::Fonts& fonts_;
  std::string account_;
  std::array<gfx::Surface, 6> card_sprites_;  // "frente" tinted per colour, 72 × 72
};

// What the selection screen leads to.
struct SelectResult {
  enum Kind { Quit, Logout, Create, Play } kind = Quit;
  Record character;  // Play
  SelectResult(Kind k = Quit, Record c = {}) : kind(k), character(std::move(c)) {}
};

// Builds the list from the server (one request for the list, one per
// character), then runs the screen.
// `notice`, when not empty, is shown in orange under the buttons.
SelectResult run_char_select(AppContext& app, const std::string& account,
                             const std::string& notice = {});

// The record's colour index brought into the palette (0 when absent).
int palette_index(const Record& rec);

}  // namespace tv
