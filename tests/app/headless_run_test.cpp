// The real program, run headless with a character file and an input script:
// walking by keys and by a double click, then a state dump and a screenshot.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/item_catalogue.hpp"
#include "engine/world.hpp"
#include "game/assets.hpp"
#include "game/merchant.hpp"
#include "gfx/image.hpp"
#include "support/game_fixture.hpp"
#include "ui/dialog_window.hpp"
#include "ui/gm_panel.hpp"
#include "ui/hotkey_menu.hpp"
#include "ui/trade_window.hpp"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch directory and a way to run the real program inside it. The
// program's data directory is the `data` folder inside that directory, so every run starts with no
// saved state from another test.
class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name go into the path, so two test processes, or two tests of
    // one binary, never write into the same directory.
    dir_ = fs::temp_directory_path() /
           ("tolvane_run_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  // Deletes the whole tree, including dumps, screenshots and out.txt. TearDown also runs after a
  // failed ASSERT, so a failing test leaves nothing behind.
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before `run` starts the program.
    std::ofstream(dir_ / name) << text;
  }
  // The program's standard output and standard error both go to out.txt through `2>&1`, so the
  // refusal tests read a single file. Seed 5 is the default; `args` is pasted into the shell line
  // as it is.
  int run(const std::string& args, int seed = 5) {
    const std::string cmd = std::string(TOLVANE_BINARY_DIR) + "/tolvane --headless --seed " +
                            std::to_string(seed) + " " + "--asset-dir " + TOLVANE_SOURCE_DIR +
                            "/assets/ --data-dir " + (dir_ / "data").string() + " " + args + " > " +
                            (dir_ / "out.txt").string() + " 2>&1";
    // `std::system` blocks until the program exits. A frame count that never ends would hang the
    // test here.
    const int rc = std::system(cmd.c_str());
    // Returns the exit status, or -1 when the program did not exit normally (for example, killed
    // by a signal). A crash can then never be mistaken for status 0 or 2.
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
  // Holding D from frame 5 to 25 walks right. The two clicks on frames 60 and 62 form the double
  // click on the tile 3 right and 2 down of the player's screen centre.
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
  // With 200 frames, frame 199 is the last one, where both the dump and the screenshot are taken.
  // The fixed `--time` keeps the time of day the same from run to run, which the "by day" pixel
  // check below depends on.
  ASSERT_EQ(run("--frames 200 --time 1700006500 --character " + (dir_ / "char.json").string() +
                " --script " + (dir_ / "script.json").string() + " --dump 199:" + dump +
                " --screenshot 199:" + shot),
            0);
  std::ifstream in(dump);
  const nlohmann::json state = nlohmann::json::parse(in);
  // Two steps right while D was held (frames 5 and 19), then the walk.
  EXPECT_EQ(state["player"]["col"], start.col + 2 + 3);
  EXPECT_EQ(state["player"]["row"], start.row + 2);
  // An empty path means the walk started by the double click had finished before frame 199.
  EXPECT_TRUE(state["auto_walk_path"].empty());
  // The first eight characters of the chat line are a prefix before the message, so only the rest
  // is compared.
  EXPECT_EQ(state["chat"]["lines"][0]["text"].get<std::string>().substr(8), "Bienvenido, Tester!");
  EXPECT_EQ(state["layout"]["game_width"], 780);

  // The screenshot covers the whole 1040×640 canvas, not only the 780-wide game area reported in
  // the layout.
  const gfx::Surface png = gfx::load_image(shot);
  ASSERT_EQ(png.width(), 1040);
  ASSERT_EQ(png.height(), 640);
  const Assets assets = load_assets(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  // A pixel of the left border must match the border asset exactly, so that part of the screen is
  // drawn unscaled and without tint.
  EXPECT_EQ(png.get_at(10, 100), assets.left_border.get_at(10, 100));
  // The tile left of the player (by day, nothing over its middle).
  const int pc = state["player"]["col"], pr = state["player"]["row"];
  // The tile 3 columns left of and 3 rows below the player. At 32 pixels per tile, its centre is
  // at (430 − 96, 255 + 96) on the canvas. The map is indexed [row][col].
  const Tile t{pc - 3, pr + 3};
  const auto key = std::string(tile_key(world_map()[t.row][t.col], t.col, t.row));
  // The compared sprite pixel (16, 16) is the middle of a 32-pixel tile. It only matches when
  // nothing such as night shading or a creature is drawn over it.
  EXPECT_EQ(png.get_at(430 - 3 * 32, 255 + 3 * 32), assets.tspr.at(key).get_at(16, 16));
}

TEST_F(HeadlessRun, ARatHuntsAndKillsAWeakCharacterAndTheDeathScreenShows) {
  init_world(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  const Tile start = testing::open_tile(10, 10);
  // A character with 1 hp dies from the first hit, so the scripted frame count is enough for the
  // rat to kill it.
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
  // `get<bool>` throws if the field is missing or not a boolean, so a missing death flag fails the
  // test rather than passing.
  ASSERT_TRUE(state["player"]["dead"].get<bool>());
  bool said = false;
  // Every chat line is scanned, because more messages may follow the death message before frame
  // 1399.
  for (const auto& l : state["chat"]["lines"])
    said |= l["text"].get<std::string>().ends_with("¡Has muerto! Perdiste 1 XP.");
  EXPECT_TRUE(said);
  const gfx::Surface png = gfx::load_image(shot);
  ASSERT_TRUE(png.valid());
  // These two pixels sit in the death box, one on its red outline and one just inside on its fill.
  EXPECT_EQ(png.get_at(361, 300), Color(180, 40, 40));  // the box's outline
  EXPECT_EQ(png.get_at(370, 300), Color(20, 10, 10));   // its fill
  // Everything else is dimmed: the panel's background at 160/255 black.
  EXPECT_LT(png.get_at(1030, 630).r, C_PANEL.r);
}

// Without a character or script the program still runs. A screenshot at frame 4, the last of five
// frames, already has the canvas size.
TEST_F(HeadlessRun, FiveFramesGiveACanvasSizedScreenshot) {
  const std::string shot = (dir_ / "out.png").string();
  ASSERT_EQ(run("--frames 5 --screenshot 4:" + shot), 0);
  const gfx::Surface png = gfx::load_image(shot);
  EXPECT_EQ(png.width(), 1040);
  EXPECT_EQ(png.height(), 640);
}

// Three ways to be refused with status 2: an unknown key name in a script, an unknown command-line
// option, and a character file that is not valid JSON.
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
  // Builds a 150000-element inventory of "Oro", writing a comma before every item but the first.
  std::string many = "{\"inventory\": [";
  for (int i = 0; i < 150000; ++i) many += i ? ",\"Oro\"" : "\"Oro\"";
  many += "]}";
  // Each case pairs a file name with its text and the expected exit status. Only "deep", with
  // 200000 nested brackets, must be refused; out-of-range numbers, wrong types, a 100000-character
  // name and a huge inventory must all play.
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
  // Escape at frame 20 makes a played character leave, and so be saved, well before the 60-frame
  // limit.
  write("esc.json", R"({"events": [{"frame": 20, "type": "key_down", "key": "Escape"}]})");
  for (const Case& c : cases) {
    write(c.name + ".json", c.text);
    // Each run overwrites out.txt, so the checks below see only that case's output.
    const int rc = run("--frames 60 --character " + (dir_ / (c.name + ".json")).string() +
                       " --script " + (dir_ / "esc.json").string());
    EXPECT_EQ(rc, c.status) << c.name;
    // Only the deep case reaches this branch. Its output must be exactly one line that names its
    // file and reports the nesting.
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
  // Tries the four sides of the merchant in turn. A side is taken when the four tiles going
  // outward from him are all walkable. For example, with dc = −1 the start is 4 columns left of
  // him and D walks right toward him.
  std::optional<std::pair<Tile, std::string>> approach;
  for (const auto& [dc, dr, key] : {std::tuple{-1, 0, "D"}, std::tuple{1, 0, "A"},
                                    std::tuple{0, 1, "W"}, std::tuple{0, -1, "S"}}) {
    bool ok = true;
    for (int k = 1; k <= 4; ++k)
      ok = ok && !is_solid_class(world_map()[m.row + dr * k][m.col + dc * k]);
    // The first side that fits wins. If none fits, `approach` stays empty and the ASSERT below
    // stops the test.
    if (ok) {
      approach = {Tile{m.col + 4 * dc, m.row + 4 * dr}, key};
      break;
    }
  }
  ASSERT_TRUE(approach);
  const Tile start = approach->first;
  // The 20 coins fill inventory slot 0 and the helmet slot 1. At 70 hp, the later heal is visible
  // in the dumps.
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
  // The test builds the same dialog the program shows, with the same fonts, to learn where its
  // option buttons land on the canvas.
  DialogWindow dlg(fonts.font(), fonts.font_big());
  NPC aldric = make_merchant();
  dlg.open(aldric);
  gfx::Surface scratch(1040, 640);
  // The option rectangles are only filled in by drawing, so `draw` must come before
  // `_option_rects` is read. `at` throws if an option is missing.
  dlg.draw(scratch);
  const gfx::Point buy_opt = dlg._option_rects.at(0).center();
  const gfx::Point sell_opt = dlg._option_rects.at(1).center();
  const gfx::Point shop_row0{TradeWindow::OX + 215, TradeWindow::OY + 36 + 23};
  const gfx::Point sell_row0{TradeWindow::OX + 215, TradeWindow::OY + 36 + 18};
  const gfx::Point back = TradeWindow::BACK_BTN.center();
  // F3 is slot index 2, counting F1 as 0.
  const gfx::Point f3_slot = HotkeyMenu::slot_rect(2).center();
  using J = nlohmann::json;
  // Press and release fall on the same frame, so each click is complete within one frame.
  auto click = [](int frame, gfx::Point p) {
    return std::vector<J>{
        {{"frame", frame}, {"type", "mouse_down"}, {"button", "left"}, {"x", p.x}, {"y", p.y}},
        {{"frame", frame}, {"type", "mouse_up"}, {"button", "left"}, {"x", p.x}, {"y", p.y}}};
  };
  // Only key presses are sent. The one key that is held, the walk, gets its own key_up below.
  auto key = [](int frame, const char* name) {
    return J{{"frame", frame}, {"type", "key_down"}, {"key", name}};
  };
  J events = J::array();
  auto add = [&](std::vector<J> evs) {
    for (J& e : evs) events.push_back(std::move(e));
  };
  // The walking key is held from frame 5 to 120. The merchant's tile blocks the last step, so the
  // player ends next to him.
  add({key(5, approach->second.c_str()),
       {{"frame", 120}, {"type", "key_up"}, {"key", approach->second}}});
  // Return opens the chat, "hola" is typed, and Return sends it. Saying this next to Aldric opens
  // his dialog, which the dump at frame 130 checks.
  add({key(125, "Return"),
       {{"frame", 126}, {"type", "text"}, {"text", "hola"}},
       key(127, "Return")});
  add(click(132, buy_opt));
  add(click(135, shop_row0));  // a "Poción HP" for 5 coins
  add(click(140, back));
  add(click(143, sell_opt));
  add(click(146, sell_row0));  // the helmet
  add(click(150, back));
  // Escape closes the trade windows and K opens the hotkey menu. Clicking the F3 slot and typing
  // "exura" with Return binds it; then K closes the menu and F3 casts.
  add({key(155, "Escape"), key(157, "K")});
  add(click(159, f3_slot));
  add({{{"frame", 161}, {"type", "text"}, {"text", "exura"}},
       key(163, "Return"),
       key(167, "K"),
       key(170, "F3")});
  write("script.json", J{{"events", events}}.dump());
  // The screenshot at frame 138 falls after the purchase, while the shop is still open.
  std::string args = "--frames 180 --time 1700006500 --character " + (dir_ / "char.json").string() +
                     " --script " + (dir_ / "script.json").string() +
                     " --screenshot 138:" + (dir_ / "shop.png").string();
  // Each dump frame sits a few frames after one step of the script: greeting, buying, selling,
  // going back, binding, casting.
  const int dumps[] = {130, 138, 148, 152, 165, 175};
  for (int f : dumps)
    args += " --dump " + std::to_string(f) + ":" + (dir_ / (std::to_string(f) + ".json")).string();
  // On failure, the program's combined output is printed with the message.
  ASSERT_EQ(run(args), 0) << std::ifstream(dir_ / "out.txt").rdbuf();
  auto state = [&](int f) {
    std::ifstream in(dir_ / (std::to_string(f) + ".json"));
    return J::parse(in);
  };
  // Returns the slot's value; an empty slot reads as null.
  auto slot = [](const J& s, int i) { return s["inventory"][i]; };
  // Next to Aldric with his words open.
  const J greeted = state(130);
  // A Manhattan distance of 1 means the player stands on a tile touching the merchant's.
  EXPECT_EQ(manhattan(greeted["player"]["col"], greeted["player"]["row"], m.col, m.row), 1);
  EXPECT_TRUE(greeted["windows"]["dialog"]);
  // Bought: 15 coins left, the potion in the first free slot, the stock unlimited.
  const J bought = state(138);
  EXPECT_TRUE(bought["windows"]["shop"]);
  // 20 coins minus the potion's 5 leaves 15.
  EXPECT_EQ(slot(bought, 0)["qty"], 15);
  EXPECT_EQ(slot(bought, 2)["name"], "Poción HP");
  EXPECT_EQ(bought["shop"][0]["stock"], -1);
  EXPECT_EQ(bought["windows"]["shop_message"], "Compraste Poción HP!");
  // Sold the helmet for 4 coins.
  const J sold = state(148);
  EXPECT_TRUE(sold["windows"]["sell"]);
  // The 15 coins plus the helmet's 4 make 19, and slot 1 is emptied by the sale.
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
  // The heal raises hp from 70 to 100 and leaves mana at 75.
  EXPECT_EQ(healed["player"]["hp"], 100);
  EXPECT_EQ(healed["player"]["mana"], 75);
  // The screenshot shows the shop: its title colour inside the window.
  const gfx::Surface png = gfx::load_image((dir_ / "shop.png").string());
  ASSERT_TRUE(png.valid());
  EXPECT_EQ(png.get_at(TradeWindow::OX + 1, TradeWindow::OY + 100), C_BORDER);
}

TEST_F(HeadlessRun, GameMasterMakesItemsAndAnOrcTeleportsAndCallsTheNight) {
  init_world(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  const Tile start = testing::open_tile(20, 20);
  // A walkable tile in the minimap's reach for the teleport.
  std::optional<Tile> dest;
  // Walks outward diagonally, d columns and d/2 rows, from d = 12 (12 columns, 6 rows) up to 39,
  // and takes the first walkable tile. The minimap maps one pixel to one tile, so the click point
  // below stays inside the map.
  for (int d = 12; d < 40 && !dest; ++d)
    if (!is_solid_class(world_map()[start.row + d / 2][start.col + d]))
      dest = Tile{start.col + d, start.row + d / 2};
  ASSERT_TRUE(dest);
  write("char.json",
        nlohmann::json{{"name", "Gema"}, {"col", start.col}, {"row", start.row}}.dump());
  // Where the panel's rows are: the catalogue's order.
  gfx::Fonts fonts(*gfx::find_monospace());
  const std::vector<std::string> names =
      build_item_catalogue(fonts.font(), gfx::Surface(48, 48)).names();
  // The panel lists items in the catalogue's order. If the potion is missing, `find` yields the
  // list's size, and the check below still requires the index to fall within the visible rows.
  const int potion =
      static_cast<int>(std::find(names.begin(), names.end(), "Poción HP") - names.begin());
  ASSERT_LT(potion, GMItemPanel::ROWS);
  // The player's tile centre is at canvas (430, 255) at the start layout;
  // the minimap's centre at (115, 115) stands for the player's tile.
  const Tile orc_tile{start.col + 2, start.row + 1};
  // At 32 pixels per tile, the player's centre plus (64, 32) is the centre of the tile 2 right and
  // 1 down, which is `orc_tile`.
  const gfx::Point on_orc_tile{430 + 64, 255 + 32};
  const gfx::Point on_minimap{115 + dest->col - start.col, 115 + dest->row - start.row};
  using J = nlohmann::json;
  auto mouse = [](int frame, const char* type, gfx::Point p, const char* button = "left") {
    return J{{"frame", frame}, {"type", type}, {"button", button}, {"x", p.x}, {"y", p.y}};
  };
  auto key = [](int frame, const char* name) {
    return J{{"frame", frame}, {"type", "key_down"}, {"key", name}};
  };
  const J events = J::array({
      key(5, "G"),
      key(8, "I"),
      mouse(10, "mouse_down", GMItemPanel::row_rect(potion).center()),
      mouse(10, "mouse_up", GMItemPanel::row_rect(potion).center()),
      key(12, "Backspace"),
      {{"frame", 13}, {"type", "text"}, {"text", "3"}},
      key(14, "Return"),
      mouse(16, "mouse_down", GMItemPanel::MONSTERS_TAB.center()),
      mouse(16, "mouse_up", GMItemPanel::MONSTERS_TAB.center()),
      mouse(18, "mouse_down", GMItemPanel::row_rect(1).center()),
      mouse(18, "mouse_up", GMItemPanel::row_rect(1).center()),
      key(20, "I"),
      mouse(22, "mouse_down", on_orc_tile, "right"),
      mouse(22, "mouse_up", on_orc_tile, "right"),
      mouse(25, "mouse_down", on_minimap),
      mouse(26, "mouse_up", on_minimap),
      key(30, "Return"),
      {{"frame", 31}, {"type", "text"}, {"text", "noche"}},
      key(32, "Return"),
  });
  write("script.json", J{{"events", events}}.dump());
  // The account is "Admin" and the character "Gema", while the variables set below list "admin"
  // and "gema". The test expects Game Master rights, so the program must match these names
  // regardless of case.
  std::string args = "--frames 400 --time 1700008200 --account Admin --character " +
                     (dir_ / "char.json").string() + " --script " +
                     (dir_ / "script.json").string() +
                     " --screenshot 15:" + (dir_ / "panel.png").string();
  const int dumps[] = {4, 6, 15, 19, 23, 27, 34, 395};
  for (int f : dumps)
    args += " --dump " + std::to_string(f) + ":" + (dir_ / (std::to_string(f) + ".json")).string();
  ::setenv("TOLVANE_ADMIN_ACCOUNTS", "root,admin", 1);
  ::setenv("TOLVANE_GM_CHAR_NAME", "gema", 1);
  // The program started by `std::system` inherits the variables set just before. They are removed
  // before the ASSERT, so a failure cannot leave them set for later tests.
  const int rc = run(args);
  ::unsetenv("TOLVANE_ADMIN_ACCOUNTS");
  ::unsetenv("TOLVANE_GM_CHAR_NAME");
  ASSERT_EQ(rc, 0) << std::ifstream(dir_ / "out.txt").rdbuf();
  auto state = [&](int f) {
    std::ifstream in(dir_ / (std::to_string(f) + ".json"));
    return J::parse(in);
  };
  auto last_line = [](const J& s) { return s["chat"]["lines"].back()["text"].get<std::string>(); };
  auto ends = [](const std::string& s, const std::string& tail) { return s.ends_with(tail); };

  // Admin rights alone do not turn on Game Master mode; the G press at frame 5 does.
  EXPECT_TRUE(state(4)["gm"]["is_admin"]);
  EXPECT_FALSE(state(4)["gm"]["gm_mode"]);
  const J on = state(6);
  EXPECT_TRUE(on["gm"]["gm_mode"]);
  EXPECT_TRUE(ends(last_line(on), "Game Master: ON"));
  // Three potions of one unit each on the player's tile; the panel stays.
  const J made = state(15);
  EXPECT_TRUE(made["gm"]["panel_open"]);
  EXPECT_EQ(made["gm"]["panel_tab"], "items");
  EXPECT_EQ(made["gm"]["panel_selected"], "Poción HP");
  EXPECT_EQ(made["gm"]["panel_qty"], "3");
  // The quantity 3 gives three separate floor items of one unit each, all on the player's tile.
  ASSERT_EQ(made["floor_items"].size(), 3u);
  for (const J& f : made["floor_items"]) {
    EXPECT_EQ(f["col"], start.col);
    EXPECT_EQ(f["row"], start.row);
    EXPECT_EQ(f["item"]["name"], "Poción HP");
    EXPECT_EQ(f["item"]["qty"], 1);
  }
  EXPECT_TRUE(ends(last_line(made), "GM: Generados 3x Poción HP en el piso."));
  // The Return pressed in the panel makes the items without opening the chat.
  EXPECT_FALSE(made["chat"]["active"]);
  // The orc chosen, then placed with the panel closed.
  const J chosen = state(19);
  EXPECT_EQ(chosen["gm"]["panel_tab"], "monsters");
  EXPECT_EQ(chosen["gm"]["spawn_monster"], J::array({"Orco", "orc"}));
  const J placed = state(23);
  EXPECT_FALSE(placed["gm"]["panel_open"]);
  // The chosen monster, by name and kind, stays selected after placing it and closing the panel.
  EXPECT_EQ(placed["gm"]["spawn_monster"], J::array({"Orco", "orc"}));
  int orcs_there = 0;
  for (const J& c : placed["creatures"])
    orcs_there += c["kind"] == "orc" && c["col"] == orc_tile.col && c["row"] == orc_tile.row;
  EXPECT_EQ(orcs_there, 1);
  EXPECT_TRUE(ends(last_line(placed), "GM: Spawneado Orco en (" + std::to_string(orc_tile.col) +
                                          "," + std::to_string(orc_tile.row) + ")"));
  // Teleported by the minimap.
  const J moved = state(27);
  EXPECT_EQ(moved["player"]["col"], dest->col);
  EXPECT_EQ(moved["player"]["row"], dest->row);
  EXPECT_TRUE(ends(last_line(moved), "GM: Teletransporte a (" + std::to_string(dest->col) + "," +
                                         std::to_string(dest->row) + ")"));
  // "noche": the blend runs from day toward night.
  const J called = state(34);
  EXPECT_TRUE(ends(last_line(called), "GM: Transición a NOCHE..."));
  // The forced blend is aiming at 1.0, while `is_night` is still false at frame 34.
  ASSERT_FALSE(called["gm"]["forced_time"].is_null());
  EXPECT_EQ(called["gm"]["forced_time"]["target"], 1.0);
  EXPECT_FALSE(called["gm"]["is_night"]);
  // Six seconds later it counts as night.
  const J night = state(395);
  // Frame 395 comes 361 frames after the call, about six seconds at 60 frames a second, and the
  // blend is then far enough along to count as night.
  EXPECT_TRUE(night["gm"]["is_night"]);
  EXPECT_GT(night["gm"]["darkness"].get<double>(), 0.5);
  const Assets assets = load_assets(std::string(TOLVANE_SOURCE_DIR) + "/assets/");
  // The night creatures are only counted when their animation frames exist in the assets.
  if (assets.bichito_frames) {
    int night_creatures = 0;
    for (const J& c : night["creatures"]) night_creatures += c["kind"] == "bichito";
    EXPECT_EQ(night_creatures, 2);
  }
  // The screenshot shows the panel: its gold frame.
  const gfx::Surface png = gfx::load_image((dir_ / "panel.png").string());
  ASSERT_TRUE(png.valid());
  // A pixel on the panel's left edge, 100 pixels down, must have the gold of its frame.
  EXPECT_EQ(png.get_at(GMItemPanel::OX, GMItemPanel::OY + 100), Color(180, 150, 30));
}

}  // namespace
}  // namespace tv
