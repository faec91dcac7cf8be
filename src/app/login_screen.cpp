/*
 * Implements the login panel and its loop. handle_event turns each input event into a LoginAction,
 * and run_login acts on those actions. A login request goes through MenuLoop::wait_for, so the
 * panel keeps drawing while the server answers. A refused login leaves the server's error on the
 * panel; a successful one returns the trimmed, lower-case account name.
 */
#include "app/login_screen.hpp"

#include "app/menu_frame.hpp"
#include "app/register_screen.hpp"
#include "engine/api_client.hpp"
#include "engine/text_util.hpp"
#include "gfx/draw.hpp"

namespace tv {

using gfx::Color;
using gfx::Point;

namespace {
constexpr Color kErrorRed{220, 80, 80};
}

LoginScreen::LoginScreen(gfx::Fonts& fonts, std::string server_host)
    : user(330, 228, 380, 40, fonts.get(16), "usuario"),
      password(330, 310, 380, 40, fonts.get(16), "contraseña", true),
      login_btn(420, 372, 200, 46, "INGRESAR", fonts.get(19, true), C_BORDER),
      register_btn(420, 426, 200, 34, "CREAR CUENTA", fonts.get(16), Color(60, 60, 60),
                   Color(180, 180, 180)),
      web_btn(440, 466, 160, 28, "Web del juego", fonts.get(16), Color(40, 60, 80),
              Color(100, 160, 220)),
      quit_btn(460, 502, 120, 32, "Salir", fonts.get(16), C_GRAY, Color(150, 150, 150)),
      fonts_(fonts),
      server_host_(std::move(server_host)) {}

LoginAction LoginScreen::handle_event(const InputEvent& e) {
  const Point pos = e.pos;
  user.handle_event(e, pos);
  password.handle_event(e, pos);
  const bool key = e.type == EventType::KeyDown;
  // When the user field is active, focus moves to the password; otherwise, including when neither
  // field is active, it moves to the user field.
  if (key && e.key == SDLK_TAB) {
    const bool to_password = user.active;
    user.active = !to_password;
    password.active = to_password;
  }
  // Buttons are checked in this order and the first hit returns, so one event gives at most one
  // action.
  if (quit_btn.clicked(pos, e)) return {LoginAction::Quit};
  if (web_btn.clicked(pos, e)) return {LoginAction::Web};
  if (register_btn.clicked(pos, e)) return {LoginAction::Register};
  // Enter on either key pad submits, just like the button.
  if (login_btn.clicked(pos, e) || (key && (e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER))) {
    std::string name = lower_text(trim_space(user.text));
    // A blank name is refused here without any request; an empty password is passed on.
    if (name.empty()) {
      error = "Ingresá un usuario.";
      return {};
    }
    return {LoginAction::Login, std::move(name), password.text};
  }
  return {};
}

void LoginScreen::draw(gfx::Surface& dst, Point mouse) const {
  draw_title_bg(dst, fonts_.font_title(), fonts_.font());
  const gfx::Rect panel{260, 110, 520, 380};
  gfx::draw_rect(dst, C_CARD, panel, 0, 10);
  gfx::draw_rect(dst, C_BORDER, panel, 2, 10);
  draw_text_centered(dst, fonts_.get(26, true), "Iniciar Sesión", C_WHITE, LOGICAL_W / 2, 128);
  gfx::draw_line(dst, C_BORDER, Point{280, 168}, Point{760, 168});
  gfx::draw_text(dst, fonts_.get(19, true), "Usuario", C_GRAY, Point{330, 194});
  user.draw(dst, mouse);
  gfx::draw_text(dst, fonts_.get(19, true), "Contraseña", C_GRAY, Point{330, 276});
  password.draw(dst, mouse);
  login_btn.draw(dst, mouse);
  register_btn.draw(dst, mouse);
  web_btn.draw(dst, mouse);
  quit_btn.draw(dst, mouse);
  draw_text_centered(dst, fonts_.get(16), server_host_, Color(60, 60, 80), LOGICAL_W / 2, 520);
  if (!error.empty()) draw_text_centered(dst, fonts_.get(16), error, kErrorRed, LOGICAL_W / 2, 498);
}

std::optional<std::string> run_login(AppContext& app) {
  // The host shown under the panel comes from the API client's web URL when there is a client,
  // else from the settings.
  LoginScreen screen(app.fonts,
                     url_host(app.api ? app.api->config().web_url : app.settings.web_url));
  MenuLoop loop(app, "login");
  const auto draw = [&](gfx::Surface& c, Point m) { screen.draw(c, m); };
  for (;;) {
    auto events = loop.next_events();
    if (!events) return std::nullopt;
    for (const InputEvent& e : *events) {
      const LoginAction a = screen.handle_event(e);
      switch (a.kind) {
        case LoginAction::None:
          break;
        case LoginAction::Quit:
          return std::nullopt;
        case LoginAction::Web:
          if (app.api) app.api->open_web();
          break;
        case LoginAction::Register:
          // Registration runs its own loop; a false result from it ends the login screen as well.
          if (!run_register(app)) return std::nullopt;
          break;
        case LoginAction::Login: {
          // Without an API client a login does nothing and the loop goes on.
          if (!app.api) break;
          ApiClient& api = *app.api;
          // The action is captured by value, so the worker thread has its own copy of the name and
          // password.
          auto out =
              loop.wait_for<ApiOutcome>([&api, a] { return api.login(a.user, a.password); }, draw);
          // No outcome means the window closed or the frame limit was reached during the wait.
          if (!out) return std::nullopt;
          if (out->ok()) return a.user;
          screen.error = out->error;
          break;
        }
      }
    }
    if (!loop.present(draw)) return std::nullopt;
  }
}

}  // namespace tv
