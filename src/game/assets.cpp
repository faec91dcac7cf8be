/*
 * Loads the game's pictures from a base directory into an Assets bundle: player facings, single
 * sprites, tiles keyed by TILE_FILES, the left border, the splash screen, the button, the cursor,
 * orc animations and night-creature frames. Unreadable tiles, sprites, sheets and the border are
 * replaced by filled placeholder surfaces of the expected size, while the button and cursor are
 * simply left unset. The splash and the night-creature frames sit behind deferred shared futures,
 * so they are decoded on the first get and every copy shares the result. Each orc sheet is decoded
 * once and cut per facing by cut_sheet_frames.
 */
#include "game/assets.hpp"

#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "engine/bichito_frames.hpp"
#include "gfx/blit.hpp"
#include "gfx/image.hpp"

namespace tv {
namespace {

constexpr int kCascoSize = 48;
constexpr int kCursorSize = 22;
constexpr int kLeftBorderH = LOGICAL_H;

// A picture read as an opaque image (its transparency dropped); invalid when
// the file cannot be read.
gfx::Surface load_opaque(const std::string& path) {
  gfx::Surface img = gfx::load_image(path);
  // A zero-size image is treated the same as an unreadable file.
  if (!img.valid() || img.width() <= 0 || img.height() <= 0) return gfx::Surface();
  return gfx::opaque_copy(img);
}

gfx::Surface filled(int w, int h, gfx::Color c) {
  gfx::Surface s(w, h);
  s.fill(c);
  return s;
}

}  // namespace

// The first field is the key in Assets::tspr. Water, wall, rune and broken tiles get one key per
// picture variant.
const std::vector<TileFile> TILE_FILES = {
    {"0", "pasto.JPG"},
    {"3", "pasto2.JPG"},
    {"agua", "agua.JPG"},
    {"agua2", "agua 2.JPG"},
    {"b1", "bloque 1.JPG"},
    {"b2", "bloque 2.JPG"},
    {"b3", "bloque 3.JPG"},
    {"4", "piedra en el pasto.JPG"},
    {"5", "tronco de arbol talado.JPG"},
    {"6", "camino.JPG"},
    {"runa1", "baldosaconruna1.JPG"},
    {"runa2", "baldosaconruna2.JPG"},
    {"runa3", "baldosaconruna3.JPG"},
    {"runa4", "baldosaconruna4.JPG"},
    {"rota1", "baldosarota1.JPG"},
    {"rota2", "baldosarota2.JPG"},
    {"rota3", "baldosarota3.JPG"},
    {"9", "arbol grande.png"},
    {"10", "camino a la izquierda y puente a la derecha.JPG"},
};

gfx::Surface load_tile(const std::string& path) {
  gfx::Surface img = load_opaque(path);
  // On failure this gives a TILE_PLACEHOLDER square of the usual tile size.
  if (!img.valid()) return filled(TILE_SIZE, TILE_SIZE, TILE_PLACEHOLDER);
  return gfx::scale(img, TILE_SIZE, TILE_SIZE);
}

// Unlike load_tile, this keeps transparency. The image is stretched to size × size whatever its
// aspect.
gfx::Surface load_sprite(const std::string& path, int size) {
  gfx::Surface img = gfx::load_image(path);
  if (!img.valid() || img.width() <= 0 || img.height() <= 0)
    return filled(size, size, SPRITE_PLACEHOLDER);
  return gfx::scale(img, size, size);
}

std::vector<gfx::Surface> load_sheet_frames(const std::string& path, int frame_w, int frame_h,
                                            int row, int num_frames, int target_size) {
  return cut_sheet_frames(gfx::load_image(path), frame_w, frame_h, row, num_frames, target_size);
}

std::vector<gfx::Surface> cut_sheet_frames(const gfx::Surface& sheet, int frame_w, int frame_h,
                                           int row, int num_frames, int target_size) {
  std::vector<gfx::Surface> frames;
  // Failure yields a single placeholder frame, not num_frames frames, so the vector's size is what
  // tells how many frames exist.
  if (!sheet.valid() || frame_w <= 0 || frame_h <= 0) {
    frames.push_back(filled(target_size, target_size, SHEET_PLACEHOLDER));
    return frames;
  }
  for (int i = 0; i < num_frames; ++i) {
    gfx::Surface frame(frame_w, frame_h);
    // Frame i is taken at x = i·frame_w, y = row·frame_h. For example, 64-pixel frames with row 2
    // and i = 3 start at (192, 128).
    gfx::blit_replace(frame, sheet, gfx::Point{0, 0},
                      gfx::Rect{i * frame_w, row * frame_h, frame_w, frame_h});
    // Frames are scaled to a target_size square only when frame_w differs from target_size.
    if (target_size != frame_w) frame = gfx::scale(frame, target_size, target_size);
    frames.push_back(std::move(frame));
  }
  return frames;
}

OrcSheets load_orc_sheets(const std::string& base_path, int target_size) {
  // The base path is joined by plain string concatenation.
  const std::string dir = base_path + std::string(ORC_SHEET_DIR);
  // Each sheet is decoded once and cut for every facing.
  const gfx::Surface walk = gfx::load_image(dir + "orc1_walk_without_shadow.png");
  const gfx::Surface idle = gfx::load_image(dir + "orc1_idle_without_shadow.png");
  const gfx::Surface attack = gfx::load_image(dir + "orc1_attack_without_shadow.png");
  OrcSheets out;
  for (std::string_view facing : FACINGS) {
    const int row = ORC_DIR_ROW(facing);
    const std::string key(facing);
    // Each facing gets 6 walk, 4 idle and 8 attack frames, keyed by the facing name.
    out.walk.emplace(key, cut_sheet_frames(walk, ORC_FRAME_W, ORC_FRAME_H, row, 6, target_size));
    out.idle.emplace(key, cut_sheet_frames(idle, ORC_FRAME_W, ORC_FRAME_H, row, 4, target_size));
    out.attack.emplace(key,
                       cut_sheet_frames(attack, ORC_FRAME_W, ORC_FRAME_H, row, 8, target_size));
  }
  return out;
}

gfx::Surface apply_tint(const gfx::Surface& surf, gfx::Color color) {
  gfx::Surface out = surf.copy();
  // Adds a quarter of each tint channel and clamps at 255, leaving alpha alone. For example, red
  // 200 with tint red 255 gives 200 + 63 = 263, which becomes 255.
  const std::uint32_t add[3] = {std::uint32_t(color.r / 4), std::uint32_t(color.g / 4),
                                std::uint32_t(color.b / 4)};
  for (int y = 0; y < out.height(); ++y) {
    std::uint32_t* p = out.row(y);
    for (int x = 0; x < out.width(); ++x) {
      std::uint32_t v = p[x] & 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;  // red, green, blue
        const std::uint32_t ch = ((p[x] >> shift) & 0xFF) + add[c];
        v |= (ch > 255 ? 255u : ch) << shift;
      }
      p[x] = v;
    }
  }
  return out;
}

Assets load_assets(const std::string& base) {
  Assets a;
  static constexpr std::pair<std::string_view, std::string_view> kPlayer[] = {
      {"frente", "frente copia.png"},
      {"espalda", "espalda copia.png"},
      {"derecha", "derecha copia.png"},
      {"izquierda", "izquierda copia.png"},
  };
  // Player sprites are keyed by facing name.
  for (const auto& [facing, file] : kPlayer)
    a.sprites.emplace(std::string(facing), load_sprite(base + std::string(file), SPRITE_SIZE));
  a.rat_spr = load_sprite(base + "rata.png", RAT_SIZE);
  a.casco_spr = load_sprite(base + "casco.png", kCascoSize);
  for (const TileFile& t : TILE_FILES)
    a.tspr.emplace(std::string(t.key), load_tile(base + std::string(t.file)));

  gfx::Surface border = load_opaque(base + "borde lateral izquierdo del juego.JPG");
  a.left_border = border.valid() ? gfx::scale(border, LEFT_BORDER_W, kLeftBorderH)
                                 : filled(LEFT_BORDER_W, kLeftBorderH, LEFT_BORDER_PLACEHOLDER);
  // The deferred task runs on the first get on the calling thread. It yields an empty optional
  // when the picture cannot be read.
  a.splash_bg = Deferred<gfx::Surface>(
      std::async(std::launch::deferred, [path = base + "pantalla de espera.png"] {
        std::optional<gfx::Surface> out;
        if (gfx::Surface splash = load_opaque(path); splash.valid())
          out = gfx::scale(splash, LOGICAL_W, LOGICAL_H);
        return out;
      }).share());
  // When the file is missing, the button and cursor keep the defaults they have in Assets.
  if (gfx::Surface button = load_opaque(base + "boton jugar ahora.JPG"); button.valid())
    a.btn_jugar_img = std::move(button);
  if (gfx::Surface cursor = gfx::load_image(base + "maus-cursor copia.png");
      cursor.valid() && cursor.width() > 0 && cursor.height() > 0)
    a.cursor_img = gfx::scale(cursor, kCursorSize, kCursorSize);

  OrcSheets orc = load_orc_sheets(base, ORC_SIZE);
  a.orc_walk = std::move(orc.walk);
  a.orc_idle = std::move(orc.idle);
  a.orc_attack = std::move(orc.attack);

  // Night creatures exist only when their sheet does; a sheet that is there
  // but unreadable is treated the same way, and said so once.
  const std::string sheet = base + "bichito.png";
  // With an error_code, a failed check counts as absent instead of throwing, and bichito_frames
  // keeps its default.
  std::error_code ec;
  if (std::filesystem::exists(sheet, ec)) {
    // Decoding, and the message on failure, happen on the first get. Because the future is shared,
    // they happen only once.
    a.bichito_frames = NightFrames(std::async(std::launch::deferred, [sheet] {
                                     auto frames = load_bichito_frames(sheet, BICHITO_SIZE);
                                     if (!frames)
                                       std::cerr << "tolvane: cannot decode " << sheet
                                                 << "; there will be no night creatures\n";
                                     return frames;
                                   }).share());
  }
  return a;
}

}  // namespace tv
