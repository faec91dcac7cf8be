/*
 * Tests that parse_options turns an argument list into Options, accepting both "--opt value" and
 * "--opt=value", and returns an empty string on success or a one-line error that starts by naming
 * the offending option. Options that stand for settings are not given their own fields: they go
 * into an ordered list of key/value pairs, with repeats kept. help_text must mention every option,
 * every setting's environment name and option, and the settings file. configure then wraps parsing
 * and settings for a whole command line and returns an exit status, or none when the program
 * should go on.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace tv {
namespace {

using Args = std::vector<std::string>;

TEST(Options, ParsesEveryOptionInBothForms) {
  Options o;
  // Each option appears here once, in one of its two forms, so every parse path is covered in a
  // single call.
  const Args args = {"--headless",
                     "--frames",
                     "120",
                     "--screenshot=5:out/a.png",
                     "--screenshot",
                     "0:C:/b.png",
                     "--dump",
                     "60:state.json",
                     "--seed=4294967295",
                     "--time",
                     "1700000000.25",
                     "--script",
                     "walk.json",
                     "--character=hero.json",
                     "--settings",
                     "other.conf",
                     "--api-base",
                     "https://x/api/v1",
                     "--web-url=https://x",
                     "--ws-url",
                     "wss://x/ws/game",
                     "--local-admin-account",
                     "root",
                     "--local-admin-password=--secret",
                     "--admin-accounts",
                     "a,b",
                     "--gm-char-name",
                     "gm",
                     "--data-dir",
                     "d",
                     "--asset-dir=i",
                     "--ca-file",
                     "ca.pem",
                     "--offline",
                     "--account",
                     "Admin",
                     "--gm-char-name=later"};
  // An empty string is the only success signal; any error text would be shown by the assert.
  ASSERT_EQ(parse_options(args, o), "");
  EXPECT_FALSE(o.help);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  // FRAME:PATH splits at the first colon, so "0:C:/b.png" keeps the drive colon in its path;
  // screenshots collect in argument order.
  EXPECT_EQ(o.screenshots, (std::vector<FrameFile>{{5, "out/a.png"}, {0, "C:/b.png"}}));
  EXPECT_EQ(o.dumps, (std::vector<FrameFile>{{60, "state.json"}}));
  // 4294967295 is the largest 32-bit unsigned value; one more is refused in the error cases.
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.time, 1700000000.25);
  EXPECT_EQ(o.script, "walk.json");
  EXPECT_EQ(o.character, "hero.json");
  EXPECT_EQ(o.settings_file, "other.conf");
  using KV = std::pair<std::string, std::string>;
  // A setting option maps to its key by turning dashes into underscores and upper-casing, e.g.
  // --api-base to API_BASE. Pairs keep argument order and are not merged, so GM_CHAR_NAME appears
  // twice. "--secret" is taken as a value through the "=" form, while "--script --headless" is
  // refused as a missing value.
  EXPECT_EQ(o.settings, (std::vector<KV>{{"API_BASE", "https://x/api/v1"},
                                         {"WEB_URL", "https://x"},
                                         {"WS_URL", "wss://x/ws/game"},
                                         {"LOCAL_ADMIN_ACCOUNT", "root"},
                                         {"LOCAL_ADMIN_PASSWORD", "--secret"},
                                         {"ADMIN_ACCOUNTS", "a,b"},
                                         {"GM_CHAR_NAME", "gm"},
                                         {"DATA_DIR", "d"},
                                         {"ASSET_DIR", "i"},
                                         {"CA_FILE", "ca.pem"},
                                         {"GM_CHAR_NAME", "later"}}));
  EXPECT_TRUE(o.offline);
  // The account name keeps its case here, unlike the GM character name, which configure lowers.
  EXPECT_EQ(o.account, "Admin");

  // The same Options object is reused, to check that earlier fields do not leak into the new
  // parse.
  ASSERT_EQ(parse_options(Args{"--help"}, o), "");
  EXPECT_TRUE(o.help);
  EXPECT_FALSE(o.headless);  // a new parse starts from scratch
}

TEST(Options, BadArgumentsGiveOneLineNamingTheOption) {
  struct Case {
    Args args;
    const char* message;
  };
  // Options are named without their "=value" part. A bare word and a lone "--" are unexpected.
  // --frames refuses non-digits, zero, negatives and values too large to fit. --seed refuses
  // values outside the 32-bit unsigned range, and --time refuses "inf". A flag refuses a value,
  // and an empty value after "=" is refused for options that need one.
  const Case cases[] = {
      {{"--fly"}, "unknown option --fly"},
      {{"--fly=1"}, "unknown option --fly"},
      {{"frames"}, "unexpected argument 'frames'"},
      {{"--"}, "unexpected argument '--'"},
      {{"--frames", "ten"}, "option --frames needs a positive whole number, not 'ten'"},
      {{"--frames=0"}, "option --frames needs a positive whole number"},
      {{"--frames", "-5"}, "option --frames needs a positive whole number"},
      {{"--frames", "99999999999"}, "option --frames needs a positive whole number"},
      {{"--frames"}, "option --frames needs a value"},
      {{"--script", "--headless"}, "option --script needs a value"},
      {{"--screenshot", "shot.png"}, "option --screenshot needs FRAME:PATH"},
      {{"--screenshot", "-1:shot.png"}, "option --screenshot: FRAME must be a whole number"},
      {{"--dump", "x:state.json"}, "option --dump: FRAME must be a whole number"},
      {{"--dump=7:"}, "option --dump: PATH is empty"},
      {{"--seed", "-1"}, "option --seed needs a whole number"},
      {{"--seed", "4294967296"}, "option --seed needs a whole number"},
      {{"--time", "noon"}, "option --time needs a number of seconds"},
      {{"--time", "inf"}, "option --time needs a number of seconds"},
      {{"--headless=yes"}, "option --headless takes no value"},
      {{"--character="}, "option --character needs a file name"},
      {{"--account="}, "option --account needs a name"},
      {{"--api-base"}, "option --api-base needs a value"},
  };
  for (const Case& c : cases) {
    Options o;
    const std::string err = parse_options(c.args, o);
    // rfind with position 0 is a starts-with test, so messages may go on after the expected
    // prefix, as when they quote the bad value.
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.args[0] << " -> " << err;
    // Errors must fit on one line.
    EXPECT_EQ(err.find('\n'), std::string::npos);
  }
}

TEST(Options, HelpListsEveryOptionVariableAndTheSettingsFile) {
  const std::string help = help_text();
  for (const char* opt : {"--help", "--headless", "--frames N", "--screenshot FRAME:PATH",
                          "--dump FRAME:PATH", "--seed N", "--time EPOCH_SECONDS", "--script FILE",
                          "--character FILE", "--settings FILE", "--account NAME"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
  // Each setting key must show up in the help twice: as its environment name and as its option,
  // built by lowering the key and turning underscores into dashes, e.g. API_BASE to --api-base.
  for (const std::string& key : setting_keys()) {
    EXPECT_NE(help.find(setting_env_name(key)), std::string::npos) << key;
    std::string opt = "--";
    for (char c : key) opt.push_back(c == '_' ? '-' : static_cast<char>(std::tolower(c)));
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
  }
  EXPECT_NE(help.find("tolvane.conf"), std::string::npos);
}

TEST(Options, ConfigureStopsWithTheRightStatus) {
  // The environment lookup finds nothing, so only argv and any settings file can affect the
  // outcome.
  const EnvLookup no_env = [](const std::string&) { return std::optional<std::string>(); };
  struct Case {
    std::vector<const char*> argv;
    std::optional<int> status;
    const char* out_start;
    const char* err;
  };
  // Status 0 for help, with usage on out; status 2 for any error, with "tolvane: " before the
  // message and a newline after it on err; no status means the program goes on, with nothing
  // printed. The --ws-url error shows the URL scheme is checked when the value is set.
  const Case cases[] = {
      {{"tolvane", "--help"}, 0, "Usage: tolvane", ""},
      {{"tolvane", "--frames", "x"},
       2,
       "",
       "tolvane: option --frames needs a positive whole number, not 'x'\n"},
      {{"tolvane", "--ws-url", "http://x"},
       2,
       "",
       "tolvane: option --ws-url: WS_URL must start with ws:// or wss://: 'http://x'\n"},
      {{"tolvane", "--settings", "/nonexistent/t.conf"},
       2,
       "",
       "tolvane: /nonexistent/t.conf: settings file not found\n"},
      {{"tolvane", "--headless", "--gm-char-name", "Zed"}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    Options o;
    Settings s;
    std::ostringstream out, err;
    // argv holds the program name first, as main receives it, so the count includes it.
    auto status = configure(static_cast<int>(c.argv.size()), c.argv.data(), no_env, o, s, out, err);
    EXPECT_EQ(status, c.status) << c.argv[1];
    EXPECT_EQ(out.str().rfind(c.out_start, 0), 0u) << c.argv[1];
    EXPECT_EQ(err.str(), c.err);
    // When configure lets the program go on, the GM character name reaches Settings lowered: "Zed"
    // becomes "zed".
    if (!status) {
      EXPECT_EQ(s.gm_char_name, "zed");
    }
  }
}

}  // namespace
}  // namespace tv
