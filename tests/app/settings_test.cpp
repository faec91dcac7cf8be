/*
 * Checks how load_settings builds a Settings from four layers, lowest first: built-in defaults, a
 * settings file, TOLVANE_-prefixed environment variables and per-key overrides. It also covers the
 * file's syntax, how values are normalised, one-line error messages that name the source, and
 * describe() keeping the password hidden. It covers where the data and picture directories land
 * when nothing names them, and executable_dir. The fixture gives every test its own empty
 * temporary directory standing for the executable's. It passes the environment in as a lookup over
 * a map, so the real process environment never takes part.
 */
#include "app/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace tv {
namespace {

namespace fs = std::filesystem;

// A fresh directory standing for the executable's, removed afterwards.
class SettingsTest : public testing::Test {
 protected:
  // mkdtemp fills in the six X characters in place, which is why the writable data() buffer is
  // passed. The ASSERT ends the test before dir_ is used if no directory could be made.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tolvane-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // remove_all also takes away whatever a test wrote or created inside, including directories
  // named like the settings file.
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps the BOM and CRLF bytes exactly as given. The temporary stream is flushed and
  // closed at the end of the statement, so the file is complete before load_settings reads it.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Keeps the trailing slash so expected paths can be built by plain concatenation, for example
  // exe_dir() + "tolvane_data".
  std::string exe_dir() const { return dir_.string() + "/"; }

  // The lambda copies the map, so the returned sources outlive the argument. A name that is not in
  // the map reads as an unset variable (nullopt), which is not the same as a variable set to an
  // empty string.
  SettingsSources sources(const std::map<std::string, std::string>& env = {}) {
    SettingsSources src;
    src.exe_dir = exe_dir();
    src.env = [env](const std::string& name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    return src;
  }

  fs::path dir_;
};

// With no file, no variables and no overrides, every field comes from the defaults, and both local
// paths sit directly under the executable's directory.
TEST_F(SettingsTest, DefaultsHoldNoSecretAndPointBesideTheExecutable) {
  Settings s;
  std::string err;
  ASSERT_TRUE(load_settings(sources(), s, err)) << err;
  EXPECT_EQ(s.api_base, "http://127.0.0.1:8000/api/v1");
  EXPECT_EQ(s.web_url, "http://127.0.0.1:8000");
  EXPECT_EQ(s.ws_url, "ws://127.0.0.1:8000/ws/game");
  EXPECT_EQ(s.local_admin_account, "");
  EXPECT_EQ(s.local_admin_password, "");
  EXPECT_TRUE(s.admin_accounts.empty());
  EXPECT_EQ(s.gm_char_name, "");
  // data_dir carries no trailing slash while asset_dir does, as the next line shows.
  EXPECT_EQ(s.data_dir, exe_dir() + "tolvane_data");
  EXPECT_EQ(s.asset_dir, exe_dir() + "assets/");
}

// Precedence is default < file < environment < option. Each later layer replaces only the keys it
// actually gives.
TEST_F(SettingsTest, EachSourceOverridesThePreviousOne) {
  struct Case {
    const char* file;  // nullptr: not given by that source
    const char* env;
    const char* option;
    const char* expected;
  };
  // Rows read file / environment / option / result. For example, the fourth row gives both file
  // and environment, so the environment value wins, and the last row gives all three, so the
  // option wins.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "http://127.0.0.1:8000/api/v1"},
      {"https://file/api/v1", nullptr, nullptr, "https://file/api/v1"},
      {nullptr, "https://env/api/v1", nullptr, "https://env/api/v1"},
      {"https://file/api/v1", "https://env/api/v1", nullptr, "https://env/api/v1"},
      {"https://file/api/v1", nullptr, "https://opt/api/v1", "https://opt/api/v1"},
      {"https://file/api/v1", "https://env/api/v1", "https://opt/api/v1", "https://opt/api/v1"},
  };
  for (const Case& c : cases) {
    // Each row starts with no settings file. Removing a file that does not exist is not an error.
    fs::remove(dir_ / kSettingsFileName);
    if (c.file) write(kSettingsFileName, std::string("API_BASE = ") + c.file + "\n");
    std::map<std::string, std::string> env;
    // The variable name is the key with the TOLVANE_ prefix.
    if (c.env) env["TOLVANE_API_BASE"] = c.env;
    SettingsSources src = sources(env);
    // Overrides are keyed by the settings key itself, not by an option spelling.
    if (c.option) src.overrides.emplace_back("API_BASE", c.option);
    Settings s;
    std::string err;
    ASSERT_TRUE(load_settings(src, s, err)) << err;
    // The failure message lists the three inputs, with "-" for each one the row leaves out.
    EXPECT_EQ(s.api_base, c.expected) << (c.file ? c.file : "-") << " / " << (c.env ? c.env : "-")
                                      << " / " << (c.option ? c.option : "-");
  }
}

// Every key has a TOLVANE_ variable, and the values get the same clean-up as file values. The
// password is kept byte for byte, spaces included. Account lists are split on commas, trimmed and
// lower-cased. Names and the renderer are lower-cased and trimmed, and ASSET_DIR gains a trailing
// slash.
TEST_F(SettingsTest, EveryKeyHasAnEnvironmentVariable) {
  std::map<std::string, std::string> env = {
      {"TOLVANE_API_BASE", "https://a.example/api/v1"},
      {"TOLVANE_WEB_URL", "https://a.example"},
      {"TOLVANE_WS_URL", "wss://a.example/ws/game"},
      {"TOLVANE_LOCAL_ADMIN_ACCOUNT", "root"},
      {"TOLVANE_LOCAL_ADMIN_PASSWORD", " pw with spaces "},
      {"TOLVANE_ADMIN_ACCOUNTS", "Root, Ana"},
      {"TOLVANE_GM_CHAR_NAME", "Gm"},
      {"TOLVANE_DATA_DIR", "/srv/data"},
      {"TOLVANE_ASSET_DIR", "/srv/img"},
      {"TOLVANE_CA_FILE", "/srv/ca.pem"},
      {"TOLVANE_RENDERER", " Software "},
  };
  Settings s;
  std::string err;
  ASSERT_TRUE(load_settings(sources(env), s, err)) << err;
  EXPECT_EQ(s.api_base, "https://a.example/api/v1");
  EXPECT_EQ(s.web_url, "https://a.example");
  EXPECT_EQ(s.ws_url, "wss://a.example/ws/game");
  EXPECT_EQ(s.local_admin_account, "root");
  EXPECT_EQ(s.local_admin_password, " pw with spaces ");
  // "Root, Ana" splits at the comma, the space after it is trimmed away, and both names are
  // lower-cased.
  EXPECT_EQ(s.admin_accounts, (std::vector<std::string>{"root", "ana"}));
  EXPECT_EQ(s.gm_char_name, "gm");
  EXPECT_EQ(s.data_dir, "/srv/data");
  EXPECT_EQ(s.asset_dir, "/srv/img/");
  EXPECT_EQ(s.ca_file, "/srv/ca.pem");
  EXPECT_EQ(s.renderer, "software");
}

// The file may start with a UTF-8 BOM, use CRLF endings, and have blank lines and # comments,
// indented ones included. Spaces around "=" are optional. A quoted value keeps its spaces and a
// "#" inside it, and the last line needs no newline.
TEST_F(SettingsTest, FileFormat) {
  write(kSettingsFileName,
        "\xEF\xBB\xBF# deployment of the test server\r\n"
        "\r\n"
        "   API_BASE=https://game.example/api/v1/  \r\n"
        "WEB_URL = https://game.example/\n"
        "  # indented comment\n"
        "LOCAL_ADMIN_PASSWORD = \"  spaced # not a comment  \"\n"
        "ADMIN_ACCOUNTS = Admin , ÁLVARO,,admin\n"
        "GM_CHAR_NAME = Héroe\n"
        "DATA_DIR = data\n"
        "ASSET_DIR = /opt/tolvane/img\n"
        "CA_FILE = certs/ca.pem");
  Settings s;
  std::string err;
  ASSERT_TRUE(load_settings(sources(), s, err)) << err;
  // The trailing slash on a URL is dropped.
  EXPECT_EQ(s.api_base, "https://game.example/api/v1");
  EXPECT_EQ(s.web_url, "https://game.example");
  EXPECT_EQ(s.local_admin_password, "  spaced # not a comment  ");
  // "Admin , ÁLVARO,,admin" gives two entries. The empty item between the double comma is dropped,
  // and the final "admin" repeats the first once lower-cased. Lower-casing also covers non-ASCII
  // letters.
  EXPECT_EQ(s.admin_accounts, (std::vector<std::string>{"admin", "álvaro"}));
  EXPECT_EQ(s.gm_char_name, "héroe");
  EXPECT_EQ(s.data_dir, (dir_ / "data").string());  // relative to the file
  EXPECT_EQ(s.asset_dir, "/opt/tolvane/img/");
  // Like DATA_DIR, a relative CA_FILE is resolved against the directory holding the file, while an
  // absolute ASSET_DIR is kept as written.
  EXPECT_EQ(s.ca_file, (dir_ / "certs/ca.pem").string());
}

// Each error reads "<path>:<line>: <message>". Keys are matched case-sensitively, so a lower-case
// key is unknown. A duplicate names both lines, and URL and path values are checked as they are
// read.
TEST_F(SettingsTest, MalformedFileNamesFileLineAndKey) {
  struct Case {
    const char* text;
    const char* message;  // expected after "<path>:"
  };
  const Case cases[] = {
      {"# ok\nAPI_BASE https://x/api/v1\n", "2: expected KEY = value"},
      {"FOO = 1\n", "1: unknown key 'FOO'"},
      {"api_base = https://x/api/v1\n", "1: unknown key 'api_base'"},
      {" = 1\n", "1: missing key"},
      {"GM_CHAR_NAME = a\n\nGM_CHAR_NAME = b\n", "3: duplicate key GM_CHAR_NAME (first on line 1)"},
      {"API_BASE = ftp://x/api/v1\n", "1: API_BASE must start with http:// or https://"},
      {"WS_URL = https://x/ws/game\n", "1: WS_URL must start with ws:// or wss://"},
      {"WEB_URL = https://\n", "1: WEB_URL has no host"},
      {"DATA_DIR =\n", "1: DATA_DIR must not be empty"},
  };
  for (const Case& c : cases) {
    write(kSettingsFileName, c.text);
    Settings s;
    std::string err;
    EXPECT_FALSE(load_settings(sources(), s, err)) << c.text;
    const std::string path = exe_dir() + kSettingsFileName;
    // rfind(text, 0) == 0 is a starts-with test, so the message may carry more text after the
    // expected part.
    EXPECT_EQ(err.rfind(path + ":" + c.message, 0), 0u) << err;
    // An error is always a single line.
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
  }
}

// The key and value run together on one malformed line, yet the error still leaves the value out.
// describe() shows the password only as (empty) or (set), and lists every key from setting_keys().
TEST_F(SettingsTest, ErrorsAndDescriptionNeverShowThePassword) {
  write(kSettingsFileName, "LOCAL_ADMIN_PASSWORD hunter2\n");
  Settings s;
  std::string err;
  EXPECT_FALSE(load_settings(sources(), s, err));
  EXPECT_EQ(err.find("hunter2"), std::string::npos) << err;

  // set() returns an empty string on success, which the ASSERTs rely on.
  s = Settings::defaults(exe_dir());
  EXPECT_NE(s.describe().find("LOCAL_ADMIN_PASSWORD = (empty)\n"), std::string::npos);
  ASSERT_EQ(s.set("LOCAL_ADMIN_PASSWORD", "hunter2"), "");
  ASSERT_EQ(s.set("ADMIN_ACCOUNTS", "a,b"), "");
  const std::string text = s.describe();
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("LOCAL_ADMIN_PASSWORD = (set)\n"), std::string::npos);
  EXPECT_NE(text.find("ADMIN_ACCOUNTS = a,b\n"), std::string::npos);
  for (const std::string& key : setting_keys())
    EXPECT_NE(text.find(key + " = "), std::string::npos) << key;
}

// A missing default file simply means defaults, but a file named explicitly must exist. A
// directory sitting where the default file should be is reported rather than skipped.
TEST_F(SettingsTest, SettingsFileSourceProblems) {
  // No file beside the executable: defaults.
  Settings s;
  std::string err;
  EXPECT_TRUE(load_settings(sources(), s, err)) << err;

  // A named file must exist.
  SettingsSources src = sources();
  src.settings_file = (dir_ / "other.conf").string();
  EXPECT_FALSE(load_settings(src, s, err));
  EXPECT_NE(err.find("other.conf: settings file not found"), std::string::npos) << err;

  write("other.conf", "GM_CHAR_NAME = Zed\n");
  ASSERT_TRUE(load_settings(src, s, err)) << err;
  EXPECT_EQ(s.gm_char_name, "zed");

  // Present but unreadable as a file.
  fs::create_directory(dir_ / kSettingsFileName);
  EXPECT_FALSE(load_settings(sources(), s, err));
  EXPECT_NE(err.find("is a directory"), std::string::npos) << err;
}

// Values from the environment are prefixed "environment variable NAME: ", and overrides are
// prefixed with the option spelling (ASSET_DIR becomes --asset-dir). An empty override is an
// error, not an unset key.
TEST_F(SettingsTest, BadEnvironmentOrOptionValueNamesItsSource) {
  Settings s;
  std::string err;
  EXPECT_FALSE(load_settings(sources({{"TOLVANE_WS_URL", "localhost:8000"}}), s, err));
  EXPECT_EQ(err.rfind("environment variable TOLVANE_WS_URL: WS_URL must start with", 0), 0u) << err;

  SettingsSources src = sources();
  src.overrides.emplace_back("ASSET_DIR", "");
  EXPECT_FALSE(load_settings(src, s, err));
  EXPECT_EQ(err, "option --asset-dir: ASSET_DIR must not be empty");

  src = sources();
  src.overrides.emplace_back("RENDERER", "opengl");
  EXPECT_FALSE(load_settings(src, s, err));
  EXPECT_EQ(err, "option --renderer: RENDERER must be auto, software or accelerated");
}

// An installed program never writes beside itself; one that cannot (here:
// its "directory" is a plain file, which no user, root included, can write
// into) uses the user's data directory too. An explicit DATA_DIR always wins.
TEST_F(SettingsTest, DataDirIsBesideTheExecutableOnlyWhereItMayWriteThere) {
  // "plain" is a regular file. Adding a slash to its path below gives an executable directory in
  // which nothing can be created.
  write("plain", "");
  fs::create_directory(dir_ / "tolvane_data");
  const std::string exe = exe_dir();
  const std::string blocked = (dir_ / "plain").string() + "/";
  // installed marks the program as installed by pointing install.bin_dir at the executable's
  // directory (see the loop).
  struct Case {
    const char* what;
    std::string exe_dir;
    bool installed;
    std::map<std::string, std::string> env;
    std::string want;
  };
  // The cases show this order: an explicit DATA_DIR; beside the executable when it is not
  // installed and may write there; then an absolute XDG_DATA_HOME plus "tolvane"; then HOME plus
  // ".local/share/tolvane"; and, when neither variable is set, beside the executable even when
  // installed.
  const Case cases[] = {
      {"writable, run from where it was built",
       exe,
       false,
       {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ana"}},
       exe + "tolvane_data"},
      {"installed, with XDG_DATA_HOME",
       exe,
       true,
       {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ana"}},
       "/xdg/tolvane"},
      {"installed, without XDG_DATA_HOME",
       exe,
       true,
       {{"HOME", "/home/ana"}},
       "/home/ana/.local/share/tolvane"},
      {"installed, a relative XDG_DATA_HOME is ignored",
       exe,
       true,
       {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/ana"}},
       "/home/ana/.local/share/tolvane"},
      {"not writable beside it", blocked, false, {{"XDG_DATA_HOME", "/xdg"}}, "/xdg/tolvane"},
      {"not writable, no XDG_DATA_HOME",
       blocked,
       false,
       {{"HOME", "/home/ana"}},
       "/home/ana/.local/share/tolvane"},
      {"installed, nowhere else to go", exe, true, {}, exe + "tolvane_data"},
      {"explicit DATA_DIR wins",
       exe,
       true,
       {{"XDG_DATA_HOME", "/xdg"}, {"TOLVANE_DATA_DIR", "/srv/data"}},
       "/srv/data"},
  };
  for (const Case& c : cases) {
    SettingsSources src = sources(c.env);
    src.exe_dir = c.exe_dir;
    // An install.bin_dir equal to the executable's directory is what makes a case count as
    // installed.
    if (c.installed) src.install.bin_dir = dir_.string();
    Settings s;
    std::string err;
    ASSERT_TRUE(load_settings(src, s, err)) << c.what << ": " << err;
    EXPECT_EQ(s.data_dir, c.want) << c.what;
  }
}

// The pictures beside the executable when they are there (the build tree),
// else the installed ones; an explicit ASSET_DIR always wins.
TEST_F(SettingsTest, AssetDirFallsBackToTheInstalledPictures) {
  // Only the installed picture directory exists at first, so it is chosen, with a slash appended.
  fs::create_directories(dir_ / "share" / "assets");
  SettingsSources src = sources();
  src.install.asset_dir = (dir_ / "share" / "assets").string();
  Settings s;
  std::string err;
  ASSERT_TRUE(load_settings(src, s, err)) << err;
  EXPECT_EQ(s.asset_dir, (dir_ / "share" / "assets").string() + "/");

  // Once an assets directory exists beside the executable, it takes over, even though
  // install.asset_dir is still set.
  fs::create_directory(dir_ / "assets");
  ASSERT_TRUE(load_settings(src, s, err)) << err;
  EXPECT_EQ(s.asset_dir, exe_dir() + "assets/");

  // An explicit ASSET_DIR wins over both and still gains a trailing slash.
  src.overrides.emplace_back("ASSET_DIR", "/elsewhere");
  ASSERT_TRUE(load_settings(src, s, err)) << err;
  EXPECT_EQ(s.asset_dir, "/elsewhere/");
}

// Runs against the real test binary: the returned directory ends in "/" and holds the executable
// test_app_settings.
TEST(Settings, ExecutableDirIsThisProgramsDirectory) {
  std::string dir = executable_dir(nullptr);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(fs::exists(dir + "test_app_settings")) << dir;
}

}  // namespace
}  // namespace tv
