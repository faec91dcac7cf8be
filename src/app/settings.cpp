/*
 * Builds the settings for a run by layering sources. First come Settings::defaults and the
 * directory choices of default_data_dir and the installed assets. Then a settings file, read by
 * read_file_limited and parsed by apply_settings_text. Then the TOLVANE_<KEY> environment
 * variables, and last the command-line overrides. Every value goes through Settings::set, which
 * checks and normalises it. The first error stops loading, and the caller's Settings is left
 * unchanged, because the result is built in a local copy and moved out only at the end. The chosen
 * settings live in a mutex-guarded global: current_settings fills it with defaults on first use,
 * and install_settings replaces it.
 */
#include "app/settings.hpp"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/accounts.hpp"

namespace tv {

namespace fs = std::filesystem;

namespace {

// A settings file is a handful of lines; anything much larger is a mistake.
constexpr std::size_t kMaxSettingsFile = 1 << 20;

std::string_view trim(std::string_view s) {
  // Only space, tab, CR and LF count as blank, so CRLF line endings parse. Other whitespace, such
  // as a vertical tab, stays in the text.
  auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string with_trailing_slash(std::string dir) {
  // An empty directory becomes "./", so a file name appended to it still names a file in the
  // working directory. For example "/opt/tv" becomes "/opt/tv/".
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool has_control_chars(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 text is accepted. Only C0 controls and DEL are caught.
    return u < 0x20 || u == 0x7F;
  });
}

// A URL with one of the given schemes and something after "scheme://".
// Returns an error text or "".
std::string check_url(std::string_view key, std::string_view value,
                      std::initializer_list<std::string_view> schemes) {
  std::string names;
  for (std::string_view scheme : schemes) {
    if (!names.empty()) names += " or ";
    names += std::string(scheme) + "://";
    std::string prefix = std::string(scheme) + "://";
    if (starts_with_ci(value, prefix)) {
      std::string_view rest = value.substr(prefix.size());
      if (rest.empty() || rest.front() == '/')
        return std::string(key) + " has no host: '" + std::string(value) + "'";
      if (has_control_chars(value) || value.find(' ') != std::string_view::npos)
        return std::string(key) + " holds spaces or control characters";
      return "";
    }
  }
  // The value is echoed only when it holds no control characters, so the message stays one
  // printable line.
  if (has_control_chars(value)) return std::string(key) + " must start with " + names;
  return std::string(key) + " must start with " + names + ": '" + std::string(value) + "'";
}

std::string strip_trailing_slashes(std::string_view v) {
  std::string s(v);
  // Keep "scheme://host" intact: only slashes after the host go.
  std::size_t host = s.find("://");
  std::size_t min_len = host == std::string::npos ? 0 : host + 4;
  while (s.size() > min_len && s.back() == '/') s.pop_back();
  return s;
}

std::string resolve_dir(std::string_view value, const std::string& base_dir) {
  fs::path p{std::string(value)};
  // Absolute paths pass through. A relative path stays relative to the working directory when
  // base_dir is empty, as it is for environment and option values.
  if (p.is_relative() && !base_dir.empty()) p = fs::path(base_dir) / p;
  return p.string();
}

std::vector<std::string> split_names(std::string_view list) {
  std::vector<std::string> out;
  while (true) {
    std::size_t comma = list.find(',');
    // Each name is trimmed and lower-cased. Empty names and repeats are dropped and first-seen
    // order is kept, so "Alpha, beta,,ALPHA" gives ["alpha", "beta"].
    std::string name = lower_text(trim(list.substr(0, comma)));
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end())
      out.push_back(std::move(name));
    // Without a comma, substr(0, npos) takes the rest of the list and the loop ends after that
    // last name. An empty list therefore yields an empty vector.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

// How a key is shown in a message: printable and short, whatever the file holds.
std::string shown(std::string_view s) {
  std::string out;
  // Keeps at most 40 bytes, replaces control bytes with '?' and marks a cut with "...".
  for (char c : s.substr(0, 40)) {
    auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7F ? '?' : c);
  }
  if (s.size() > 40) out += "...";
  return out;
}

std::string option_name(std::string_view key) {
  std::string out = "--";
  // Maps a key to its option spelling, for example "ASSET_DIR" to "--asset-dir".
  for (char c : key) out.push_back(c == '_' ? '-' : static_cast<char>(std::tolower(c)));
  return out;
}

std::string join(const std::vector<std::string>& v, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += sep;
    out += v[i];
  }
  return out;
}

}  // namespace

const std::vector<std::string>& setting_keys() {
  // Built once, on the first call. Adding a setting needs an entry here, a branch in Settings::set
  // and a line in describe. This order is also the order in which load_settings reads environment
  // variables.
  static const std::vector<std::string> keys = {
      "API_BASE",       "WEB_URL",      "WS_URL",   "LOCAL_ADMIN_ACCOUNT", "LOCAL_ADMIN_PASSWORD",
      "ADMIN_ACCOUNTS", "GM_CHAR_NAME", "DATA_DIR", "ASSET_DIR",           "CA_FILE",
      "RENDERER"};
  return keys;
}

// For example "WS_URL" becomes "TOLVANE_WS_URL".
std::string setting_env_name(std::string_view key) { return "TOLVANE_" + std::string(key); }

Settings Settings::defaults(const std::string& exe_dir) {
  Settings s;
  s.api_base = "http://127.0.0.1:8000/api/v1";
  s.web_url = "http://127.0.0.1:8000";
  s.ws_url = "ws://127.0.0.1:8000/ws/game";
  // With an empty exe_dir, both paths stay relative to the working directory ("tolvane_data" and
  // "assets/").
  const std::string dir = exe_dir.empty() ? std::string() : with_trailing_slash(exe_dir);
  s.data_dir = dir + "tolvane_data";
  s.asset_dir = dir + "assets/";
  return s;
}

std::string Settings::set(std::string_view key, std::string_view value,
                          const std::string& base_dir) {
  // Every branch checks its value before assigning it, so a refused value leaves the field as it
  // was.
  if (key == "API_BASE" || key == "WEB_URL") {
    std::string e = check_url(key, value, {"http", "https"});
    if (!e.empty()) return e;
    (key == "API_BASE" ? api_base : web_url) = strip_trailing_slashes(value);
  } else if (key == "WS_URL") {
    std::string e = check_url(key, value, {"ws", "wss"});
    if (!e.empty()) return e;
    ws_url = std::string(value);
  } else if (key == "LOCAL_ADMIN_ACCOUNT") {
    // The account name is trimmed but keeps its case. The password below is kept byte for byte,
    // spaces at its ends included.
    local_admin_account = std::string(trim(value));
  } else if (key == "LOCAL_ADMIN_PASSWORD") {
    local_admin_password = std::string(value);
  } else if (key == "ADMIN_ACCOUNTS") {
    admin_accounts = split_names(value);
  } else if (key == "GM_CHAR_NAME") {
    gm_char_name = lower_text(trim(value));
  } else if (key == "DATA_DIR" || key == "ASSET_DIR") {
    // A blank directory is refused before resolution, so it never falls back to base_dir itself.
    if (trim(value).empty()) return std::string(key) + " must not be empty";
    std::string dir = resolve_dir(trim(value), base_dir);
    if (key == "DATA_DIR") {
      data_dir = std::move(dir);
    } else {
      // The ASSET_DIR value always gains a trailing '/', because it is used as a prefix for image
      // paths.
      asset_dir = with_trailing_slash(std::move(dir));
    }
  } else if (key == "CA_FILE") {
    // Empty: the system's authorities only. Verification itself cannot be
    // switched off.
    const std::string_view v = trim(value);
    // A blank value clears any CA file set by an earlier source.
    ca_file = v.empty() ? std::string() : resolve_dir(v, base_dir);
  } else if (key == "RENDERER") {
    // The value is compared and stored in lower case, so "Software" is accepted and stored as
    // "software".
    const std::string v = lower_text(trim(value));
    if (v != "auto" && v != "software" && v != "accelerated")
      return "RENDERER must be auto, software or accelerated";
    renderer = v;
  } else {
    // Keys reach this branch mainly from command-line overrides, because apply_settings_text
    // checks keys first. shown() keeps the message short and printable.
    return "unknown setting '" + shown(key) + "'";
  }
  return "";
}

std::string Settings::describe() const {
  std::string out;
  auto line = [&out](std::string_view key, std::string_view value) {
    out += std::string(key) + " = " + std::string(value) + "\n";
  };
  line("API_BASE", api_base);
  line("WEB_URL", web_url);
  line("WS_URL", ws_url);
  line("LOCAL_ADMIN_ACCOUNT", local_admin_account);
  // The password's value never appears in the listing; only whether it is empty.
  line("LOCAL_ADMIN_PASSWORD", local_admin_password.empty() ? "(empty)" : "(set)");
  line("ADMIN_ACCOUNTS", join(admin_accounts, ","));
  line("GM_CHAR_NAME", gm_char_name);
  line("DATA_DIR", data_dir);
  line("ASSET_DIR", asset_dir);
  line("CA_FILE", ca_file);
  line("RENDERER", renderer);
  return out;
}

std::optional<std::string> process_env(const std::string& name) {
  // The result has the EnvLookup signature, so it can serve as SettingsSources::env, while tests
  // pass their own lookup.
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string executable_dir(const char* argv0) {
  std::error_code ec;
  // On Linux this link names the running binary. Where it is missing, the error code is set and
  // the next source is tried.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.is_absolute() && exe.has_parent_path())
    return with_trailing_slash(exe.parent_path().string());
  // SDL_GetBasePath returns memory owned by the caller, so it is copied and then released with
  // SDL_free.
  if (char* base = SDL_GetBasePath()) {
    std::string dir(base);
    SDL_free(base);
    if (!dir.empty()) return with_trailing_slash(dir);
  }
  // A bare name without '/' was found through PATH and says nothing about where the binary is, so
  // it is skipped.
  if (argv0 && std::string_view(argv0).find('/') != std::string_view::npos) {
    fs::path p = fs::absolute(fs::path(argv0), ec);
    if (!ec && p.has_parent_path()) return with_trailing_slash(p.parent_path().string());
  }
  fs::path cwd = fs::current_path(ec);
  return ec ? std::string("./") : with_trailing_slash(cwd.string());
}

InstallLayout built_install_layout() {
  InstallLayout l;
#ifdef TOLVANE_INSTALL_BIN_DIR
  // Without these build macros the fields stay empty, meaning no installed copy.
  l.bin_dir = TOLVANE_INSTALL_BIN_DIR;
#endif
#ifdef TOLVANE_INSTALL_ASSET_DIR
  l.asset_dir = with_trailing_slash(TOLVANE_INSTALL_ASSET_DIR);
#endif
  return l;
}

namespace {

bool same_dir(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec1, ec2;
  // weakly_canonical resolves symlinks and "." and "..", so "/usr/bin" and "/usr/bin/" compare
  // equal. An empty path or a lookup error counts as different.
  const fs::path pa = fs::weakly_canonical(fs::path(a), ec1);
  const fs::path pb = fs::weakly_canonical(fs::path(b), ec2);
  if (ec1 || ec2) return false;
  return fs::path(with_trailing_slash(pa.string())) == fs::path(with_trailing_slash(pb.string()));
}

// `dir` exists and this process may create files in it; or it does not
// exist and may be created in its parent.
bool can_write_or_create(const fs::path& dir) {
  std::error_code ec;
  // symlink_status makes a dangling symlink count as existing; is_directory then follows the link
  // and fails for it. X_OK is needed as well as W_OK to create entries in a directory.
  if (fs::exists(fs::symlink_status(dir, ec)))
    return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
  const fs::path parent = dir.parent_path();
  // Only the direct parent is checked, so a path two missing levels deep is refused.
  return fs::is_directory(parent, ec) && ::access(parent.c_str(), W_OK | X_OK) == 0;
}

std::optional<fs::path> absolute_env_dir(const EnvLookup& env, const std::string& name) {
  if (!env) return std::nullopt;
  std::optional<std::string> v = env(name);
  // Unset, empty and relative values all count as absent.
  if (!v || v->empty() || fs::path(*v).is_relative()) return std::nullopt;
  return fs::path(*v);
}

}  // namespace

std::string default_data_dir(const std::string& exe_dir, const EnvLookup& env,
                             const InstallLayout& install) {
  std::string beside =
      (exe_dir.empty() ? std::string() : with_trailing_slash(exe_dir)) + DATA_DIR_NAME;
  // The installed executable skips the directory beside it even when that directory is writable.
  // fs::absolute resolves a relative candidate against the working directory.
  if (!same_dir(exe_dir, install.bin_dir) && can_write_or_create(fs::absolute(beside)))
    return beside;
  // The XDG base directory rules: a relative value is ignored.
  if (auto xdg = absolute_env_dir(env, "XDG_DATA_HOME")) return (*xdg / "tolvane").string();
  if (auto home = absolute_env_dir(env, "HOME"))
    return (*home / ".local" / "share" / "tolvane").string();
  // When neither variable is usable, the directory beside the executable is returned even for the
  // installed copy.
  return beside;
}

bool read_file_limited(const std::string& path, std::size_t limit, std::string& out,
                       std::string& err) {
  std::error_code ec;
  // Checked first so that a directory is reported as such rather than as unreadable.
  if (fs::is_directory(path, ec)) {
    err = path + ": is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = path + ": cannot be read";
    return false;
  }
  // Read through the limit (and one byte more) rather than trusting a size:
  // special files report none.
  std::string data;
  char buf[65536];
  // Reads 64 KiB chunks and checks the size after each chunk, so at most limit plus one chunk is
  // held. With the 1 MiB settings limit the message reads "larger than 1 MB".
  while (in) {
    in.read(buf, sizeof buf);
    data.append(buf, static_cast<std::size_t>(in.gcount()));
    if (data.size() > limit) {
      err = path + ": larger than " + std::to_string(limit / (1024 * 1024)) + " MB";
      return false;
    }
  }
  // The failbit set by the final short read at end of file is normal; only badbit signals a read
  // error.
  if (in.bad()) {
    err = path + ": cannot be read";
    return false;
  }
  // `out` is written only on success.
  out = std::move(data);
  return true;
}

bool apply_settings_text(std::string_view text, const std::string& name,
                         const std::string& base_dir, Settings& s, std::string& err) {
  // Skips a UTF-8 byte order mark at the start of the file.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const auto& keys = setting_keys();
  std::map<std::string, int> seen;  // key -> line
  int line_no = 0;
  while (!text.empty()) {
    // Every line is counted, blank and comment lines included, so reported line numbers match an
    // editor's.
    ++line_no;
    std::size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    std::string_view line = trim(raw);
    // '#' starts a comment only at the start of a line; a '#' after '=' belongs to the value.
    if (line.empty() || line.front() == '#') continue;
    const std::string where = name + ":" + std::to_string(line_no) + ": ";
    // The line is split at the first '=', so a value may itself contain '='.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      err = where + "expected KEY = value";
      return false;
    }
    std::string key(trim(line.substr(0, eq)));
    if (key.empty()) {
      err = where + "missing key before '='";
      return false;
    }
    // Keys must match exactly, so "api_base" is an unknown key.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      err = where + "unknown key '" + shown(key) + "'";
      return false;
    }
    // `seen` maps each key to its first line, so the message can point back to that line.
    if (auto it = seen.find(key); it != seen.end()) {
      err = where;
      err.append("duplicate key ").append(key).append(" (first on line ");
      err.append(std::to_string(it->second)).append(")");
      return false;
    }
    seen[key] = line_no;
    std::string_view value = trim(line.substr(eq + 1));
    // After trimming, one pair of enclosing quotes is removed and the spaces inside are kept: the
    // value `" x "` becomes " x ". A lone '"' stays.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (has_control_chars(value)) {
      err = where + key + ": control character in value";
      return false;
    }
    // The file's directory is passed as base_dir, so relative DATA_DIR, ASSET_DIR and CA_FILE
    // values resolve next to the file.
    std::string e = s.set(key, value, base_dir);
    if (!e.empty()) {
      err = where + e;
      return false;
    }
  }
  return true;
}

bool load_settings(const SettingsSources& src, Settings& out, std::string& err) {
  Settings s = Settings::defaults(src.exe_dir);
  // Chosen before the file is read, so a DATA_DIR from the file, the environment or an option
  // still wins.
  s.data_dir = default_data_dir(src.exe_dir, src.env, src.install);
  // The pictures beside the executable (the build tree's), else the
  // installed ones.
  {
    std::error_code ec;
    // Switches to the installed pictures only when the directory beside the executable is missing
    // and the installed one exists.
    if (!src.install.asset_dir.empty() && !fs::is_directory(s.asset_dir, ec) &&
        fs::is_directory(src.install.asset_dir, ec))
      s.asset_dir = with_trailing_slash(src.install.asset_dir);
  }

  std::string path;
  // A file named with --settings must exist. The default file beside the executable may be absent.
  bool required = src.settings_file.has_value();
  if (required) {
    path = *src.settings_file;
  } else {
    path = (src.exe_dir.empty() ? std::string() : with_trailing_slash(src.exe_dir)) +
           kSettingsFileName;
  }
  std::error_code ec;
  bool present = fs::exists(path, ec);
  if (required && !present) {
    err = path + ": settings file not found";
    return false;
  }
  if (present) {
    std::string text;
    if (!read_file_limited(path, kMaxSettingsFile, text, err)) return false;
    // For a bare "tolvane.conf" the parent path is empty, so relative directories then resolve
    // against the working directory.
    std::string base = fs::path(path).parent_path().string();
    if (!apply_settings_text(text, path, base, s, err)) return false;
  }

  if (src.env) {
    // Environment values get no base_dir, and the message names the variable but never its value,
    // so a password is not echoed.
    for (const std::string& key : setting_keys()) {
      const std::string var = setting_env_name(key);
      std::optional<std::string> v = src.env(var);
      if (!v) continue;
      std::string e = s.set(key, *v);
      if (!e.empty()) {
        err = "environment variable " + var;
        err.append(": ").append(e);
        return false;
      }
    }
  }

  // Overrides apply in order, so a key given twice ends with the later value.
  for (const auto& [key, value] : src.overrides) {
    std::string e = s.set(key, value);
    if (!e.empty()) {
      err = "option " + option_name(key) + ": " + e;
      return false;
    }
  }

  // Only here is the caller's Settings replaced.
  out = std::move(s);
  return true;
}

namespace {
std::mutex g_settings_mutex;
std::optional<Settings> g_settings;
}  // namespace

const Settings& current_settings() {
  std::lock_guard lock(g_settings_mutex);
  // Until install_settings runs, the defaults are used; passing nullptr skips the argv0 step of
  // executable_dir.
  if (!g_settings) g_settings = Settings::defaults(executable_dir(nullptr));
  // The reference outlives the lock; a later install_settings replaces the object it refers to.
  return *g_settings;
}

void install_settings(Settings s) {
  std::lock_guard lock(g_settings_mutex);
  g_settings = std::move(s);
}

}  // namespace tv
