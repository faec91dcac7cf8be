// Which settings file the server reads: the named one, else the working
// directory's, else the installed server's; the environment and the options
// still override whatever file was read.

#include "server/config.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace tv::server {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh temporary directory whose "cwd" subdirectory becomes the working
// directory, so the settings file the cases write there never touches the real working directory.
class ServerConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tolvane-server-config-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place and returns null on failure, which is why it
    // edits the string through data() before the result is kept in dir_.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    old_cwd_ = fs::current_path();
    fs::create_directories(dir_ / "cwd");
    fs::current_path(dir_ / "cwd");
  }
  void TearDown() override {
    // The old working directory comes back before remove_all, because the current one lies inside
    // the tree being deleted.
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  void write(const fs::path& p, const std::string& text) {
    // Parent directories are made first so nested paths such as etc/server.conf can be written.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path dir_, old_cwd_;
};

TEST_F(ServerConfigTest, NamedFileThenWorkingDirectoryThenTheInstalledOne) {
  const fs::path system = dir_ / "etc" / "server.conf";
  write(system, "PORT = 7001\nDATA_DIR = /var/lib/tolvane-server\n");
  write(dir_ / "named.conf", "PORT = 7002\n");
  struct Case {
    const char* what;
    bool cwd_file;
    bool named;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::uint16_t want_port;
    std::string want_data_dir;
  };
  // In the second case the data directory is the built-in default, not the installed file's value,
  // so the files are not merged: only the first one found is read.
  const Case cases[] = {
      {"only the installed file", false, false, {}, {}, 7001, "/var/lib/tolvane-server"},
      {"the working directory's file first", true, false, {}, {}, 7003, "tolvane_server_data"},
      {"a named file wins over both", true, true, {}, {}, 7002, "tolvane_server_data"},
      {"environment over the installed file",
       false,
       false,
       {},
       {{"TOLVANE_SERVER_PORT", "7004"}},
       7004,
       "/var/lib/tolvane-server"},
      {"options over the installed file",
       false,
       false,
       {"--port", "7005", "--data-dir", "/tmp/d"},
       {},
       7005,
       "/tmp/d"},
  };
  for (const Case& c : cases) {
    // Clearing the working directory's file at the start of each case keeps one case's file out of
    // the next.
    fs::remove(kServerSettingsFile);
    if (c.cwd_file) write(fs::current_path() / kServerSettingsFile, "PORT = 7003\n");
    CommandLine cl;
    std::vector<std::string> args = c.args;
    if (c.named) {
      args.push_back("--settings");
      args.push_back((dir_ / "named.conf").string());
    }
    ASSERT_EQ(parse_command_line(args, cl), "") << c.what;
    // The environment is read through this lookup, so each case's map is consulted instead of the
    // process environment.
    const auto env = [&c](const std::string& name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    ServerSettings s;
    std::string err;
    ASSERT_TRUE(load_server_settings(cl, env, s, err, system.string())) << c.what << ": " << err;
    EXPECT_EQ(s.port, c.want_port) << c.what;
    EXPECT_EQ(s.data_dir, c.want_data_dir) << c.what;
  }

  // No file anywhere: the built-in defaults; a named file must exist.
  fs::remove(kServerSettingsFile);
  ServerSettings s;
  std::string err;
  // A missing installed file is not an error and yields the defaults, but a missing named file
  // makes loading fail.
  ASSERT_TRUE(load_server_settings(CommandLine{}, {}, s, err, (dir_ / "none.conf").string()));
  EXPECT_EQ(s.port, 8000);
  CommandLine named;
  named.settings_file = (dir_ / "missing.conf").string();
  EXPECT_FALSE(load_server_settings(named, {}, s, err, system.string()));
}

}  // namespace
}  // namespace tv::server
