/*
 * Builds the server's settings from one table of options and several text sources. kOptions is the
 * single list of flags, keys and help lines: server_setting_keys, server_help_text and
 * parse_command_line all walk it, so a new setting needs a row there and a branch in
 * ServerSettings::set. parse_command_line only turns arguments into (KEY, value) pairs.
 * load_server_settings then feeds the file lines, the TOLVANE_SERVER_ variables and those pairs,
 * in that order, through set on one local ServerSettings, so a later source overwrites an earlier
 * one and every value meets the same checks whatever its source.
 */
#include "server/config.hpp"

#include <charconv>
#include <filesystem>
#include <map>

#include "common/json_reader.hpp"

namespace tv::server {

namespace fs = std::filesystem;

namespace {

// Strips only ASCII space, tab, CR and LF, so a CRLF file reads like an LF one.
std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The whole text must be the number: from_chars stops at the first non-digit and fails on an empty
// string, a leading '+' or a leading blank, so "8000x", "" and " 80" are all rejected, as is
// anything outside [lo, hi].
bool parse_int(std::string_view v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  std::int64_t n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || p != v.data() + v.size() || n < lo || n > hi) return false;
  out = n;
  return true;
}

// Relative paths are joined to base_dir only when both are non-empty, e.g. "certs/a.pem" with base
// "/etc/tv" gives "/etc/tv/certs/a.pem"; an empty value stays empty, and callers that pass no
// base_dir (environment, options) keep paths relative to the working directory.
std::string resolve(std::string_view v, const std::string& base_dir) {
  fs::path p{std::string(v)};
  if (p.is_relative() && !base_dir.empty() && !v.empty()) p = fs::path(base_dir) / p;
  return p.string();
}

struct Option {
  const char* flag;
  const char* key;
  const char* what;
};

// Order here is the order of the help text and of the key list.
const Option kOptions[] = {
    {"--address", "ADDRESS",
     "address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)"},
    {"--port", "PORT", "TCP port for HTTP(S) and the WebSocket channel (default 8000)"},
    {"--data-dir", "DATA_DIR", "directory of the database file (default tolvane_server_data)"},
    {"--tls-cert", "TLS_CERT", "PEM certificate chain: serve HTTPS and WSS (needs --tls-key)"},
    {"--tls-key", "TLS_KEY", "PEM private key of the certificate"},
    {"--threads", "THREADS", "network threads (default 2)"},
    {"--access-token-ttl", "ACCESS_TOKEN_TTL", "seconds an access token lives (default 43200)"},
    {"--refresh-token-ttl", "REFRESH_TOKEN_TTL", "seconds a refresh token lives (default 2592000)"},
};

}  // namespace

const std::vector<std::string>& server_setting_keys() {
  // Built once on first call, in kOptions order; the static initialisation is thread-safe.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const Option& o : kOptions) k.emplace_back(o.key);
    return k;
  }();
  return keys;
}

// On an error the field is left as it was and the error text is returned; "" means the value was
// taken. Keys compare case-sensitively, so "port" is an unknown setting.
std::string ServerSettings::set(std::string_view key, std::string_view value,
                                const std::string& base_dir) {
  std::int64_t n = 0;
  if (key == "ADDRESS") {
    if (value.empty()) return "ADDRESS is empty";
    address = std::string(value);
  } else if (key == "PORT") {
    // Port 0 is accepted.
    if (!parse_int(value, 0, 65535, n)) return "PORT must be a whole number from 0 to 65535";
    port = static_cast<std::uint16_t>(n);
  } else if (key == "DATA_DIR") {
    if (value.empty()) return "DATA_DIR is empty";
    data_dir = resolve(value, base_dir);
  } else if (key == "TLS_CERT") {
    // TLS_CERT and TLS_KEY may be set empty, which switches TLS off; whether both go together is
    // checked only after every source in load_server_settings.
    tls_cert = resolve(value, base_dir);
  } else if (key == "TLS_KEY") {
    tls_key = resolve(value, base_dir);
  } else if (key == "THREADS") {
    if (!parse_int(value, 1, 64, n)) return "THREADS must be a whole number from 1 to 64";
    threads = static_cast<int>(n);
  } else if (key == "ACCESS_TOKEN_TTL") {
    // The upper bound is 365 * 24 * 3600 = 31536000 seconds, one year.
    if (!parse_int(value, 1, 365LL * 24 * 3600, n))
      return "ACCESS_TOKEN_TTL must be a whole number of seconds from 1 to 31536000";
    access_token_ttl = n;
  } else if (key == "REFRESH_TOKEN_TTL") {
    if (!parse_int(value, 1, 365LL * 24 * 3600, n))
      return "REFRESH_TOKEN_TTL must be a whole number of seconds from 1 to 31536000";
    refresh_token_ttl = n;
  } else {
    return "unknown setting " + std::string(key);
  }
  return "";
}

// Paths appear as resolved, so a relative file value shows joined to the settings file's
// directory.
std::string ServerSettings::describe() const {
  std::string s;
  s += "ADDRESS = " + address + "\n";
  s += "PORT = " + std::to_string(port) + "\n";
  s += "DATA_DIR = " + data_dir + "\n";
  s += "TLS_CERT = " + tls_cert + "\n";
  s += "TLS_KEY = " + tls_key + "\n";
  s += "THREADS = " + std::to_string(threads) + "\n";
  s += "ACCESS_TOKEN_TTL = " + std::to_string(access_token_ttl) + "\n";
  s += "REFRESH_TOKEN_TTL = " + std::to_string(refresh_token_ttl) + "\n";
  return s;
}

std::string server_help_text() {
  std::string s =
      "Usage: tolvane-server [options]\n"
      "The Tolvane game server: the REST API under /api/v1, the game channel at /ws/game\n"
      "and the web pages / and /register, all on one port.\n\n"
      "Options:\n"
      "  --help                    print this text and exit\n"
      "  --settings FILE           read the settings from FILE instead of ./tolvane-server.conf\n"
      "                            (or, without that file, " +
      (system_settings_file().empty() ? std::string("none") : system_settings_file()) +
      ")\n"
      "  --print-settings          print the settings in force and exit\n";
  for (const Option& o : kOptions) {
    std::string flag = std::string(o.flag) + " VALUE";
    // Pads the flag to a 26-character column but always leaves at least one space: "--port VALUE"
    // (12 characters) becomes 26, and "--refresh-token-ttl VALUE" (25) becomes 26.
    flag.resize(std::max<std::size_t>(flag.size() + 1, 26), ' ');
    s += "  " + flag + o.what + "\n";
  }
  s += "\nEach setting may also come from the settings file (KEY = value, one a line) or\n"
       "from the environment variable TOLVANE_SERVER_<KEY>; options win over the\n"
       "environment, which wins over the file. Keys: ";
  for (std::size_t i = 0; i < std::size(kOptions); ++i)
    s += (i ? ", " : "") + std::string(kOptions[i].key);
  s += ".\n";
  return s;
}

// Values are not checked here, only later by ServerSettings::set; parsing stops at the first
// error.
std::string parse_command_line(const std::vector<std::string>& args, CommandLine& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
      continue;
    }
    if (a == "--print-settings") {
      out.print_settings = true;
      continue;
    }
    std::string flag = a, value;
    bool has_value = false;
    // Only "--flag=value" arguments are split at the first '='; otherwise take_value consumes the
    // next argument whatever it is, so "--port --help" gives PORT the value "--help".
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      flag = a.substr(0, eq);
      value = a.substr(eq + 1);
      has_value = true;
    }
    auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (flag == "--settings") {
      if (!take_value()) return "option --settings needs a value";
      // A repeated --settings keeps the last one.
      out.settings_file = value;
      continue;
    }
    bool known = false;
    for (const Option& o : kOptions) {
      if (flag == o.flag) {
        if (!take_value()) return "option " + flag + " needs a value";
        // Repeated options append several pairs; they are applied in order, so the last wins.
        out.overrides.emplace_back(o.key, value);
        known = true;
        break;
      }
    }
    // An argument such as "--help=x" lands here, since only exact "--help" is recognised.
    if (!known) return "unknown option '" + a + "' (see --help)";
  }
  return "";
}

std::string system_settings_file() {
#ifdef TOLVANE_SERVER_SYSTEM_SETTINGS
  // Fixed at build time; without the macro there is no system file.
  return TOLVANE_SERVER_SYSTEM_SETTINGS;
#else
  return {};
#endif
}

bool load_server_settings(const CommandLine& cl, const EnvLookup& env, ServerSettings& out,
                          std::string& err, const std::string& system_file) {
  ServerSettings s;
  // fs::exists with an error code treats any failure to look as "does not exist".
  std::string path = cl.settings_file.value_or(kServerSettingsFile);
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  // The system file is a fallback only when no file was named and the local one is missing.
  if (!cl.settings_file && !exists && !system_file.empty()) {
    path = system_file;
    exists = fs::exists(path, ec);
  }
  if (cl.settings_file && !exists) {
    err = "settings file " + path + " does not exist";
    return false;
  }
  if (exists) {
    std::string text, why;
    // Files over 1 MiB (1 << 20 bytes) are refused.
    if (!read_file_bounded(path, 1 << 20, text, why)) {
      err = why;
      return false;
    }
    // Relative paths inside the file resolve against the file's own directory.
    std::string base = fs::absolute(fs::path(path), ec).parent_path().string();
    std::map<std::string, int> seen;
    int line_no = 0;
    std::size_t pos = 0;
    // Using <= lets a last line without a newline be read; after the last newline pos becomes size
    // + 1, which ends the loop, and a trailing newline yields one empty line that is skipped.
    while (pos <= text.size()) {
      std::size_t nl = text.find('\n', pos);
      std::string_view line = std::string_view(text).substr(
          pos, nl == std::string::npos ? std::string::npos : nl - pos);
      pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
      ++line_no;
      std::string_view t = trim(line);
      if (t.empty() || t.front() == '#') continue;
      std::string where = path + ":" + std::to_string(line_no);
      auto eq = t.find('=');
      if (eq == std::string_view::npos) {
        err = where + ": expected KEY = value";
        return false;
      }
      std::string key(trim(t.substr(0, eq)));
      std::string_view value = trim(t.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      // Checked before set, so a key given twice is reported as a duplicate even when its first
      // value was valid.
      if (seen.count(key)) {
        err = where;
        err.append(": ").append(key).append(" given twice");
        return false;
      }
      seen[key] = line_no;
      if (std::string e = s.set(key, value, base); !e.empty()) {
        err = where;
        err.append(": ").append(e);
        return false;
      }
    }
  }
  // Environment values carry no base directory, and an error names the variable, e.g. "environment
  // TOLVANE_SERVER_PORT: ...".
  if (env) {
    for (const std::string& key : server_setting_keys()) {
      std::string name = "TOLVANE_SERVER_" + key;
      if (auto v = env(name)) {
        if (std::string e = s.set(key, *v); !e.empty()) {
          err = "environment " + name;
          err.append(": ").append(e);
          return false;
        }
      }
    }
  }
  for (const auto& [key, value] : cl.overrides) {
    if (std::string e = s.set(key, value); !e.empty()) {
      err = "option: " + e;
      return false;
    }
  }
  // Checked after every source, so a certificate from the file and a key from the environment are
  // valid together.
  if (s.tls_cert.empty() != s.tls_key.empty()) {
    err = "TLS_CERT and TLS_KEY go together: give both or neither";
    return false;
  }
  // out is written only on full success, so a failed load leaves the caller's settings untouched.
  out = std::move(s);
  return true;
}

}  // namespace tv::server
