#pragma once
// The server's settings. Sources, each overriding the one before:
//   1. built-in defaults (loopback, port 8000, plain HTTP);
//   2. the file named with --settings (which must then exist); else
//      `tolvane-server.conf` in the working directory; else, when there is
//      none, the installed server's file (system_settings_file());
//   3. the environment variables TOLVANE_SERVER_<KEY>;
//   4. command-line options.
// The file holds one "KEY = value" per line; blank lines and lines starting
// with # are ignored; each key at most once; values are trimmed and lose
// surrounding double quotes. Relative paths in the file are relative to it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::server {

struct ServerSettings {
  std::string address = "127.0.0.1";
  std::uint16_t port = 8000;
  std::string data_dir = "tolvane_server_data";
  std::string tls_cert;  // PEM certificate chain; with tls_key, serve HTTPS and WSS
  std::string tls_key;   // PEM private key
  int threads = 2;       // network threads
  std::int64_t access_token_ttl = 12 * 3600;        // seconds
  std::int64_t refresh_token_ttl = 30 * 24 * 3600;  // seconds

  bool tls() const { return !tls_cert.empty(); }

  // Sets one setting from text; `key` is the upper-case name. Returns an
  // error text or "".
  std::string set(std::string_view key, std::string_view value, const std::string& base_dir = {});
  // One "KEY = value" line per setting.
  std::string describe() const;
};

const std::vector<std::string>& server_setting_keys();
inline constexpr const char* kServerSettingsFile = "tolvane-server.conf";

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

struct CommandLine {
  bool help = false;
  bool print_settings = false;
  std::optional<std::string> settings_file;
  std::vector<std::pair<std::string, std::string>> overrides;  // (KEY, value)
};

// Parses the options; returns an error line or "".
std::string parse_command_line(const std::vector<std::string>& args, CommandLine& out);
std::string server_help_text();

// The settings file of an installed server, e.g. /etc/tolvane-server/server.conf.
std::string system_settings_file();

// Builds the settings from every source; false with a one-line message
// naming the source and key on a problem. `system_file` is read when no file
// is named and the working directory holds none (empty: never).
bool load_server_settings(const CommandLine& cl, const EnvLookup& env, ServerSettings& out,
                          std::string& err,
                          const std::string& system_file = system_settings_file());

}  // namespace tv::server
