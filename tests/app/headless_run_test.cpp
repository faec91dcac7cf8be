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
#include "game/merchant.hpp"
#include "gfx/image.hpp"
#include "support/game_fixture.hpp"
#include "ui/dialog_window.hpp"
#include "ui/hotkey_menu.hpp"
#include "ui/trade_window.hpp"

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

namespace tv {
namespace {

// The trade and the hotkeys end to end: walk to Aldric, greet him, buy a
// potion with the coins the character brings, sell the helmet, go back to
// his words; then put "exura" on F3 and heal the wounded character with it.
TEST_F(HeadlessRun, TradesWithAldricThenCastsFromAHotkey) {
  init_world(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  // A straight walkable line of four tiles ending next to the merchant.
  const Tile m{MERCHANT_COL, MERCHANT_ROW};
  std::optional<std::pair<Tile, std::string>> approach;
  for (const auto& [dc, dr, key] : {std::tuple{-1, 0, "D"}, std::tuple{1, 0, "A"},
                                    std::tuple{0, 1, "W"}, std::tuple{0, -1, "S"}}) {
    bool ok = true;
    for (int k = 1; k <= 4; ++k)
      ok = ok && !is_solid_class(world_map()[m.row + dr * k][m.col + dc * k]);
    if (ok) {
      approach = {Tile{m.col + 4 * dc, m.row + 4 * dr}, key};
      break;
    }
  }
  ASSERT_TRUE(approach);
  const Tile start = approach->first;
  write("char.json",
        nlohmann::json{
            {"name", "Tester"},
            {"col", start.col},
            {"row", start.row},
            {"hp", 70},
            {"inventory", {{{"name", "Oro"}, {"qty", 20}}, {{"name", "Casco"}, {"qty", 1}}}}}
            .dump());
  // Where the dialog's options are for node 0 (they depend on the font).
  gfx::Fonts fonts(*gfx::find_monospace());
  DialogWindow dlg(fonts.font(), fonts.font_big());
  NPC aldric = make_merchant();
  dlg.open(aldric);
  gfx::Surface scratch(1040, 640);
  dlg.draw(scratch);
  const gfx::Point buy_opt = dlg._option_rects.at(0).center();
  const gfx::Point sell_opt = dlg._option_rects.at(1).center();
  const gfx::Point shop_row0{TradeWindow::OX + 215, TradeWindow::OY + 36 + 23};
  const gfx::Point sell_row0{TradeWindow::OX + 215, TradeWindow::OY + 36 + 18};
  const gfx::Point back = TradeWindow::BACK_BTN.center();
  const gfx::Point f3_slot = HotkeyMenu::slot_rect(2).center();
  using J = nlohmann::json;
  auto click = [](int frame, gfx::Point p) {
    return std::vector<J>{
        {{"frame", frame}, {"type", "mouse_down"}, {"button", "left"}, {"x", p.x}, {"y", p.y}},
        {{"frame", frame}, {"type", "mouse_up"}, {"button", "left"}, {"x", p.x}, {"y", p.y}}};
  };
  auto key = [](int frame, const char* name) {
    return J{{"frame", frame}, {"type", "key_down"}, {"key", name}};
  };
  J events = J::array();
  auto add = [&](std::vector<J> evs) {
    for (J& e : evs) events.push_back(std::move(e));
  };
  add({key(5, approach->second.c_str()),
       {{"frame", 120}, {"type", "key_up"}, {"key", approach->second}}});
  add({key(125, "Return"),
       {{"frame", 126}, {"type", "text"}, {"text", "hola"}},
       key(127, "Return")});
  add(click(132, buy_opt));
  add(click(135, shop_row0));  // a "Poción HP" for 5 coins
  add(click(140, back));
  add(click(143, sell_opt));
  add(click(146, sell_row0));  // the helmet
  add(click(150, back));
  add({key(155, "Escape"), key(157, "K")});
  add(click(159, f3_slot));
  add({{{"frame", 161}, {"type", "text"}, {"text", "exura"}},
       key(163, "Return"),
       key(167, "K"),
       key(170, "F3")});
  write("script.json", J{{"events", events}}.dump());
  std::string args = "--frames 180 --time 1700006500 --character " + (dir_ / "char.json").string() +
                     " --script " + (dir_ / "script.json").string() +
                     " --screenshot 138:" + (dir_ / "shop.png").string();
  const int dumps[] = {130, 138, 148, 152, 165, 175};
  for (int f : dumps)
    args += " --dump " + std::to_string(f) + ":" + (dir_ / (std::to_string(f) + ".json")).string();
  ASSERT_EQ(run(args), 0) << std::ifstream(dir_ / "out.txt").rdbuf();
  auto state = [&](int f) {
    std::ifstream in(dir_ / (std::to_string(f) + ".json"));
    return J::parse(in);
  };
  auto slot = [](const J& s, int i) { return s["inventory"][i]; };
  // Next to Aldric with his words open.
  const J greeted = state(130);
  EXPECT_EQ(manhattan(greeted["player"]["col"], greeted["player"]["row"], m.col, m.row), 1);
  EXPECT_TRUE(greeted["windows"]["dialog"]);
  // Bought: 15 coins left, the potion in the first free slot, the stock unlimited.
  const J bought = state(138);
  EXPECT_TRUE(bought["windows"]["shop"]);
  EXPECT_EQ(slot(bought, 0)["qty"], 15);
  EXPECT_EQ(slot(bought, 2)["name"], "Poción HP");
  EXPECT_EQ(bought["shop"][0]["stock"], -1);
  EXPECT_EQ(bought["windows"]["shop_message"], "Compraste Poción HP!");
  // Sold the helmet for 4 coins.
  const J sold = state(148);
  EXPECT_TRUE(sold["windows"]["sell"]);
  EXPECT_EQ(slot(sold, 0)["qty"], 19);
  EXPECT_TRUE(slot(sold, 1).is_null());
  // Back at his first words.
  const J again = state(152);
  EXPECT_TRUE(again["windows"]["dialog"]);
  EXPECT_FALSE(again["windows"]["sell"]);
  // F3 holds the heal, and casting it heals the wounded character.
  const J keyed = state(165);
  EXPECT_TRUE(keyed["windows"]["hotkey_menu"]);
  EXPECT_EQ(keyed["hotkeys"]["F3"], "exura");
  EXPECT_EQ(keyed["player"]["hp"], 70);
  const J healed = state(175);
  EXPECT_FALSE(healed["windows"]["hotkey_menu"]);
  EXPECT_EQ(healed["player"]["hp"], 100);
  EXPECT_EQ(healed["player"]["mana"], 75);
  // The screenshot shows the shop: its title colour inside the window.
  const gfx::Surface png = gfx::load_image((dir_ / "shop.png").string());
  ASSERT_TRUE(png.valid());
  EXPECT_EQ(png.get_at(TradeWindow::OX + 1, TradeWindow::OY + 100), C_BORDER);
}

}  // namespace
}  // namespace tv
