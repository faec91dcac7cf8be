/*
 * Shows the title screen until the player goes on. run_splash pairs a SplashScreen with a
 * MenuLoop, passes each batch of events to handle_event, then redraws through present. The button
 * picture is scaled once in the constructor. When the button or background picture is missing, the
 * screen draws plain shapes and text in its place.
 */
#include "app/splash_screen.hpp"

#include "app/menu_frame.hpp"
#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "game/assets.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"
#include "ui/widgets.hpp"

namespace tv {

using gfx::Color;
using gfx::Point;

SplashScreen::SplashScreen(gfx::Fonts& fonts, const Assets& assets)
    : fonts_(fonts), assets_(assets) {
  // Scaled once, so draw only blits. Without the picture, button_img_ stays empty and draw paints
  // its own button.
  if (assets.btn_jugar_img) button_img_ = gfx::scale(*assets.btn_jugar_img, BUTTON.w, BUTTON.h);
}

bool SplashScreen::handle_event(const InputEvent& e) const {
  // Only a left press inside BUTTON counts; releases and other buttons are ignored. Return and
  // keypad Enter also go on.
  if (e.type == EventType::MouseDown && e.button == kButtonLeft && BUTTON.contains(e.pos))
    return true;
  return e.type == EventType::KeyDown && (e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER);
}

void SplashScreen::draw(gfx::Surface& dst, Point mouse) {
  if (assets_.splash_bg) {
    gfx::blit(dst, *assets_.splash_bg, Point{0, 0});
  } else {
    dst.fill(C_MENU_BG);
    draw_text_centered(dst, fonts_.get(28, true), "TOLVANE: La Llama Errante", C_YELLOW,
                       LOGICAL_W / 2, 260);
  }
  const bool hover = BUTTON.contains(mouse);
  if (button_img_) {
    gfx::blit(dst, *button_img_, Point{BUTTON.x, BUTTON.y});
    // On hover, a translucent blended fill lightens the picture and a yellow outline frames it.
    if (hover) {
      gfx::draw_rect(dst, Color(255, 255, 200, 45), BUTTON, 0, 0, gfx::Paint::Blend);
      gfx::draw_rect(dst, C_YELLOW, BUTTON, 2, 6);
    }
  } else {
    gfx::draw_rect(dst, Color(20, 15, 30), BUTTON, 0, 8);
    const Color c = hover ? C_YELLOW : C_WHITE;
    gfx::draw_rect(dst, c, BUTTON, 2, 8);
    gfx::Font& f = fonts_.get(20, true);
    const Point sz = f.size("JUGAR AHORA");
    const Point mid = BUTTON.center();
    // floordiv halves the text size to centre it on the button; a text 151 pixels wide starts 75
    // pixels left of the middle.
    gfx::draw_text(dst, f, "JUGAR AHORA", c,
                   Point{mid.x - floordiv(sz.x, 2), mid.y - floordiv(sz.y, 2)});
  }
  // Below the button there is no room left on the canvas: the hint sits
  // 10 pixels above it instead.
  gfx::Font& small = fonts_.get(11);
  // The hint's top lies 10 pixels plus one line height above the button's top at y 556.
  draw_text_centered(dst, small, "Clic en el botón o presioná Enter", Color(90, 80, 110),
                     LOGICAL_W / 2, BUTTON.y - 10 - small.height());
}

bool run_splash(AppContext& app) {
  SplashScreen screen(app.fonts, app.assets);
  MenuLoop loop(app, "splash");
  for (;;) {
    auto events = loop.next_events();
    // No event batch means the window was closed.
    if (!events) return false;
    for (const InputEvent& e : *events)
      if (screen.handle_event(e)) return true;
    if (!loop.present([&](gfx::Surface& c, Point m) { screen.draw(c, m); })) return false;
  }
}

}  // namespace tv
