// The menu screens' rules, driven with input records: the login and
// registration checks and their order, the card layout, deletion with its
// confirmation, and the creation checks.
#include <gtest/gtest.h>

#include "app/char_create_screen.hpp"
#include "app/char_select_screen.hpp"
#include "app/login_screen.hpp"
#include "app/register_screen.hpp"
#include "app/splash_screen.hpp"
#include "game/assets.hpp"

namespace tv {
namespace {

class MenuScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto files = gfx::find_monospace();
    ASSERT_TRUE(files);
    fonts_ = new gfx::Fonts(*files);
    assets_ = new Assets(load_assets(std::string(TOLVANE_SOURCE_DIR) + "/assets/"));
  }
  static void TearDownTestSuite() {
    delete assets_;
    delete fonts_;
  }
  static InputEvent click(int x, int y) { return InputEvent::mouse_down(kButtonLeft, {x, y}); }
  static InputEvent key(KeyCode k) { return InputEvent::key_down(k); }
  static InputEvent type(const std::string& t) { return InputEvent::key_down(0, t); }
  static std::vector<Record> characters(int n) {
    std::vector<Record> out;
    for (int i = 0; i < n; ++i) out.push_back(new_character("P" + std::to_string(i), "M", i));
    return out;
  }
  static gfx::Fonts* fonts_;
  static Assets* assets_;
};
gfx::Fonts* MenuScreens::fonts_ = nullptr;
Assets* MenuScreens::assets_ = nullptr;

TEST_F(MenuScreens, SplashGoesOnWithReturnOrAClickOnTheButton) {
  SplashScreen s(*fonts_, *assets_);
  EXPECT_TRUE(s.handle_event(key(SDLK_RETURN)));
  EXPECT_TRUE(s.handle_event(click(520, 600)));
  EXPECT_FALSE(s.handle_event(click(100, 100)));
  EXPECT_FALSE(s.handle_event(InputEvent::mouse_up(kButtonLeft, {520, 600})));
  EXPECT_FALSE(s.handle_event(key(SDLK_SPACE)));
}

TEST_F(MenuScreens, LoginChecksTheNameAndSendsItTrimmedInLowerCase) {
  LoginScreen s(*fonts_, "juego.example");
  s.user.text = "   ";
  LoginAction a = s.handle_event(click(520, 395));  // INGRESAR
  EXPECT_EQ(a.kind, LoginAction::None);
  EXPECT_EQ(s.error, "Ingresá un usuario.");

  s.user.text = "  ÁnA ";
  s.password.text = " p w ";
  // Typing leaves the error; Return logs in whatever has the focus.
  s.user.active = s.password.active = false;
  s.handle_event(type("x"));
  EXPECT_EQ(s.error, "Ingresá un usuario.");
  a = s.handle_event(key(SDLK_RETURN));
  EXPECT_EQ(a.kind, LoginAction::Login);
  EXPECT_EQ(a.user, "ána");
  EXPECT_EQ(a.password, " p w ");

  EXPECT_EQ(s.handle_event(click(520, 518)).kind, LoginAction::Quit);
  EXPECT_EQ(s.handle_event(click(520, 480)).kind, LoginAction::Web);
  EXPECT_EQ(s.handle_event(click(520, 443)).kind, LoginAction::Register);
}

TEST_F(MenuScreens, LoginTabSwapsBetweenTheTwoInputs) {
  LoginScreen s(*fonts_, "h");
  s.handle_event(key(SDLK_TAB));
  EXPECT_TRUE(s.user.active);
  s.handle_event(type("ana"));
  s.handle_event(key(SDLK_TAB));
  EXPECT_TRUE(s.password.active);
  EXPECT_FALSE(s.user.active);
  s.handle_event(type("pw"));
  s.handle_event(key(SDLK_TAB));
  EXPECT_TRUE(s.user.active);
  EXPECT_EQ(s.user.text, "ana");
  EXPECT_EQ(s.password.text, "pw");
}

TEST_F(MenuScreens, RegistrationChecksRunInOrder) {
  struct Case {
    std::string email, user, pw, repeat, error;
  };
  const std::vector<Case> cases = {
      {"sin-arroba", "a", "1", "2", "Email inválido."},
      {"  ", "ana", "1234", "1234", "Email inválido."},
      {"a@b", "  ab ", "1", "2", "Usuario: mínimo 3 caracteres."},
      {"a@b", "ñoñ", "123", "123", "Contraseña: mínimo 4 caracteres."},
      {"a@b", "ana", "1234", "1235", "Las contraseñas no coinciden."},
  };
  for (const Case& c : cases) {
    RegisterScreen s(*fonts_);
    s.email.text = c.email;
    s.user.text = c.user;
    s.password.text = c.pw;
    s.repeat.text = c.repeat;
    EXPECT_EQ(s.handle_event(key(SDLK_RETURN)).kind, RegisterAction::None);
    EXPECT_EQ(s.error, c.error);
  }
  RegisterScreen s(*fonts_);
  s.email.text = " a@b.c ";
  s.user.text = " AnA ";
  s.password.text = s.repeat.text = " 1234";
  s.success = "Cuenta creada! Volvé al login para ingresar.";
  const RegisterAction a = s.handle_event(click(520, 480));
  EXPECT_EQ(a.kind, RegisterAction::Register);
  EXPECT_EQ(a.email, "a@b.c");
  EXPECT_EQ(a.user, "ana");
  EXPECT_EQ(a.password, " 1234");
  EXPECT_EQ(s.success, "");  // a new attempt clears both messages
  EXPECT_EQ(s.handle_event(click(520, 562)).kind, RegisterAction::Back);
  EXPECT_EQ(s.handle_event(click(520, 524)).kind, RegisterAction::Web);
}

TEST_F(MenuScreens, RegistrationTabCyclesTheFourInputs) {
  RegisterScreen s(*fonts_);
  std::vector<UIInput*> order{&s.email, &s.user, &s.password, &s.repeat, &s.email};
  for (UIInput* expected : order) {
    s.handle_event(key(SDLK_TAB));
    for (UIInput* in : {&s.email, &s.user, &s.password, &s.repeat})
      EXPECT_EQ(in->active, in == expected);
  }
}

TEST_F(MenuScreens, CardLayoutFollowsTheNumberOfCharacters) {
  struct Case {
    int chars, cards, first_x;
  };
  for (const Case& c : {Case{0, 1, 446}, Case{3, 4, 197}, Case{5, 5, 114}, Case{7, 5, 114}}) {
    CharSelectScreen s(*fonts_, *assets_, "ana", characters(c.chars));
    const auto cards = s.card_rects();
    ASSERT_EQ(static_cast<int>(cards.size()), c.cards) << c.chars;
    EXPECT_EQ(cards[0], (gfx::Rect{c.first_x, 205, 148, 190}));
    EXPECT_EQ(cards.back().x - cards.front().x, 166 * (c.cards - 1));
    EXPECT_EQ(s.character_cards(), std::min(c.chars, 5));
  }
}

TEST_F(MenuScreens, SelectionCardsAndButtons) {
  CharSelectScreen none(*fonts_, *assets_, "ana", {});
  EXPECT_EQ(none.handle_event(click(430, 588)).kind, SelectAction::None);  // JUGAR
  EXPECT_EQ(none.handle_event(click(920, 584)).kind, SelectAction::None);  // Eliminar
  EXPECT_EQ(none.handle_event(click(520, 300)).kind, SelectAction::Create);

  CharSelectScreen s(*fonts_, *assets_, "ana", characters(3));
  const auto cards = s.card_rects();
  s.handle_event(click(cards[2].x + 5, cards[2].y + 5));
  EXPECT_EQ(s.selected, 2);
  const SelectAction play = s.handle_event(click(430, 588));
  EXPECT_EQ(play.kind, SelectAction::Play);
  EXPECT_EQ(play.index, 2);
  // The new-character card creates at once, whatever is selected.
  EXPECT_EQ(s.handle_event(click(cards[3].x + 5, cards[3].y + 5)).kind, SelectAction::Create);
  EXPECT_EQ(s.handle_event(click(600, 588)).kind, SelectAction::Create);
  EXPECT_EQ(s.handle_event(click(70, 584)).kind, SelectAction::Logout);

  // Five characters: no new-character card, yet the button still creates.
  CharSelectScreen full(*fonts_, *assets_, "ana", characters(5));
  const auto fc = full.card_rects();
  EXPECT_EQ(full.handle_event(click(fc[4].x + 5, fc[4].y + 5)).kind, SelectAction::None);
  EXPECT_EQ(full.selected, 4);
  EXPECT_EQ(full.handle_event(click(600, 588)).kind, SelectAction::Create);
}

TEST_F(MenuScreens, DeletionAsksForConfirmationFirst) {
  CharSelectScreen s(*fonts_, *assets_, "ana", characters(4));
  const auto cards = s.card_rects();
  s.handle_event(click(cards[3].x + 5, cards[3].y + 5));
  EXPECT_EQ(s.handle_event(click(920, 584)).kind, SelectAction::None);
  EXPECT_EQ(s.confirm_text(), "¿Eliminar a P3? Presioná Eliminar otra vez para confirmar.");
  // Anything else calls it off.
  s.handle_event(click(10, 10));
  EXPECT_EQ(s.confirm_text(), "");
  EXPECT_EQ(s.handle_event(click(920, 584)).kind, SelectAction::None);
  const SelectAction del = s.handle_event(click(920, 584));
  EXPECT_EQ(del.kind, SelectAction::Delete);
  EXPECT_EQ(del.index, 3);
  s.remove(3);
  EXPECT_EQ(s.chars.size(), 3u);
  EXPECT_EQ(s.selected, 2);
  s.selected = 0;
  s.remove(0);
  EXPECT_EQ(s.selected, 0);
  EXPECT_EQ(s.chars[0]["name"], "P1");
}

TEST_F(MenuScreens, CreationChecksTheName) {
  struct Case {
    std::string typed, error;
  };
  for (const Case& c : {Case{"", "El nombre no puede estar vacío."},
                        Case{"    ", "El nombre no puede estar vacío."},
                        Case{" Ñ ", "El nombre debe tener al menos 2 letras."}}) {
    CharCreateScreen s(*fonts_, *assets_);
    s.handle_event(type(c.typed));
    EXPECT_EQ(s.handle_event(key(SDLK_RETURN)).kind, CreateAction::None) << c.typed;
    EXPECT_EQ(s.error, c.error);
  }
  CharCreateScreen s(*fonts_, *assets_);
  EXPECT_TRUE(s.name.active);
  s.handle_event(type(std::string(25, 'k')));
  EXPECT_EQ(s.name.text, std::string(20, 'k'));
  s.handle_event(click(600, 337));               // Femenino
  s.handle_event(click(399 + 42 * 5 + 3, 390));  // the sixth swatch, under the preview
  EXPECT_EQ(s.female_btn.color, C_YELLOW);
  EXPECT_EQ(s.male_btn.color, C_BORDER);
  const CreateAction a = s.handle_event(key(SDLK_RETURN));  // the input has the focus
  ASSERT_EQ(a.kind, CreateAction::Create);
  EXPECT_EQ(a.character, new_character(std::string(20, 'k'), "F", 5));
  EXPECT_EQ(s.handle_event(click(520, 552)).kind, CreateAction::Cancel);
}

}  // namespace
}  // namespace tv
