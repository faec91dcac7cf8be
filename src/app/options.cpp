/*
 * Turns the command line, the environment and the settings file into Options and Settings. Each
 * "--name" or "--name=value" argument is looked up in a fixed table, and its kind decides how the
 * value is read and checked. The first bad argument stops the parse with a message, and out is
 * written only once every argument has passed. configure runs the parse and prints help or the
 * error, then hands the file and the command-line settings to load_settings; it returns an exit
 * status, or nothing when start-up may go on.
 */
#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string_view>

namespace tv {

namespace {

// Flag takes no value, Frames a positive int, FrameFile FRAME:PATH, Seed a 32-bit unsigned number,
// Time finite seconds, File and Name a non-empty string, and Setting any string, stored under key.
enum class Kind { Flag, Frames, FrameFile, Seed, Time, File, Name, Setting };

struct OptionDef {
  const char* name;  // without the leading "--"
  Kind kind;
  const char* key;  // Kind::Setting: the setting's key
};

// find_option searches this table in order by exact name and takes the first match.
constexpr OptionDef kOptionDefs[] = {
    {"help", Kind::Flag, nullptr},
    {"headless", Kind::Flag, nullptr},
    {"frames", Kind::Frames, nullptr},
    {"screenshot", Kind::FrameFile, nullptr},
    {"dump", Kind::FrameFile, nullptr},
    {"seed", Kind::Seed, nullptr},
    {"time", Kind::Time, nullptr},
    {"script", Kind::File, nullptr},
    {"character", Kind::File, nullptr},
    {"account", Kind::Name, nullptr},
    {"settings", Kind::File, nullptr},
    {"api-base", Kind::Setting, "API_BASE"},
    {"web-url", Kind::Setting, "WEB_URL"},
    {"ws-url", Kind::Setting, "WS_URL"},
    {"local-admin-account", Kind::Setting, "LOCAL_ADMIN_ACCOUNT"},
    {"local-admin-password", Kind::Setting, "LOCAL_ADMIN_PASSWORD"},
    {"admin-accounts", Kind::Setting, "ADMIN_ACCOUNTS"},
    {"gm-char-name", Kind::Setting, "GM_CHAR_NAME"},
    {"data-dir", Kind::Setting, "DATA_DIR"},
    {"asset-dir", Kind::Setting, "ASSET_DIR"},
    {"ca-file", Kind::Setting, "CA_FILE"},
    {"renderer", Kind::Setting, "RENDERER"},
    {"offline", Kind::Flag, nullptr},
};

const OptionDef* find_option(std::string_view name) {
  for (const OptionDef& s : kOptionDefs)
    if (name == s.name) return &s;
  return nullptr;
}

// A whole number filling all of `text`, within [lo, hi].
template <typename T>
bool parse_whole(std::string_view text, T lo, T hi, T& out) {
  // Reading into long long first means an out-of-range value fails the bounds check instead of
  // wrapping: "-1" for a uint32 fails lo = 0. Empty text, a leading '+' or spaces, and trailing
  // characters all fail, because from_chars must consume the whole text.
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (v < static_cast<long long>(lo) || v > static_cast<long long>(hi)) return false;
  out = static_cast<T>(v);
  return true;
}

// Makes user text printable in messages: control bytes and DEL become '?', so "a\tb" shows as
// "a?b", and anything past 60 bytes is cut and marked with "...".
std::string shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 60)) {
    auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7F ? '?' : c);
  }
  if (s.size() > 60) out += "...";
  return out;
}

}  // namespace

std::string parse_options(const std::vector<std::string>& args, Options& out) {
  // Works on a local copy so that a failed parse leaves out untouched.
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Anything not starting with "--", and "--" on its own, is refused; there are no positional
    // arguments or short forms.
    if (arg.substr(0, 2) != "--" || arg.size() == 2)
      return "unexpected argument '" + shown(arg) + "' (see --help)";
    std::string_view body = arg.substr(2);
    std::optional<std::string> inline_value;
    if (std::size_t eq = body.find('='); eq != std::string_view::npos) {
      inline_value = std::string(body.substr(eq + 1));
      body = body.substr(0, eq);
    }
    // opt is rebuilt without the inline value, so messages name "--frames" rather than the whole
    // argument.
    const std::string opt = "--" + std::string(body);
    const OptionDef* def = find_option(body);
    if (!def) return "unknown option " + shown(opt) + " (see --help)";

    if (def->kind == Kind::Flag) {
      // "--help=x" is an error rather than being ignored; a repeated flag is harmless.
      if (inline_value) return "option " + opt + " takes no value";
      if (body == "help") o.help = true;
      if (body == "headless") o.headless = true;
      if (body == "offline") o.offline = true;
      continue;
    }

    std::string value;
    if (inline_value) {
      value = *inline_value;
    } else {
      // A following option is not taken as a value: "--script --headless"
      // is a forgotten file name. The "--opt=value" form takes anything.
      if (i + 1 >= args.size() || std::string_view(args[i + 1]).substr(0, 2) == "--")
        return "option " + opt + " needs a value";
      // The pre-increment consumes the value, so the loop does not read it again as an argument.
      value = args[++i];
    }

    switch (def->kind) {
      case Kind::Frames: {
        int n = 0;
        // Zero and negative numbers fail lo = 1; a repeated --frames overwrites the earlier one.
        if (!parse_whole(value, 1, std::numeric_limits<int>::max(), n))
          return "option " + opt + " needs a positive whole number, not '" + shown(value) + "'";
        o.frames = n;
        break;
      }
      case Kind::FrameFile: {
        // The first colon splits, so PATH may hold colons: "10:a:b.png" gives frame 10 and path
        // "a:b.png".
        std::size_t colon = value.find(':');
        if (colon == std::string::npos)
          return "option " + opt + " needs FRAME:PATH, not '" + shown(value) + "'";
        FrameFile ff;
        if (!parse_whole(std::string_view(value).substr(0, colon), 0,
                         std::numeric_limits<int>::max(), ff.frame))
          return "option " + opt + ": FRAME must be a whole number 0 or more, not '" +
                 shown(value.substr(0, colon)) + "'";
        // PATH is everything after that colon, taken as typed; the option's name then picks the
        // screenshot or dump list, and repeats append.
        ff.path = value.substr(colon + 1);
        if (ff.path.empty()) return "option " + opt + ": PATH is empty";
        (body == "screenshot" ? o.screenshots : o.dumps).push_back(std::move(ff));
        break;
      }
      case Kind::Seed: {
        std::uint32_t seed = 0;
        // "4294967296" still fails, because after being read as long long it exceeds hi.
        if (!parse_whole(value, std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max(), seed))
          return "option " + opt + " needs a whole number from 0 to 4294967295, not '" +
                 shown(value) + "'";
        o.seed = seed;
        break;
      }
      case Kind::Time: {
        double t = 0;
        // The whole text must parse to a finite double: "1e400" fails with an out-of-range error,
        // and "nan" or "inf" fail isfinite; negative and fractional seconds are accepted.
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), t);
        if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(t))
          return "option " + opt + " needs a number of seconds, not '" + shown(value) + "'";
        o.time = t;
        break;
      }
      case Kind::File: {
        // Only emptiness is checked here; the last of several values wins.
        if (value.empty()) return "option " + opt + " needs a file name";
        if (body == "script") o.script = value;
        if (body == "character") o.character = value;
        if (body == "settings") o.settings_file = value;
        break;
      }
      case Kind::Name: {
        if (value.empty()) return "option " + opt + " needs a name";
        o.account = value;
        break;
      }
      case Kind::Setting:
        // Settings keep their command-line order together with their keys; a repeated option adds
        // another entry instead of replacing the first.
        o.settings.emplace_back(def->key, value);
        break;
      // Never reached, because flags continue above; it is listed so the switch covers every Kind.
      case Kind::Flag:
        break;
    }
  }
  out = std::move(o);
  return "";
}

std::string parse_options(int argc, const char* const* argv, Options& out) {
  std::vector<std::string> args;
  // argv[0] is skipped, and a null entry becomes an empty string, which the parser then refuses as
  // an unexpected argument.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return parse_options(args, out);
}

// The text describes options and settings handled both here and by load_settings, so a change to
// kOptionDefs or to the settings has to be reflected here by hand.
std::string help_text() {
  return R"(Usage: tolvane [OPTIONS]

Tolvane: La Llama Errante, the desktop client.

Options (each value may also be given as --option=VALUE):
  --help                      Show this text and exit.
  --headless                  Run without a window (SDL dummy video driver).
  --frames N                  Stop after N frames (N >= 1).
  --screenshot FRAME:PATH     Save the canvas of frame FRAME as a PNG file.
                              Repeatable.
  --dump FRAME:PATH           Write the state at frame FRAME as a JSON file.
                              Repeatable.
  --seed N                    Seed the game's random source (0..4294967295).
  --time EPOCH_SECONDS        Start the wall clock at this time (seconds since
                              the Unix epoch, fraction allowed).
  --script FILE               Play the input events of a JSON script.
  --character FILE            Play the character record in FILE (JSON) offline,
                              without the menu screens.
  --offline                   Skip the menu screens and play a fresh offline
                              character (no server needed).
  --account NAME              The account name of an offline game (--offline or
                              --character); it decides, with ADMIN_ACCOUNTS and
                              GM_CHAR_NAME, whether game-master mode may be used.
  --settings FILE             Read settings from FILE instead of tolvane.conf
                              beside the executable (FILE must exist).

Settings (option / environment variable / settings-file key):
  --api-base URL              TOLVANE_API_BASE              API_BASE
        REST API base, path /api/v1 (default http://127.0.0.1:8000/api/v1)
  --web-url URL               TOLVANE_WEB_URL               WEB_URL
        the game's web site (default http://127.0.0.1:8000)
  --ws-url URL                TOLVANE_WS_URL                WS_URL
        WebSocket game channel, path /ws/game
        (default ws://127.0.0.1:8000/ws/game)
  --local-admin-account NAME  TOLVANE_LOCAL_ADMIN_ACCOUNT   LOCAL_ADMIN_ACCOUNT
        account name of the local administrator entry (default empty)
  --local-admin-password PW   TOLVANE_LOCAL_ADMIN_PASSWORD  LOCAL_ADMIN_PASSWORD
        its password (default empty). On the command line it is visible to
        other users of the machine: prefer the environment or the file.
  --admin-accounts A,B        TOLVANE_ADMIN_ACCOUNTS        ADMIN_ACCOUNTS
        comma-separated accounts that may use game-master mode
  --gm-char-name NAME         TOLVANE_GM_CHAR_NAME          GM_CHAR_NAME
        the character that may switch game-master mode on
  --data-dir DIR              TOLVANE_DATA_DIR              DATA_DIR
        where accounts.json lives (default <executable dir>/tolvane_data
        when it can be written there and the program is not the installed
        one, else $XDG_DATA_HOME/tolvane, else ~/.local/share/tolvane)
  --asset-dir DIR             TOLVANE_ASSET_DIR             ASSET_DIR
        where the images and map are (default <executable dir>/assets/,
        else the installed pictures)
  --ca-file FILE              TOLVANE_CA_FILE               CA_FILE
        a PEM file of one more certificate authority to trust for the
        server's TLS (default empty: the system's authorities). Server
        certificates are always verified.
  --renderer KIND             TOLVANE_RENDERER              RENDERER
        auto (default): the graphics card's renderer, or SDL's software one
        where OpenGL is only a software rasteriser (a virtual machine, a
        remote desktop); software; accelerated

Each source overrides the one before: built-in defaults, then the settings
file, then the environment, then the command line.

Settings file (tolvane.conf beside the executable, or --settings FILE):
  one "KEY = value" per line; blank lines and lines starting with # are
  ignored; each key at most once; values are trimmed, and surrounding double
  quotes are removed; ADMIN_ACCOUNTS is comma-separated; a relative DATA_DIR,
  ASSET_DIR or CA_FILE is taken relative to the file's directory. A missing
  default file is fine.

Exit status: 0 normally, 2 for a bad option or a bad setting.
)";
}

// Returns 0 after --help, 2 after a bad option or setting, and nothing when start-up may continue.
std::optional<int> configure(int argc, const char* const* argv, const EnvLookup& env, Options& opts,
                             Settings& settings, std::ostream& out, std::ostream& err) {
  std::string e = parse_options(argc, argv, opts);
  if (!e.empty()) {
    err << "tolvane: " << e << "\n";
    return 2;
  }
  // Help is checked before any settings are loaded, so --help prints even when the settings file
  // would fail.
  if (opts.help) {
    out << help_text();
    return 0;
  }
  SettingsSources src;
  src.exe_dir = executable_dir(argc > 0 ? argv[0] : nullptr);
  src.env = env;
  src.install = built_install_layout();
  src.settings_file = opts.settings_file;
  // Command-line settings go in as overrides, applied after the file and the environment, as the
  // help text states.
  src.overrides = opts.settings;
  if (!load_settings(src, settings, e)) {
    err << "tolvane: " << e << "\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace tv
