// The real program, run headless with a character file and an input script:
// walking by keys and by a double click, then a state dump and a screenshot.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/world.hpp"
#include "game/assets.hpp"
#include "gfx/image.hpp"
#include "support/game_fixture.hpp"

namespace tv {
namespace {

namespace fs = std::filesystem;

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tolvane_run_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }
  int run(const std::string& args, int seed = 5) {
    const std::string cmd = std::string(TOLVANE_BINARY_DIR) + "/tolvane --headless --seed " +
                            std::to_string(seed) + " " + "--asset-dir " + TOLVANE_SOURCE_DIR +
                            "/assets/ --data-dir " + (dir_ / "data").string() + " " + args + " > " +
                            (dir_ / "out.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  fs::path dir_;
};

TEST_F(HeadlessRun, WalksByKeysAndDoubleClickThenDumpsAndScreenshots) {
  init_world(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  const Tile start = testing::open_tile(10, 10);
  write("char.json",
        nlohmann::json{{"name", "Tester"}, {"col", start.col}, {"row", start.row}}.dump());
  // The player's tile centre is at canvas (430, 255) at the start layout.
  const int tx = 430 + 3 * 32, ty = 255 + 2 * 32;
  write("script.json",
        nlohmann::json{
            {"events",
             {{{"frame", 5}, {"type", "key_down"}, {"key", "D"}},
              {{"frame", 25}, {"type", "key_up"}, {"key", "D"}},
              {{"frame", 60}, {"type", "mouse_down"}, {"button", "left"}, {"x", tx}, {"y", ty}},
              {{"frame", 60}, {"type", "mouse_up"}, {"button", "left"}, {"x", tx}, {"y", ty}},
              {{"frame", 62}, {"type", "mouse_down"}, {"button", "left"}, {"x", tx}, {"y", ty}},
              {{"frame", 62}, {"type", "mouse_up"}, {"button", "left"}, {"x", tx}, {"y", ty}}}}}
            .dump());
  const std::string dump = (dir_ / "state.json").string();
  const std::string shot = (dir_ / "shot.png").string();
  ASSERT_EQ(run("--frames 200 --time 1700006500 --character " + (dir_ / "char.json").string() +
                " --script " + (dir_ / "script.json").string() + " --dump 199:" + dump +
                " --screenshot 199:" + shot),
            0);
  std::ifstream in(dump);
  const nlohmann::json state = nlohmann::json::parse(in);
  // Two steps right while D was held (frames 5 and 19), then the walk.
  EXPECT_EQ(state["player"]["col"], start.col + 2 + 3);
  EXPECT_EQ(state["player"]["row"], start.row + 2);
  EXPECT_TRUE(state["auto_walk_path"].empty());
  EXPECT_EQ(state["chat"]["lines"][0]["text"].get<std::string>().substr(8), "Bienvenido, Tester!");
  EXPECT_EQ(state["layout"]["game_width"], 780);

  const gfx::Surface png = gfx::load_image(shot);
  ASSERT_EQ(png.width(), 1040);
  ASSERT_EQ(png.height(), 640);
  const Assets assets = load_assets(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  EXPECT_EQ(png.get_at(10, 100), assets.left_border.get_at(10, 100));
  // The tile left of the player (by day, nothing over its middle).
  const int pc = state["player"]["col"], pr = state["player"]["row"];
  const Tile t{pc - 3, pr + 3};
  const auto key = std::string(tile_key(world_map()[t.row][t.col], t.col, t.row));
  EXPECT_EQ(png.get_at(430 - 3 * 32, 255 + 3 * 32), assets.tspr.at(key).get_at(16, 16));
}

TEST_F(HeadlessRun, ARatHuntsAndKillsAWeakCharacterAndTheDeathScreenShows) {
  init_world(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  const Tile start = testing::open_tile(10, 10);
  write(
      "char.json",
      nlohmann::json{{"name", "Tester"}, {"col", start.col}, {"row", start.row}, {"hp", 1}}.dump());
  const std::string dump = (dir_ / "state.json").string();
  const std::string shot = (dir_ / "shot.png").string();
  // With this seed a rat spawns within hunting range and reaches the player
  // in about 20 seconds of play.
  ASSERT_EQ(run("--frames 1400 --time 1700006500 --character " + (dir_ / "char.json").string() +
                    " --dump 1399:" + dump + " --screenshot 1399:" + shot,
                3),
            0);
  std::ifstream in(dump);
  const nlohmann::json state = nlohmann::json::parse(in);
  ASSERT_TRUE(state["player"]["dead"].get<bool>());
  bool said = false;
  for (const auto& l : state["chat"]["lines"])
    said |= l["text"].get<std::string>().ends_with("¡Has muerto! Perdiste 1 XP.");
  EXPECT_TRUE(said);
  const gfx::Surface png = gfx::load_image(shot);
  ASSERT_TRUE(png.valid());
  EXPECT_EQ(png.get_at(361, 300), Color(180, 40, 40));  // the box's outline
  EXPECT_EQ(png.get_at(370, 300), Color(20, 10, 10));   // its fill
  // Everything else is dimmed: the panel's background at 160/255 black.
  EXPECT_LT(png.get_at(1030, 630).r, C_PANEL.r);
}

TEST_F(HeadlessRun, FiveFramesGiveACanvasSizedScreenshot) {
  const std::string shot = (dir_ / "out.png").string();
  ASSERT_EQ(run("--frames 5 --screenshot 4:" + shot), 0);
  const gfx::Surface png = gfx::load_image(shot);
  EXPECT_EQ(png.width(), 1040);
  EXPECT_EQ(png.height(), 640);
}

TEST_F(HeadlessRun, BadInputIsRefusedWithStatus2) {
  write("bad.json", R"({"events": [{"frame": 1, "type": "key_down", "key": "NoSuchKey"}]})");
  EXPECT_EQ(run("--frames 2 --script " + (dir_ / "bad.json").string()), 2);
  EXPECT_EQ(run("--frames 2 --no-such-option"), 2);
  write("notjson.json", "{");
  EXPECT_EQ(run("--frames 2 --character " + (dir_ / "notjson.json").string()), 2);
}

TEST_F(HeadlessRun, HostileCharacterFilesPlayOrAreRefused) {
  // Each file either plays (and is saved on leaving with ESC) or is refused
  // with status 2 and one line naming it; none crashes or hangs.
  const std::string deep =
      "{\"name\": \"Hondo\", \"x\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
  std::string many = "{\"inventory\": [";
  for (int i = 0; i < 150000; ++i) many += i ? ",\"Oro\"" : "\"Oro\"";
  many += "]}";
  struct Case {
    std::string name, text;
    int status;
  } cases[] = {
      {"deep", deep, 2},
      {"huge", R"({"hp": 9e300, "max_hp": 2147483647, "xp": -2147483648, "fuerza": 2147483647,
                   "energy": 2147483647, "level": 18446744073709551615, "gold": 1e308,
                   "last_logout": 1e300, "col": -2147483648, "row": 2147483647})",
       0},
      {"types", R"({"name": 7, "hp": "mucho", "inventory": {"a": 1}, "equipment": [1, 2],
                    "fog_explored": "todo", "hotkeys": 3, "color_idx": [9]})",
       0},
      {"name", "{\"name\": \"" + std::string(100000, 'x') + "\"}", 0},
      {"many", many, 0},
  };
  write("esc.json", R"({"events": [{"frame": 20, "type": "key_down", "key": "Escape"}]})");
  for (const Case& c : cases) {
    write(c.name + ".json", c.text);
    const int rc = run("--frames 60 --character " + (dir_ / (c.name + ".json")).string() +
                       " --script " + (dir_ / "esc.json").string());
    EXPECT_EQ(rc, c.status) << c.name;
    if (c.status == 2) {
      std::ifstream in(dir_ / "out.txt");
      std::string line, all;
      int lines = 0;
      while (std::getline(in, line)) {
        ++lines;
        all += line;
      }
      EXPECT_EQ(lines, 1) << all;
      EXPECT_NE(all.find(c.name + ".json"), std::string::npos) << all;
      EXPECT_NE(all.find("nested deeper"), std::string::npos) << all;
    }
  }
}

}  // namespace
}  // namespace tv
