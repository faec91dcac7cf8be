#pragma once
// Command-line options. Every option takes its value either as the next
// argument (`--frames 120`) or after an equals sign (`--frames=120`).

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.hpp"

namespace tv {

// "FRAME:PATH": write something at the start of frame FRAME to PATH.
struct FrameFile {
  int frame = 0;
  std::string path;
  friend bool operator==(const FrameFile&, const FrameFile&) = default;
};

struct Options {
  bool help = false;
  bool headless = false;
  bool offline = false;                // no screens: a fresh offline character
  std::optional<int> frames;           // stop after this many frames
  std::vector<FrameFile> screenshots;  // --screenshot, in the given order
  std::vector<FrameFile> dumps;        // --dump, in the given order
  std::optional<std::uint32_t> seed;
  std::optional<double> time;  // wall clock at start, seconds since the epoch
  std::optional<std::string> script;
  std::optional<std::string> character;
  // The account name of an offline run (--offline or --character); the
  // login screen gives it when playing online.
  std::optional<std::string> account;
  std::optional<std::string> settings_file;
  // Settings given on the command line as (KEY, value), in the given order.
  std::vector<std::pair<std::string, std::string>> settings;
};

// Parses the arguments after the program name. Returns an empty string on
// success, else a one-line message naming the offending option.
std::string parse_options(const std::vector<std::string>& args, Options& out);
std::string parse_options(int argc, const char* const* argv, Options& out);

// The text printed by --help.
std::string help_text();

// Start-up configuration: parses the options and loads the settings of every
// source. Returns the exit status when the program should stop right away
// (0 after printing the help to `out`, 2 after printing an error line to
// `err`), nothing when it should go on.
std::optional<int> configure(int argc, const char* const* argv, const EnvLookup& env, Options& opts,
                             Settings& settings, std::ostream& out, std::ostream& err);

}  // namespace tv
