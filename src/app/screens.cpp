/*
 * Chooses how a run proceeds and puts its screens in order. An offline record goes straight to the
 * game; otherwise an API client is built, exposed through app.api while this function runs, and
 * the splash, login and per-account loops follow. run_account repeats character selection,
 * creation or play. After play it sends the final state to the server and merges the played
 * character into the in-memory accounts record, which is then saved to file. A closed window ends
 * the run with status 0.
 */
#include "app/screens.hpp"

#include <iostream>

#include "app/char_create_screen.hpp"
#include "app/char_select_screen.hpp"
#include "app/game_screen.hpp"
#include "app/login_screen.hpp"
#include "app/menu_frame.hpp"
#include "app/settings.hpp"
#include "app/splash_screen.hpp"
#include "common/json_reader.hpp"
#include "engine/accounts.hpp"
#include "engine/api_client.hpp"
#include "engine/save.hpp"
#include "engine/world.hpp"

namespace tv {

namespace {

// The character record of --character FILE; nothing (with one line naming
// the file and the reason) when it cannot be read, is too large or too
// deeply nested, or is not a JSON object.
std::optional<Record> read_character(const std::string& path) {
  std::string err;
  // Nesting is capped at JSON_MAX_DEPTH and the file at 64 MiB.
  auto rec = read_json_file(path, &err, JsonLimits{JSON_MAX_DEPTH, 64u * 1024u * 1024u});
  if (!rec) {
    std::cerr << "tolvane: " << err << "\n";
    return std::nullopt;
  }
  // An array or plain value parses but is refused.
  if (!rec->is_object()) {
    std::cerr << "tolvane: " << path << ": not a JSON object\n";
    return std::nullopt;
  }
  return rec;
}

int play_offline(AppContext& app, Record rec, const Options& opts) {
  // The record returned by the game is discarded; without an account name an empty one is used.
  run_game(app, std::move(rec), opts.account.value_or(""));
  return 0;
}

// The screens between the menu screens: the plain background while the
// shell waits for the server.
void draw_shell(AppContext& app, gfx::Surface& c) {
  draw_title_bg(c, app.fonts.font_title(), app.fonts.font());
}

// The loop of one logged-in account. False when the program must end.
bool run_account(AppContext& app, const std::string& account, Record& accounts,
                 const std::string& accounts_file, std::ostream& out) {
  // app.api must be set; run_screens sets it before any account loop runs.
  ApiClient& api = *app.api;
  MenuLoop loop(app, "waiting");
  const auto shell = [&app](gfx::Surface& c, gfx::Point) { draw_shell(app, c); };
  std::string notice;  // shown on the next selection screen
  for (;;) {
    SelectResult sel = run_char_select(app, account, notice);
    // The notice is cleared once passed, so it shows on one selection screen only.
    notice.clear();
    switch (sel.kind) {
      case SelectResult::Quit:
        return false;
      case SelectResult::Logout:
        return true;
      case SelectResult::Create: {
        CreateResult made = run_char_create(app);
        if (made.kind == CreateResult::Quit) return false;
        // Cancelling creation returns to selection.
        if (made.kind == CreateResult::Cancelled) break;
        const std::string name = made.character.value("name", std::string());
        const int color = record_int(made.character, "color_idx", 0);
        // Name and color are copied into the request; a refusal is printed to out and selection is
        // shown again.
        auto res = loop.wait_for<ApiOutcome>(
            [&api, name, color] { return api.create_character(name, color); }, shell);
        if (!res) return false;
        if (!res->ok()) out << "Error creando personaje: " << res->error << std::endl;
        break;
      }
      case SelectResult::Play: {
        // Only an integer _api_id counts; a character without one is played and merged locally but
        // nothing is sent.
        auto id = sel.character.find("_api_id");
        std::optional<long long> api_id;
        if (id != sel.character.end() && id->is_number_integer()) api_id = id->get<long long>();
        std::optional<Record> played = run_game(app, sel.character, account);
        if (!played) return false;  // window closed: nothing sent, nothing written
        if (api_id) {
          const Json state = record_state_to_api(*played);
          const long long cid = *api_id;
          // The request always yields true, so an empty result only means the window closed while
          // waiting.
          auto sent = loop.wait_for<bool>(
              [&api, cid, state] {
                api.disconnect_character(cid, state);
                return true;
              },
              shell);
          // Auto-sync stops even when the window was closed during the wait.
          api.stop_auto_sync();
          if (!sent) return false;
        }
        // The file is saved only when the merge reports a change; a failed save puts a notice on
        // the next selection screen.
        if (merge_played_character(accounts, account, *played)) {
          std::string why;
          if (!save_accounts(accounts_file, accounts, &why)) {
            std::cerr << "tolvane: cannot save accounts: " << why << "\n";
            notice = "No se pudo guardar el archivo de cuentas; quedó el anterior.";
          }
        }
        break;
      }
    }
  }
}

}  // namespace

int run_screens(AppContext& app, const Options& opts, std::ostream& out) {
  // The world is initialised before any path, offline ones included.
  init_world(app.settings.asset_dir);
  if (opts.character) {
    auto r = read_character(*opts.character);
    // Status 2 follows the error line read_character printed.
    if (!r) return 2;
    return play_offline(app, std::move(*r), opts);
  }
  if (opts.offline) return play_offline(app, new_character("Héroe", "M", 0), opts);

  ApiConfig cfg;
  cfg.api_base = app.settings.api_base;
  cfg.web_url = app.settings.web_url;
  cfg.ca_file = app.settings.ca_file;
  ApiClient api(cfg);
  // A headless run never starts a browser.
  if (app.platform.headless()) api.set_web_opener([](const std::string&) {});
  app.api = &api;
  // Reset clears app.api on every return, since api is a local that ends with this function.
  struct Reset {
    AppContext& a;
    ~Reset() { a.api = nullptr; }
  } reset{app};

  const std::string accounts_file = accounts_path(app.settings.data_dir);
  Record accounts = load_accounts(accounts_file, std::cerr);
  // The administrator entry is ensured only when one is configured.
  if (!app.settings.local_admin_account.empty())
    ensure_admin(accounts, app.settings.local_admin_account, app.settings.local_admin_password,
                 accounts_file, std::cerr);

  if (!run_splash(app)) return 0;
  for (;;) {
    std::optional<std::string> account = run_login(app);
    if (!account) return 0;
    // A logout returns to the login screen; quitting ends with status 0.
    if (!run_account(app, *account, accounts, accounts_file, out)) return 0;
  }
}

}  // namespace tv
