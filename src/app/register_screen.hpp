#pragma once
// The registration screen, opened from the login screen: creates an account
// on the game server.

#include <string>

#include "app/app.hpp"
#include "engine/events.hpp"
#include "gfx/text.hpp"
#include "ui/widgets.hpp"

namespace tv {

struct RegisterAction {
  enum Kind { None, Back, Web, Register } kind = None;
  std::string email, user, password;  // Register: checked, trimmed, user lower case
  RegisterAction(Kind k = None, std::string m = {}, std::string u = {}, std::string p = {})
      : kind(k), email(std::move(m)), user(std::move(u)), password(std::move(p)) {}
};

class RegisterScreen {
 public:
  explicit RegisterScreen(gfx::Fonts& fonts);
  RegisterAction handle_event(const InputEvent& e);
  void draw(gfx::Surface& dst, gfx::Point mouse) const;

  UIInput email, user, password, repeat;
  UIButton register_btn, web_btn, back_btn;
  std::string error, success;

 private:
  gfx::Fonts& fonts_;
};

// Runs the registration screen until the player goes back (true) or closes
// the window (false: the program ends).
bool run_register(AppContext& app);

}  // namespace tv
