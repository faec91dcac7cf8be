/*
 * Runs the character-creation form. The constructor lays out the name field and the buttons, and
 * makes one tinted preview per palette colour. handle_event updates the sex and colour choices
 * from each input event, and it validates the trimmed name when CREAR or Enter is pressed. draw
 * paints the current state. run_char_create drives both through a MenuLoop: it handles every
 * queued event before presenting one frame, and turns the first Cancel or Create action into a
 * CreateResult.
 */
#include "app/char_create_screen.hpp"

#include "app/menu_frame.hpp"
#include "engine/text_util.hpp"
#include "game/assets.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"
#include "ui/text_edit.hpp"

namespace tv {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

CharCreateScreen::CharCreateScreen(gfx::Fonts& fonts, const Assets& assets)
    : name(380, 260, 280, 30, fonts.font(), "Nombre del personaje", false, NAME_MAX_CHARS),
      male_btn(360, 320, 140, 34, "Masculino", fonts.font(), C_YELLOW),
      female_btn(540, 320, 140, 34, "Femenino", fonts.font(), C_BORDER),
      create_btn(440, 490, 160, 36, "CREAR", fonts.font_big(), C_BORDER),
      cancel_btn(470, 538, 100, 28, "Cancelar", fonts.font(), C_GRAY),
      fonts_(fonts) {
  // The name field starts active, so typed keys reach it without a click first.
  name.active = true;
  // Without a "frente" sprite, every preview is left default-constructed.
  auto it = assets.sprites.find("frente");
  for (std::size_t i = 0; i < CHAR_COLORS.size(); ++i)
    if (it != assets.sprites.end())
      previews_[i] = gfx::scale(apply_tint(it->second, CHAR_COLORS[i].rgb), 96, 96);
}

CreateAction CharCreateScreen::handle_event(const InputEvent& e) {
  const Point pos = e.pos;
  // The name field sees every event before the buttons do, including events that also press a
  // button.
  name.handle_event(e, pos);
  if (cancel_btn.clicked(pos, e)) return {CreateAction::Cancel};
  if (male_btn.clicked(pos, e)) sex = "M";
  if (female_btn.clicked(pos, e)) sex = "F";
  // Both colours are recomputed on each event: the chosen sex shows yellow and the other shows the
  // border colour.
  male_btn.color = sex == "M" ? C_YELLOW : C_BORDER;
  female_btn.color = sex == "F" ? C_YELLOW : C_BORDER;
  // A left press inside a swatch selects it. For example, swatch_rect(2) starts at x 399 + 42·2 =
  // 483 and is 32 wide, so a click at (490, 400) sets color_idx to 2.
  if (e.type == EventType::MouseDown && e.button == kButtonLeft)
    for (int i = 0; i < static_cast<int>(CHAR_COLORS.size()); ++i)
      if (swatch_rect(i).contains(pos)) color_idx = i;
  const bool enter =
      e.type == EventType::KeyDown && (e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER);
  // Enter anywhere on the screen counts as pressing CREAR.
  if (create_btn.clicked(pos, e) || enter) {
    // The length is counted in UTF-8 characters, not bytes: "Ñu" is three bytes but two
    // characters, so it passes.
    const std::string n(trim_space(name.text));
    if (n.empty()) {
      error = "El nombre no puede estar vacío.";
    } else if (utf8_char_count(n) < 2) {
      error = "El nombre debe tener al menos 2 letras.";
    } else {
      // On success the screen returns right away, so any earlier error line is never cleared.
      return {CreateAction::Create, new_character(n, sex, color_idx)};
    }
  }
  return {};
}

void CharCreateScreen::draw(gfx::Surface& dst, Point mouse) const {
  draw_title_bg(dst, fonts_.font_title(), fonts_.font());
  const Rect panel{310, 130, 420, 380};
  gfx::draw_rect(dst, C_CARD, panel, 0, 8);
  gfx::draw_rect(dst, C_BORDER, panel, 1, 8);
  draw_text_centered(dst, fonts_.font_title(), "Crear Personaje", C_WHITE, LOGICAL_W / 2, 145);
  gfx::draw_text(dst, fonts_.font_big(), "Nombre:", C_GRAY, Point{380, 240});
  name.draw(dst, mouse);
  gfx::draw_text(dst, fonts_.font_big(), "Sexo:", C_GRAY, Point{380, 305});
  male_btn.draw(dst, mouse);
  female_btn.draw(dst, mouse);
  gfx::draw_text(dst, fonts_.font_big(), "Color:", C_GRAY, Point{380, 370});
  for (int i = 0; i < static_cast<int>(CHAR_COLORS.size()); ++i) {
    const Rect r = swatch_rect(i);
    const auto& cc = CHAR_COLORS[static_cast<std::size_t>(i)];
    gfx::draw_rect(dst, cc.rgb, r, 0, 4);
    if (i == color_idx) {
      gfx::draw_rect(dst, C_WHITE, r, 2, 4);
      // Only the selected swatch gets a white outline and its colour name, drawn at y 421, just
      // below the swatches' bottom edge (385 + 32 = 417).
      draw_text_centered(dst, fonts_.font(), cc.name, cc.rgb, r.x + r.w / 2, 421);
    } else if (r.contains(mouse)) {
      gfx::draw_rect(dst, C_GRAY, r, 1, 4);
    }
  }
  gfx::draw_text(dst, fonts_.font(), "Preview:", C_GRAY, Point{620, 359});
  gfx::blit(dst, previews_[static_cast<std::size_t>(color_idx)], Point{620, 375});
  create_btn.draw(dst, mouse);
  cancel_btn.draw(dst, mouse);
  if (!error.empty())
    draw_text_centered(dst, fonts_.font(), error, Color(220, 80, 80), LOGICAL_W / 2, 470);
}

CreateResult run_char_create(AppContext& app) {
  CharCreateScreen screen(app.fonts, app.assets);
  MenuLoop loop(app, "char_create");
  for (;;) {
    auto events = loop.next_events();
    // An empty batch means the loop has ended, which becomes Quit through CreateResult's default.
    if (!events) return {};
    for (const InputEvent& e : *events) {
      CreateAction a = screen.handle_event(e);
      // Any events after a Cancel or Create in the same batch are dropped.
      if (a.kind == CreateAction::Cancel) return {CreateResult::Cancelled};
      if (a.kind == CreateAction::Create) return {CreateResult::Created, std::move(a.character)};
    }
    // One frame is drawn per batch, after all of its events are handled.
    if (!loop.present([&](gfx::Surface& c, Point m) { screen.draw(c, m); })) return {};
  }
}

}  // namespace tv
