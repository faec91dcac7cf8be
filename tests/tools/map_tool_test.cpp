// tolvane-map as a program: export, then check the file as the game would.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/world.hpp"

namespace tv {
namespace {

namespace fs = std::filesystem;

const fs::path kTool = fs::path(TOLVANE_BINARY_DIR) / "tools" / "tolvane-map";

struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs the tool with arguments (quoted for the shell) and collects stdout.
ToolRun run_tool(const std::vector<std::string>& args) {
  // Single quotes keep each path containing spaces as one shell word.
  std::string cmd = "'" + kTool.string() + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  // Only stdout is captured; stderr is discarded.
  cmd += " 2>/dev/null";
  ToolRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  // A popen failure leaves status -1, which matches no expected exit code.
  if (!p) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = ::pclose(p);
  // Only a normal exit yields a code; death by signal gives -1.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class MapToolTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kTool)) << "build the tolvane-map target first";
    // The process id separates concurrent test processes; remove_all clears leftovers from an
    // earlier run with the same id.
    dir_ = fs::temp_directory_path() / ("tolvane_maptool_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(MapToolTest, ExportedWorldChecksAndLoadsBackIdentically) {
  const fs::path map = dir_ / "mapa.tmj";
  const ToolRun ex = run_tool({"export", map.string()});
  ASSERT_EQ(ex.status, 0) << ex.out;
  // Only the map itself is left behind, no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  const auto grid = _load_tiled_map(map);
  ASSERT_TRUE(grid);
  // The loaded grid must equal the generated one, so the export loses nothing.
  EXPECT_EQ(*grid, _generate_world_map());

  const ToolRun ck = run_tool({"check", map.string()});
  EXPECT_EQ(ck.status, 0);
  EXPECT_NE(ck.out.find("accepted"), std::string::npos) << ck.out;
  EXPECT_NE(ck.out.find("6301"), std::string::npos) << ck.out;
  EXPECT_NE(ck.out.find("1423"), std::string::npos) << ck.out;
}

TEST_F(MapToolTest, ExportReplacesAnExistingFile) {
  const fs::path map = dir_ / "mapa.json";
  // A file that is not even JSON is already there; export must replace it, not refuse.
  std::ofstream(map) << "old";
  ASSERT_EQ(run_tool({"export", map.string()}).status, 0);
  EXPECT_TRUE(_load_tiled_map(map));
}

TEST_F(MapToolTest, CheckNamesTheReasonOfARefusal) {
  const fs::path map = dir_ / "mapa.tmj";
  // A tile layer with width 100, height 96 and no data; check must exit 1 and quote those
  // dimensions.
  std::ofstream(map) << R"({"layers":[{"type":"tilelayer","width":100,"height":96,"data":[]}]})";
  const ToolRun r = run_tool({"check", map.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("rejected"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("100 x 96"), std::string::npos) << r.out;
}

TEST_F(MapToolTest, CheckOfADirectoryNamesWhatTheGameUses) {
  // A directory whose mapa.tmj is "{}" still checks with status 0, reporting the generated world.
  std::ofstream(dir_ / "mapa.tmj") << "{}";
  ToolRun r = run_tool({"check", dir_.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("generated world"), std::string::npos) << r.out;

  // Once a valid mapa.json sits beside it, the report names that file as the one used.
  ASSERT_EQ(run_tool({"export", (dir_ / "mapa.json").string()}).status, 0);
  r = run_tool({"check", dir_.string()});
  EXPECT_NE(r.out.find("the game uses " + (dir_ / "mapa.json").string()), std::string::npos)
      << r.out;
}

TEST_F(MapToolTest, BadUseAndUnwritableTargetFail) {
  // Usage errors (no arguments, unknown command) exit 2; exporting into a missing directory exits
  // 1.
  EXPECT_EQ(run_tool({}).status, 2);
  EXPECT_EQ(run_tool({"frobnicate", "x"}).status, 2);
  EXPECT_EQ(run_tool({"export", (dir_ / "no" / "such" / "dir.tmj").string()}).status, 1);
}

}  // namespace
}  // namespace tv
