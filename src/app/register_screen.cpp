/*
 * Lays out the account form, checks it and runs it. handle_event feeds each event to all four
 * fields, moves focus on Tab, and turns a click or Enter into an action. run_register polls
 * events, sends a checked Register action to the server while still drawing the screen, and shows
 * the answer in the error or success line. The buttons are tested in the order Back, Web,
 * Register, so one event yields at most one action.
 */
#include "app/register_screen.hpp"

#include <array>

#include "app/menu_frame.hpp"
#include "engine/api_client.hpp"
#include "engine/text_util.hpp"
#include "gfx/draw.hpp"
#include "ui/text_edit.hpp"

namespace tv {

using gfx::Color;
using gfx::Point;

RegisterScreen::RegisterScreen(gfx::Fonts& fonts)
    : email(330, 198, 380, 36, fonts.get(16), "email"),
      user(330, 268, 380, 36, fonts.get(16), "usuario"),
      password(330, 338, 380, 36, fonts.get(16), "contraseña", true),
      repeat(330, 408, 380, 36, fonts.get(16), "repetir contraseña", true),
      register_btn(420, 460, 200, 42, "REGISTRARSE", fonts.get(19, true), C_BORDER),
      web_btn(420, 510, 200, 28, "Crear cuenta en la Web", fonts.get(16), Color(40, 60, 80),
              Color(100, 160, 220)),
      back_btn(460, 548, 120, 28, "Volver", fonts.get(16), C_GRAY, Color(150, 150, 150)),
      fonts_(fonts) {}

RegisterAction RegisterScreen::handle_event(const InputEvent& e) {
  const Point pos = e.pos;
  const std::array<UIInput*, 4> inputs{&email, &user, &password, &repeat};
  for (UIInput* in : inputs) in->handle_event(e, pos);
  const bool key = e.type == EventType::KeyDown;
  // Focus moves to the field after the last active one, wrapping from repeat to email; with no
  // field active, email gets focus. The fields have already handled this Tab before focus moves.
  if (key && e.key == SDLK_TAB) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i)
      if (inputs[i]->active) next = (i + 1) % inputs.size();
    for (std::size_t i = 0; i < inputs.size(); ++i) inputs[i]->active = i == next;
  }
  if (back_btn.clicked(pos, e)) return {RegisterAction::Back};
  if (web_btn.clicked(pos, e)) return {RegisterAction::Web};
  // Enter submits wherever the pointer is; both message lines are cleared first so only the new
  // result shows.
  if (register_btn.clicked(pos, e) || (key && (e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER))) {
    error.clear();
    success.clear();
    const std::string mail(trim_space(email.text));
    // The name is trimmed and lowercased before the checks, so "  Ana " is sent as "ana"; the
    // minimum counts UTF-8 characters, not bytes.
    const std::string name = lower_text(trim_space(user.text));
    // Checks run in order and only the first failure is shown; the password is sent exactly as
    // typed, untrimmed.
    if (mail.empty() || mail.find('@') == std::string::npos)
      error = "Email inválido.";
    else if (utf8_char_count(name) < 3)
      error = "Usuario: mínimo 3 caracteres.";
    else if (utf8_char_count(password.text) < 4)
      error = "Contraseña: mínimo 4 caracteres.";
    else if (password.text != repeat.text)
      error = "Las contraseñas no coinciden.";
    else
      return {RegisterAction::Register, mail, name, password.text};
  }
  // Any other event, or a failed check, yields None.
  return {};
}

void RegisterScreen::draw(gfx::Surface& dst, Point mouse) const {
  draw_title_bg(dst, fonts_.font_title(), fonts_.font());
  const gfx::Rect panel{260, 90, 520, 420};
  gfx::draw_rect(dst, C_CARD, panel, 0, 10);
  gfx::draw_rect(dst, C_BORDER, panel, 2, 10);
  draw_text_centered(dst, fonts_.get(26, true), "Crear Cuenta", C_WHITE, LOGICAL_W / 2, 108);
  gfx::draw_line(dst, C_BORDER, Point{280, 148}, Point{760, 148});
  gfx::Font& label = fonts_.get(19, true);
  gfx::draw_text(dst, label, "Email", C_GRAY, Point{330, 174});
  email.draw(dst, mouse);
  gfx::draw_text(dst, label, "Usuario", C_GRAY, Point{330, 244});
  user.draw(dst, mouse);
  gfx::draw_text(dst, label, "Contraseña", C_GRAY, Point{330, 314});
  password.draw(dst, mouse);
  gfx::draw_text(dst, label, "Repetir Contraseña", C_GRAY, Point{330, 384});
  repeat.draw(dst, mouse);
  register_btn.draw(dst, mouse);
  web_btn.draw(dst, mouse);
  back_btn.draw(dst, mouse);
  // An error line takes precedence over a success line.
  if (!error.empty())
    draw_text_centered(dst, fonts_.get(16), error, Color(220, 80, 80), LOGICAL_W / 2, 540);
  else if (!success.empty())
    draw_text_centered(dst, fonts_.get(16), success, Color(80, 220, 80), LOGICAL_W / 2, 540);
}

bool run_register(AppContext& app) {
  RegisterScreen screen(app.fonts);
  MenuLoop loop(app, "register");
  // The same drawing serves both the wait for the server and the normal frame.
  const auto draw = [&](gfx::Surface& c, Point m) { screen.draw(c, m); };
  for (;;) {
    auto events = loop.next_events();
    if (!events) return false;
    // All events of a frame are handled before presenting; Back returns at once and drops the
    // rest.
    for (const InputEvent& e : *events) {
      const RegisterAction a = screen.handle_event(e);
      if (a.kind == RegisterAction::Back) return true;
      // Without an API client, Web and Register do nothing.
      if (a.kind == RegisterAction::Web && app.api) app.api->open_web("/register");
      if (a.kind == RegisterAction::Register && app.api) {
        ApiClient& api = *app.api;
        // An empty result means the window was closed while waiting, which ends the program.
        auto out = loop.wait_for<ApiOutcome>(
            [&api, a] { return api.register_account(a.email, a.user, a.password); }, draw);
        if (!out) return false;
        if (out->ok())
          screen.success = "Cuenta creada! Volvé al login para ingresar.";
        else
          screen.error = out->error;
      }
    }
    if (!loop.present(draw)) return false;
  }
}

}  // namespace tv
