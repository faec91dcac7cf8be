#pragma once
// Deployment settings: the server addresses, the local administrator entry,
// the game-master eligibility and the two directories the program reads.
//
// Sources, each overriding the one before:
//   1. built-in defaults (a reference server on this machine, no secrets);
//   2. the settings file `tolvane.conf` beside the executable (or the file
//      named with --settings);
//   3. the environment variables TOLVANE_<KEY>;
//   4. command-line options.
//
// Settings file format, one setting per line:
//   KEY = value
// Blank lines and lines whose first non-blank character is `#` are ignored.
// Keys are the upper-case setting names below; each key at most once. Values
// are trimmed; a value wrapped in double quotes loses them (to keep spaces at
// its ends). ADMIN_ACCOUNTS is a comma-separated list. A relative DATA_DIR or
// ASSET_DIR or CA_FILE in the file is taken relative to the file's directory.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text_util.hpp"

namespace tv {

struct Settings {
  std::string api_base;  // REST API base, ".../api/v1", no trailing slash
  std::string web_url;   // the game's web site, no trailing slash
  std::string ws_url;    // WebSocket game channel, ".../ws/game"
  std::string local_admin_account;
  std::string local_admin_password;         // secret: never printed
  std::vector<std::string> admin_accounts;  // lower case
  std::string gm_char_name;                 // lower case
  std::string data_dir;                     // holds accounts.json
  std::string asset_dir;                    // image base path, ends with '/'
  std::string ca_file;  // PEM file of trusted authorities for https/wss; empty: the system's
  // How the window is drawn: "auto" (a real GPU's renderer, SDL's software
  // one when the only OpenGL is a software rasteriser), "software" or
  // "accelerated".
  std::string renderer = "auto";

  // Built-in defaults for an executable living in `exe_dir`, its data and
  // pictures beside it (load_settings then picks the directories it really
  // uses, see InstallLayout).
  static Settings defaults(const std::string& exe_dir);

  // Sets one setting from its text form; `key` is the upper-case name
  // (API_BASE, ..., DATA_DIR, ASSET_DIR). Relative directories are resolved
  // against `base_dir` when it is not empty. Returns an error text (naming
  // neither source nor secret value) or an empty string.
  std::string set(std::string_view key, std::string_view value, const std::string& base_dir = {});

  // One "KEY = value" line per setting, the password shown only as
  // "(set)" or "(empty)".
  std::string describe() const;
};

// The upper-case names of every setting, in the order `describe` lists them.
const std::vector<std::string>& setting_keys();
// "TOLVANE_" + key.
std::string setting_env_name(std::string_view key);

inline constexpr const char* kSettingsFileName = "tolvane.conf";

// Looks up an environment variable; nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::string> process_env(const std::string& name);

// The directory of the running executable, with a trailing '/': from
// /proc/self/exe, else SDL's base path, else the directory of `argv0`, else
// the current directory.
std::string executable_dir(const char* argv0);

// Where an installed copy of the program lives. A program run from its
// build tree (or any copy that can write beside itself) keeps its data and
// pictures beside the executable; an installed one keeps the pictures in
// `asset_dir` and the data in the user's data directory.
struct InstallLayout {
  std::string bin_dir;    // directory of the installed executable; empty: none
  std::string asset_dir;  // installed pictures, ending with '/'; empty: none
};
// The layout this program was built for (from the build's install prefix).
InstallLayout built_install_layout();

// The default data directory: `tolvane_data` beside the executable when the
// executable is not the installed one and that directory exists and is
// writable or can be created; else $XDG_DATA_HOME/tolvane (when that variable
// holds an absolute path), else $HOME/.local/share/tolvane; and beside the
// executable again when neither variable helps. Nothing is created.
std::string default_data_dir(const std::string& exe_dir, const EnvLookup& env,
                             const InstallLayout& install);

// Where the settings come from besides the defaults.
struct SettingsSources {
  std::string exe_dir;                       // with or without trailing '/'
  EnvLookup env;                             // empty: no environment
  InstallLayout install;                     // empty: only the directories beside the executable
  std::optional<std::string> settings_file;  // explicit file: must exist
  std::vector<std::pair<std::string, std::string>> overrides;  // (KEY, value), in order
};

// Builds the settings from every source. On a problem returns false and a
// one-line message in `err` naming where it comes from (file and line,
// environment variable or option) and the key.
bool load_settings(const SettingsSources& src, Settings& out, std::string& err);

// Applies one settings file's text; `name` is used in messages. A settings
// file holding a malformed line, an unknown key or a key twice is refused.
bool apply_settings_text(std::string_view text, const std::string& name,
                         const std::string& base_dir, Settings& s, std::string& err);

// Reads a whole file of at most `limit` bytes. Returns false with a message
// (naming the path) when it cannot be opened or is larger.
bool read_file_limited(const std::string& path, std::size_t limit, std::string& out,
                       std::string& err);

// The settings in force for this run: built-in defaults until the start-up
// installs the loaded ones. Install them before any other thread starts: the
// returned reference stays valid only until the next install.
const Settings& current_settings();
void install_settings(Settings s);

}  // namespace tv
