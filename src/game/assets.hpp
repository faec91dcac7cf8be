#pragma once
// Every picture the program uses, loaded once at start into one record.
//
// The loaders scale each picture to the size the game draws it at and cut
// sprite sheets into frames. A picture that cannot be read never stops the
// program: it becomes a drawn placeholder (tiles a magenta square, pictures a
// translucent magenta square, sheet rows a single orange-brown square, the
// left border a brown strip) or is left absent (splash background, play
// button, cursor, night-creature frames).

#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/constants.hpp"
#include "engine/creature.hpp"
#include "engine/player.hpp"
#include "engine/world.hpp"
#include "gfx/surface.hpp"

namespace tv {

// Placeholder colours.
inline constexpr gfx::Color TILE_PLACEHOLDER{200, 0, 200, 255};
inline constexpr gfx::Color SPRITE_PLACEHOLDER{200, 0, 200, 200};
inline constexpr gfx::Color SHEET_PLACEHOLDER{180, 60, 30, 200};
inline constexpr gfx::Color LEFT_BORDER_PLACEHOLDER{60, 40, 20, 255};

// Where the orc sheets live, relative to the asset base path.
inline constexpr std::string_view ORC_SHEET_DIR = "descargas/PNG/Orc1/Without_shadow/";

// A picture decoded when it is first needed, so that start-up never waits for
// one the first screen does not show. Reads like an optional: false when the
// file is missing or unreadable.
template <typename T>
class Deferred {
 public:
  Deferred() = default;
  explicit Deferred(std::shared_future<std::optional<T>> f) : f_(std::move(f)) {}
  const T* get() const {
    if (!f_.valid()) return nullptr;
    const std::optional<T>& v = f_.get();
    return v ? &*v : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  const T& operator*() const { return *get(); }
  const T* operator->() const { return get(); }

 private:
  std::shared_future<std::optional<T>> f_;
};

// The night-creature frames: the sheet is the largest picture by far and is
// needed only at night, so a game that starts by day never waits for it.
using NightFrames = Deferred<FrameTable>;

struct Assets {
  PlayerSprites sprites;                      // facing word → 64 × 64 player picture (untinted)
  gfx::Surface rat_spr;                       // 28 × 28
  gfx::Surface casco_spr;                     // 48 × 48, the helmet item
  TileSprites tspr;                           // tile key → 32 × 32 opaque tile
  gfx::Surface left_border;                   // 40 × 640, opaque
  Deferred<gfx::Surface> splash_bg;           // 1040 × 640, opaque; only the splash shows it
  std::optional<gfx::Surface> btn_jugar_img;  // opaque, at its own size
  std::optional<gfx::Surface> cursor_img;     // 22 × 22 with transparency
  FrameTable orc_walk, orc_idle, orc_attack;  // 48 × 48 frames per facing
  NightFrames bichito_frames;                 // four 56 × 56 frames per facing
};

struct OrcSheets {
  FrameTable walk, idle, attack;
};

// Tile key → file name, for every tile picture.
struct TileFile {
  std::string_view key;
  std::string_view file;
};
extern const std::vector<TileFile> TILE_FILES;

// Loads every picture from `base`, the asset directory written with a
// trailing path separator. A "bichito.png" that exists but cannot be decoded
// counts as missing (no night creatures) and is reported with one line on
// standard error.
Assets load_assets(const std::string& base);

// A 32 × 32 opaque tile (transparency in the file is dropped); a magenta
// square on failure.
gfx::Surface load_tile(const std::string& path);
// A size × size picture with transparency; a translucent magenta square on
// failure.
gfx::Surface load_sprite(const std::string& path, int size);
// Frames 0 … num_frames − 1 of row `row` of a sheet of frame_w × frame_h
// frames, each scaled to target_size × target_size (kept as cut when
// target_size equals frame_w). Parts outside the sheet stay transparent. On
// failure a list with one orange-brown target_size square.
std::vector<gfx::Surface> load_sheet_frames(const std::string& path, int frame_w, int frame_h,
                                            int row, int num_frames, int target_size);
// The same from a sheet already decoded (an invalid one gives the square).
std::vector<gfx::Surface> cut_sheet_frames(const gfx::Surface& sheet, int frame_w, int frame_h,
                                           int row, int num_frames, int target_size);
// The walk (6 frames), idle (4) and attack (8) tables of the orc, read from
// ORC_SHEET_DIR under the asset base path `base_path`.
OrcSheets load_orc_sheets(const std::string& base_path, int target_size = ORC_SIZE);

// A copy of `surf` with (r div 4, g div 4, b div 4) of `color` added to every
// pixel's colour, each channel saturating at 255; opacity unchanged.
gfx::Surface apply_tint(const gfx::Surface& surf, gfx::Color color);

}  // namespace tv
