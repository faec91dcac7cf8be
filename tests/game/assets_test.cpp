// Loading the game's pictures: sizes, sheet cutting, the colour tint, and
// the placeholder each missing file leaves behind.

#include "game/assets.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/bichito_frames.hpp"
#include "gfx/blit.hpp"
#include "gfx/image.hpp"

namespace {

namespace fs = std::filesystem;
using tv::gfx::Color;
using tv::gfx::Surface;

// TOLVANE_SOURCE_DIR is given by the build; the trailing slash lets file names be appended
// directly, as load_assets and link_assets expect.
const std::string kAssets = std::string(TOLVANE_SOURCE_DIR) + "/assets/";

// A fresh directory under the system's temporary directory, removed again
// at the end of the test.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the trailing XXXXXX in the buffer with a unique name and creates the
    // directory, so the string must be writable, hence tmpl.data().
    std::string tmpl = (fs::temp_directory_path() / "tolvane_assets_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Ends in a slash, the same form as kAssets, for passing to load_assets.
  std::string base() const { return path_.string() + "/"; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

bool uniform(const Surface& s, Color c) {
  // An invalid or zero-width surface never counts as uniform, so an empty picture is not taken for
  // a placeholder.
  if (!s.valid() || s.width() == 0) return false;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (!(s.get_at(x, y) == c)) return false;
  return true;
}

bool same_pixels(const Surface& a, const Surface& b) {
  // Different sizes fail at once, before any pixel is read.
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.get_at(x, y) == b.get_at(x, y))) return false;
  return true;
}

// Every field, tile key or facing of the record that holds a placeholder.
std::set<std::string> placeholders(const tv::Assets& a) {
  // Names are spelled as in the second column of kFiles, so tests can compare the two sets
  // directly.
  std::set<std::string> out;
  for (const auto& [facing, pic] : a.sprites)
    if (uniform(pic, tv::SPRITE_PLACEHOLDER)) out.insert("sprites " + facing);
  if (uniform(a.rat_spr, tv::SPRITE_PLACEHOLDER)) out.insert("rat_spr");
  if (uniform(a.casco_spr, tv::SPRITE_PLACEHOLDER)) out.insert("casco_spr");
  for (const auto& [key, tile] : a.tspr)
    if (uniform(tile, tv::TILE_PLACEHOLDER)) out.insert("tspr " + key);
  if (uniform(a.left_border, tv::LEFT_BORDER_PLACEHOLDER)) out.insert("left_border");
  // These three fields are empty when their file is missing, instead of being filled with a
  // colour.
  if (!a.splash_bg) out.insert("splash_bg");
  if (!a.btn_jugar_img) out.insert("btn_jugar_img");
  if (!a.cursor_img) out.insert("cursor_img");
  const std::pair<const char*, const tv::FrameTable*> orc[] = {
      {"orc_walk", &a.orc_walk}, {"orc_idle", &a.orc_idle}, {"orc_attack", &a.orc_attack}};
  // An orc table is a placeholder when a facing has exactly one frame of SHEET_PLACEHOLDER colour;
  // the set keeps the name once however many facings match.
  for (const auto& [name, table] : orc)
    for (const auto& [facing, frames] : *table)
      if (frames.size() == 1 && uniform(frames[0], tv::SHEET_PLACEHOLDER)) out.insert(name);
  if (!a.bichito_frames) out.insert("bichito_frames");
  return out;
}

// Each picture file and the placeholder its absence must leave.
const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"frente copia.png", "sprites frente"},
    {"espalda copia.png", "sprites espalda"},
    {"derecha copia.png", "sprites derecha"},
    {"izquierda copia.png", "sprites izquierda"},
    {"rata.png", "rat_spr"},
    {"casco.png", "casco_spr"},
    {"pasto.JPG", "tspr 0"},
    {"pasto2.JPG", "tspr 3"},
    {"agua.JPG", "tspr agua"},
    {"agua 2.JPG", "tspr agua2"},
    {"bloque 1.JPG", "tspr b1"},
    {"bloque 2.JPG", "tspr b2"},
    {"bloque 3.JPG", "tspr b3"},
    {"piedra en el pasto.JPG", "tspr 4"},
    {"tronco de arbol talado.JPG", "tspr 5"},
    {"camino.JPG", "tspr 6"},
    {"baldosaconruna1.JPG", "tspr runa1"},
    {"baldosaconruna2.JPG", "tspr runa2"},
    {"baldosaconruna3.JPG", "tspr runa3"},
    {"baldosaconruna4.JPG", "tspr runa4"},
    {"baldosarota1.JPG", "tspr rota1"},
    {"baldosarota2.JPG", "tspr rota2"},
    {"baldosarota3.JPG", "tspr rota3"},
    {"arbol grande.png", "tspr 9"},
    {"camino a la izquierda y puente a la derecha.JPG", "tspr 10"},
    {"borde lateral izquierdo del juego.JPG", "left_border"},
    {"pantalla de espera.png", "splash_bg"},
    {"boton jugar ahora.JPG", "btn_jugar_img"},
    {"maus-cursor copia.png", "cursor_img"},
    {"descargas/PNG/Orc1/Without_shadow/orc1_walk_without_shadow.png", "orc_walk"},
    {"descargas/PNG/Orc1/Without_shadow/orc1_idle_without_shadow.png", "orc_idle"},
    {"descargas/PNG/Orc1/Without_shadow/orc1_attack_without_shadow.png", "orc_attack"},
    {"bichito.png", "bichito_frames"},
};

// Links every shipped picture except `skip` into `dir`.
void link_assets(const TempDir& dir, const std::string& skip) {
  // Symbolic links to absolute paths spare copying the pictures and still resolve from the
  // temporary directory; the nested orc folders are created first.
  for (const auto& [file, field] : kFiles) {
    if (file == skip) continue;
    const fs::path to = dir.file(file);
    fs::create_directories(to.parent_path());
    fs::create_symlink(fs::absolute(kAssets + file), to);
  }
}

class ShippedAssets : public testing::Test {
 protected:
  // The shipped pictures are loaded once for the whole suite and shared through a static pointer,
  // which is freed after the last test.
  static void SetUpTestSuite() { assets_ = new tv::Assets(tv::load_assets(kAssets)); }
  static void TearDownTestSuite() {
    delete assets_;
    assets_ = nullptr;
  }
  static tv::Assets* assets_;
};
tv::Assets* ShippedAssets::assets_ = nullptr;

TEST_F(ShippedAssets, EveryFileIsThereAndNothingElse) {
  std::set<std::string> shipped, expected;
  // Paths relative to the assets folder have the same form as the keys of kFiles, so any extra or
  // missing file shows up as a set difference.
  for (const auto& e : fs::recursive_directory_iterator(kAssets))
    if (e.is_regular_file()) shipped.insert(fs::relative(e.path(), kAssets).string());
  for (const auto& [file, field] : kFiles) expected.insert(file);
  EXPECT_EQ(shipped, expected);
}

TEST_F(ShippedAssets, LoadWithoutAnyPlaceholder) { EXPECT_TRUE(placeholders(*assets_).empty()); }

TEST_F(ShippedAssets, PicturesHaveTheSizesTheGameDrawsThemAt) {
  const tv::Assets& a = *assets_;
  // One picture for each of the four facings.
  ASSERT_EQ(a.sprites.size(), 4u);
  for (const auto& [facing, pic] : a.sprites) {
    EXPECT_EQ(pic.width(), 64) << facing;
    EXPECT_EQ(pic.height(), 64) << facing;
  }
  EXPECT_EQ(a.rat_spr.width(), 28);
  EXPECT_EQ(a.casco_spr.width(), 48);
  // Nineteen tile pictures, all at 32 × 32.
  EXPECT_EQ(a.tspr.size(), 19u);
  for (const auto& [key, tile] : a.tspr) {
    EXPECT_EQ(tile.width(), 32) << key;
    EXPECT_EQ(tile.height(), 32) << key;
  }
  EXPECT_EQ(a.left_border.width(), 40);
  EXPECT_EQ(a.left_border.height(), 640);
  ASSERT_TRUE(a.splash_bg && a.btn_jugar_img && a.cursor_img);
  EXPECT_EQ(a.splash_bg->width(), 1040);
  EXPECT_EQ(a.splash_bg->height(), 640);
  EXPECT_EQ(a.btn_jugar_img->width(), 300);
  EXPECT_EQ(a.btn_jugar_img->height(), 80);
  EXPECT_EQ(a.cursor_img->width(), 22);
  EXPECT_EQ(a.cursor_img->get_at(0, 21).a, 0) << "the cursor has a transparent background";
}

TEST_F(ShippedAssets, SheetsAreCutIntoAnimatedRowsPerFacing) {
  // Each orc sheet gives a fixed count of frames per facing: 6 walking, 4 idle, 8 attacking.
  const std::pair<const tv::FrameTable*, size_t> tables[] = {
      {&assets_->orc_walk, 6}, {&assets_->orc_idle, 4}, {&assets_->orc_attack, 8}};
  for (const auto& [table, count] : tables) {
    ASSERT_EQ(table->size(), 4u);
    for (const auto& [facing, frames] : *table) {
      ASSERT_EQ(frames.size(), count) << facing;
      for (const Surface& f : frames) EXPECT_EQ(f.width(), 48);
      // The first frame and the middle one must differ, or the row would not move; the left and
      // right facings must differ as well.
      EXPECT_FALSE(same_pixels(frames[0], frames[count / 2])) << facing << " does not animate";
    }
    EXPECT_FALSE(same_pixels(table->at("izquierda")[0], table->at("derecha")[0]));
  }
  ASSERT_TRUE(assets_->bichito_frames);
  // The night creature has four facings with four frames each, 56 pixels wide.
  ASSERT_EQ(assets_->bichito_frames->size(), 4u);
  for (const auto& [facing, frames] : *assets_->bichito_frames) {
    ASSERT_EQ(frames.size(), 4u) << facing;
    EXPECT_EQ(frames[0].width(), 56);
    EXPECT_FALSE(same_pixels(frames[0], frames[2])) << facing << " does not animate";
  }
}

TEST_F(ShippedAssets, TheTreeTileIsOpaqueWithGrassUnderItsTransparentPart) {
  const Surface raw = tv::gfx::load_image(kAssets + "arbol grande.png");
  const Surface& tile = assets_->tspr.at("9");
  int transparent = 0;
  // Over the whole 32 × 32 tile, each pixel must equal the raw picture's colour at full opacity,
  // and where the raw pixel is fully transparent that colour must be clearly green, more than 20
  // above red.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const Color t = tile.get_at(x, y), r = raw.get_at(x, y);
      EXPECT_EQ(t.a, 255);
      EXPECT_EQ(t, Color(r.r, r.g, r.b, 255));
      if (r.a == 0) {
        ++transparent;
        EXPECT_GT(t.g, t.r + 20) << "grass-green under the transparent corner at " << x << "," << y;
      }
    }
  // The raw picture must have some transparent pixels, or the green check would test nothing.
  EXPECT_GT(transparent, 0);
}

TEST(LoadAssets, EachMissingFileLeavesExactlyItsPlaceholder) {
  for (const auto& [file, field] : kFiles) {
    TempDir dir;
    link_assets(dir, file);
    // Stderr is captured to show that a plain missing file is replaced silently.
    testing::internal::CaptureStderr();
    const tv::Assets a = tv::load_assets(dir.base());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a missing file is not reported";
    // Leaving out any one file must change only its own field, so no two fields share a file.
    EXPECT_EQ(placeholders(a), std::set<std::string>{field}) << "without " << file;
  }
}

TEST(LoadAssets, WithNoFilesAtAllEverythingIsAPlaceholder) {
  TempDir dir;
  const tv::Assets a = tv::load_assets(dir.base());
  std::set<std::string> all;
  // Every field named in kFiles is expected to be a placeholder.
  for (const auto& [file, field] : kFiles) all.insert(field);
  EXPECT_EQ(placeholders(a), all);
  // Placeholders still have the drawn sizes, and every orc facing one frame.
  EXPECT_EQ(a.sprites.at("frente").width(), 64);
  // Placeholders keep the sizes the real pictures would have.
  EXPECT_EQ(a.rat_spr.width(), 28);
  EXPECT_EQ(a.casco_spr.width(), 48);
  EXPECT_EQ(a.tspr.size(), 19u);
  EXPECT_EQ(a.left_border.height(), 640);
  for (const char* facing : {"frente", "espalda", "izquierda", "derecha"}) {
    ASSERT_EQ(a.orc_walk.at(facing).size(), 1u);
    EXPECT_EQ(a.orc_walk.at(facing)[0].width(), 48);
  }
}

TEST(LoadAssets, AnUndecodableNightCreatureSheetMeansNoNightCreatures) {
  TempDir dir;
  link_assets(dir, "bichito.png");
  // The file exists but cannot be decoded as a picture.
  std::ofstream(dir.file("bichito.png")) << "not a picture";
  // The sheet is decoded when first needed; the failure is said then, once.
  testing::internal::CaptureStderr();
  const tv::Assets a = tv::load_assets(dir.base());
  EXPECT_FALSE(a.bichito_frames);
  // Reading the field twice and then finding a single line on stderr shows that the decode failure
  // is reported once, not on each use.
  EXPECT_FALSE(a.bichito_frames);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(placeholders(a), std::set<std::string>{"bichito_frames"});
  EXPECT_NE(err.find("bichito.png"), std::string::npos);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// ---- The single loaders -----------------------------------------------------------

TEST(LoadTile, ScalesToTileSizeAndDropsTransparency) {
  TempDir dir;
  Surface src(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) src.set_at(x, y, Color(x * 4, y * 5, 7, x < 32 ? 0 : 128));
  ASSERT_TRUE(tv::gfx::save_png(src, dir.file("t.png")));
  const Surface t = tv::load_tile(dir.file("t.png"));
  ASSERT_EQ(t.width(), 32);
  ASSERT_EQ(t.height(), 32);
  // Nearest neighbour: target (x, y) takes source (x·64/32, y·48/32).
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(t.get_at(x, y), Color(2 * x * 4, (y * 48 / 32) * 5, 7, 255));
}

TEST(LoadTile, MissingOrBrokenFilesGiveAMagentaSquare) {
  TempDir dir;
  // Begins with the JPEG marker bytes but holds no image.
  std::ofstream(dir.file("broken.JPG")) << "\xFF\xD8 garbage";
  for (const std::string& path : {dir.file("missing.JPG"), dir.file("broken.JPG")}) {
    const Surface t = tv::load_tile(path);
    EXPECT_EQ(t.width(), 32);
    // Both cases give the same opaque (200, 0, 200) square at tile size.
    EXPECT_TRUE(uniform(t, Color(200, 0, 200, 255))) << path;
  }
}

TEST(LoadSprite, KeepsTransparencyAndFallsBackToTranslucentMagenta) {
  TempDir dir;
  Surface src(4, 4);
  src.fill(Color(10, 20, 30, 0));
  src.set_at(3, 3, Color(250, 240, 230, 255));
  ASSERT_TRUE(tv::gfx::save_png(src, dir.file("s.png")));
  const Surface s = tv::load_sprite(dir.file("s.png"), 8);
  ASSERT_EQ(s.width(), 8);
  // Scaled from 4 to 8 pixels, the corner pixels keep both their colour and their alpha of 0 and
  // 255.
  EXPECT_EQ(s.get_at(0, 0), Color(10, 20, 30, 0));
  EXPECT_EQ(s.get_at(7, 7), Color(250, 240, 230, 255));
  const Surface missing = tv::load_sprite(dir.file("none.png"), 28);
  EXPECT_EQ(missing.width(), 28);
  // A missing sprite takes the requested width and is magenta at alpha 200, unlike the opaque tile
  // placeholder.
  EXPECT_TRUE(uniform(missing, Color(200, 0, 200, 200)));
}

// A sheet whose frame (col, row) is filled with a colour naming it.
Color frame_color(int col, int row) { return Color(40 * col + 10, 60 * row + 10, 99, 255); }

Surface sheet(int cols, int rows, int fw, int fh) {
  // The sheet is cols × fw by rows × fh pixels, each frame a solid block of frame_color(c, r).
  Surface s(cols * fw, rows * fh);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) s.fill(frame_color(c, r), tv::gfx::Rect{c * fw, r * fh, fw, fh});
  return s;
}

TEST(LoadSheetFrames, CutsOneRowAndLeavesPartsOutsideTheSheetTransparent) {
  TempDir dir;
  // Three 4 × 6 frames per row, but the last column is only half there.
  Surface s = sheet(3, 2, 4, 6);
  Surface cut(10, 12);
  // Copying the 12 × 12 sheet into a 10-wide surface keeps only columns 0 to 9, so the third frame
  // of each row keeps just its left 2 pixels.
  tv::gfx::blit_replace(cut, s, tv::gfx::Point{0, 0});
  ASSERT_TRUE(tv::gfx::save_png(cut, dir.file("sheet.png")));

  // target_size equal to frame_w: frames stay as cut.
  const auto frames = tv::load_sheet_frames(dir.file("sheet.png"), 4, 6, 1, 4, 4);
  // Four frames are asked for where only three columns exist: the third is clear from x = 2 on,
  // and the fourth lies wholly outside the sheet and is fully transparent.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].height(), 6);
  EXPECT_TRUE(uniform(frames[1], frame_color(1, 1)));
  EXPECT_EQ(frames[2].get_at(1, 0), frame_color(2, 1));
  EXPECT_EQ(frames[2].get_at(2, 0).a, 0);
  EXPECT_TRUE(uniform(frames[3], Color(0, 0, 0, 0)));

  // Another size: each frame squeezed to a square.
  const auto scaled = tv::load_sheet_frames(dir.file("sheet.png"), 4, 6, 0, 2, 8);
  // Two frames of row 0, each scaled from 4 × 6 to 8 × 8; a solid frame stays solid.
  ASSERT_EQ(scaled.size(), 2u);
  EXPECT_EQ(scaled[1].width(), 8);
  EXPECT_EQ(scaled[1].height(), 8);
  EXPECT_TRUE(uniform(scaled[1], frame_color(1, 0)));

  const auto missing = tv::load_sheet_frames(dir.file("none.png"), 64, 64, 0, 6, 48);
  // A missing sheet gives a single frame at the target width in (180, 60, 30, 200).
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].width(), 48);
  EXPECT_TRUE(uniform(missing[0], Color(180, 60, 30, 200)));
}

TEST(LoadOrcSheets, RowsFollowTheFacingsAndAMissingSheetLeavesOneFramePerFacing) {
  TempDir dir;
  const fs::path folder = dir.file("descargas/PNG/Orc1/Without_shadow");
  fs::create_directories(folder);
  ASSERT_TRUE(
      tv::gfx::save_png(sheet(6, 4, 64, 64), (folder / "orc1_walk_without_shadow.png").string()));
  ASSERT_TRUE(
      tv::gfx::save_png(sheet(8, 4, 64, 64), (folder / "orc1_attack_without_shadow.png").string()));
  const tv::OrcSheets o = tv::load_orc_sheets(dir.base(), 48);
  // Orc rows run frente, espalda, izquierda, derecha; each facing's last frame carries its own
  // row's colour, and frames shrink from 64 to 48.
  const std::pair<const char*, int> rows[] = {
      {"frente", 0}, {"espalda", 1}, {"izquierda", 2}, {"derecha", 3}};
  for (const auto& [facing, row] : rows) {
    ASSERT_EQ(o.walk.at(facing).size(), 6u);
    ASSERT_EQ(o.attack.at(facing).size(), 8u);
    EXPECT_TRUE(uniform(o.walk.at(facing)[5], frame_color(5, row))) << facing;
    EXPECT_TRUE(uniform(o.attack.at(facing)[7], frame_color(7, row))) << facing;
    EXPECT_EQ(o.walk.at(facing)[0].width(), 48);
    // No idle sheet was written, so each facing gets one placeholder frame.
    ASSERT_EQ(o.idle.at(facing).size(), 1u);
    EXPECT_TRUE(uniform(o.idle.at(facing)[0], Color(180, 60, 30, 200)));
  }
}

TEST(LoadBichitoFrames, RowsFollowTheNightCreatureFacingsAndFramesAreSqueezed) {
  TempDir dir;
  Surface s = sheet(4, 4, 424, 600);
  // The lower half of frame (1, 0) in another colour, to see the squeeze.
  s.fill(Color(255, 255, 255, 255), tv::gfx::Rect{424, 300, 424, 300});
  ASSERT_TRUE(tv::gfx::save_png(s, dir.file("bichito.png")));
  const auto t = tv::load_bichito_frames(dir.file("bichito.png"));
  ASSERT_TRUE(t);
  const std::pair<const char*, int> rows[] = {
      {"frente", 0}, {"espalda", 1}, {"derecha", 2}, {"izquierda", 3}};
  for (const auto& [facing, row] : rows) {
    const auto& frames = t->at(facing);
    ASSERT_EQ(frames.size(), 4u) << facing;
    // Frames of 424 × 600 become 56 × 56.
    EXPECT_EQ(frames[3].width(), 56);
    EXPECT_EQ(frames[3].height(), 56);
    EXPECT_TRUE(uniform(frames[3], frame_color(3, row))) << facing;
  }
  const Surface& f = t->at("frente")[1];
  // The white half starts at source row 300; target row 28 maps to 28 × 600 / 56 = 300 and row 27
  // to 289, so the edge falls between them.
  EXPECT_EQ(f.get_at(10, 27), frame_color(1, 0));
  EXPECT_EQ(f.get_at(10, 28), Color(255, 255, 255, 255));

  // A missing file and a broken PNG both give an empty result, not a placeholder table.
  EXPECT_FALSE(tv::load_bichito_frames(dir.file("none.png")));
  std::ofstream(dir.file("bad.png")) << "\x89PNG broken";
  EXPECT_FALSE(tv::load_bichito_frames(dir.file("bad.png")));
}

TEST(ApplyTint, AddsAQuarterOfTheColourSaturatingAndKeepsOpacity) {
  Surface s(3, 1);
  s.set_at(0, 0, Color(250, 100, 0, 255));
  s.set_at(1, 0, Color(10, 20, 30, 0));
  s.set_at(2, 0, Color(192, 192, 192, 77));
  const Surface white = tv::apply_tint(s, Color(255, 255, 255));
  // A quarter of 255 is 63 in whole numbers: 250 + 63 saturates at 255, 100 + 63 = 163, 0 + 63 =
  // 63, and alpha 255 is kept.
  EXPECT_EQ(white.get_at(0, 0), Color(255, 163, 63, 255));
  EXPECT_EQ(white.get_at(1, 0), Color(73, 83, 93, 0));
  EXPECT_EQ(white.get_at(2, 0), Color(255, 255, 255, 77));
  const Surface gold = tv::apply_tint(s, Color(255, 200, 90));  // "Dorado"
  // For gold the quarters are 63, 50 and 22 by integer division, so (10, 20, 30) becomes (73, 70,
  // 52) and alpha 0 stays 0.
  EXPECT_EQ(gold.get_at(1, 0), Color(73, 70, 52, 0));
  EXPECT_EQ(s.get_at(0, 0), Color(250, 100, 0, 255)) << "the source is left alone";
}

}  // namespace
