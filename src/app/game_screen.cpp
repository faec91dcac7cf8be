/*
 * Runs one game session on the platform's frame loop. It builds the game-channel client and the
 * resources the game borrows, then passes each frame's input to the game and presents its canvas.
 * This goes on until the game asks to leave or quit, or until end_frame refuses.
 */
#include "app/game_screen.hpp"

#include "engine/api_client.hpp"
#include "engine/multiplayer.hpp"
#include "game/game.hpp"

namespace tv {

std::optional<Record> run_game(AppContext& app, Record char_data, const std::string& account_name,
                               const std::string& access_token) {
  // The game channel; the game connects it for a server character. Leaving
  // this function (window closed included) disconnects it.
  MultiplayerOptions mo;
  mo.url = app.settings.ws_url;
  mo.ca_file = app.settings.ca_file;
  MultiplayerClient mp(mo);
  std::string token = access_token;
  // An empty token falls back to the REST session's token, or stays empty when there is no
  // session.
  if (token.empty() && app.api) token = app.api->access_token().value_or("");
  GameResources res{
      app.fonts, app.assets, app.settings.admin_accounts, app.settings.gm_char_name, &mp,
      token,     app.api};
  Game game(res, std::move(char_data), account_name);
  // The dump lambda holds game by reference, so the dump source must be cleared after the loop,
  // before game is destroyed.
  app.platform.set_dump_source([&game] { return game.dump().dump(2) + "\n"; });
  std::optional<Record> result;
  for (;;) {
    const FrameInput& in = app.platform.begin_frame();
    const FrameOutcome out = game.frame(in);
    if (out == FrameOutcome::Leave) {
      result = game.save_and_exit();
      break;
    }
    if (out == FrameOutcome::Quit) break;
    if (!app.platform.end_frame(game.canvas(), &game.canvas_change())) break;
  }
  app.platform.set_dump_source({});
  return result;
}

}  // namespace tv
