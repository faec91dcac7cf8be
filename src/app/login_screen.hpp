#pragma once
// The login screen: signs the player in on the game server and yields the
// account name. The registration screen opens on top of it.

#include <optional>
#include <string>

#include "app/app.hpp"
#include "engine/events.hpp"
#include "gfx/text.hpp"
#include "ui/widgets.hpp"

namespace tv {

// What an event asks of the login loop.
struct LoginAction {
  enum Kind { None, Quit, Web, Register, Login } kind = None;
  std::string user;      // Login: trimmed, lower case
  std::string password;  // Login: as typed
  LoginAction(Kind k = None, std::string u = {}, std::string p = {})
      : kind(k), user(std::move(u)), password(std::move(p)) {}
};

class LoginScreen {
 public:
  // `server_host`: the web site's host name, shown under the panel.
  LoginScreen(gfx::Fonts& fonts, std::string server_host);
  LoginAction handle_event(const InputEvent& e);
  void draw(gfx::Surface& dst, gfx::Point mouse) const;

  UIInput user, password;
  UIButton login_btn, register_btn, web_btn, quit_btn;
  std::string error;  // stays until the next attempt replaces it

 private:
  gfx::Fonts& fonts_;
  std::string server_host_;
};

// Runs the login screen; the account name after a successful server login,
// nothing when the player quits or closes the window.
std::optional<std::string> run_login(AppContext& app);

}  // namespace tv
