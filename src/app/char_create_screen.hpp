/*
 * Declares the creation screen's widgets and state, which its handlers and run_char_create read
 * and change directly, plus the records that carry a new character out: a CreateAction per event
 * and a CreateResult for the whole screen.
 */
#pragma once
// The character-creation screen: a name, a sex and a colour make a fresh
// character record.

#include <array>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "engine/constants.hpp"
#include "engine/events.hpp"
#include "engine/save.hpp"
#include "gfx/text.hpp"
#include "ui/widgets.hpp"

namespace tv {

struct CreateAction {
  enum Kind { None, Cancel, Create } kind = None;
  Record character;  // Create
  CreateAction(Kind k = None, Record c = {}) : kind(k), character(std::move(c)) {}
};

class CharCreateScreen {
 public:
  // Swatches are 32-px squares spaced every 42 px from x 399, so swatch i starts at 399 + 42·i; i
  // = 5 starts at 609.
  static constexpr int SWATCH = 32, SWATCH_STEP = 42, SWATCH_X = 399, SWATCH_Y = 385;
  static constexpr int NAME_MAX_CHARS = 20;

  CharCreateScreen(gfx::Fonts& fonts, const Assets& assets);
  CreateAction handle_event(const InputEvent& e);
  void draw(gfx::Surface& dst, gfx::Point mouse) const;
  static gfx::Rect swatch_rect(int i) {
    return {SWATCH_X + SWATCH_STEP * i, SWATCH_Y, SWATCH, SWATCH};
  }

  UIInput name;
  UIButton male_btn, female_btn, create_btn, cancel_btn;
  // Stored as "M" or "F" and passed to new_character as it is; "M" is the default.
  std::string sex = "M";
  // Indexes both CHAR_COLORS and previews_.
  int color_idx = 0;
  std::string error;

 private:
  gfx::Fonts& fonts_;
  std::array<gfx::Surface, 6> previews_;  // "frente" tinted per colour, 96 × 96
};

struct CreateResult {
  // Quit is the default, so an empty return means the frame loop stopped.
  enum Kind { Quit, Cancelled, Created } kind = Quit;
  Record character;
  CreateResult(Kind k = Quit, Record c = {}) : kind(k), character(std::move(c)) {}
};

CreateResult run_char_create(AppContext& app);

}  // namespace tv
