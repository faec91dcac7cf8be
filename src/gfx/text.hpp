#pragma once
// Text in the system monospace face, found through fontconfig.
//
// A Font renders antialiased text and caches every rendered string (keyed by
// text and colour), so a label drawn unchanged every frame is rasterised once.

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gfx/surface.hpp"

typedef struct _TTF_Font TTF_Font;

namespace tv::gfx {

struct FontFiles {
  std::string regular;
  std::string bold;
  std::string family;  // family name fontconfig reported
};

// Asks fontconfig for the system monospace face (regular and bold). Returns
// nothing when no monospaced face is found. A match whose fontconfig entry
// does not state its spacing is checked with the font itself, which needs
// the text layer (TTF_Init) started.
std::optional<FontFiles> find_monospace();

// The monospace family preferred when installed, and the Debian package that
// provides it (named in the error when no monospace face is found).
inline constexpr const char* kPreferredFamily = "DejaVu Sans Mono";
inline constexpr const char* kMonospacePackage = "fonts-dejavu-core";

class Font {
 public:
  // Opens `path` at `px` pixels; throws std::runtime_error on failure.
  // `synthesize_bold`: the file is a regular face that must be drawn bold.
  Font(const std::string& path, int px, bool bold, bool synthesize_bold = false);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The rendered string (cached). An empty string gives a 0 × height surface.
  const Surface& render(std::string_view text, Color c);
  // Width and height in pixels of the rendered string. Measured once per
  // text and remembered, so labels drawn every frame cost a lookup.
  Point size(std::string_view text) const;
  int width(std::string_view text) const { return size(text).x; }
  int height() const;
  int line_skip() const;
  int px() const { return px_; }
  bool bold() const { return bold_; }

  // Cache statistics (for tests and benchmarks).
  std::size_t cache_size() const { return cache_.size(); }
  std::size_t rasterised() const { return rasterised_; }
  void set_cache_limit(std::size_t n) { limit_ = n; }

 private:
  struct Entry {
    Surface surf;
    std::list<std::string>::iterator lru;
  };
  TTF_Font* font_ = nullptr;
  int px_ = 0;
  bool bold_ = false;
  std::size_t limit_ = 2048;
  std::size_t rasterised_ = 0;
  std::unordered_map<std::string, Entry> cache_;
  std::list<std::string> lru_;
  std::string key_;               // lookup key buffer, reused
  mutable std::string size_buf_;  // terminated copy for measuring, reused
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  mutable std::unordered_map<std::string, Point, TextHash, std::equal_to<>> sizes_;
};

// Every font the program uses, opened once from the monospace face. `get`
// opens a size on first use and keeps it.
class Fonts {
 public:
  explicit Fonts(FontFiles files);
  Font& get(int px, bool bold = false);
  // The three fonts of the game screens.
  Font& font() { return get(12, false); }
  Font& font_big() { return get(14, true); }
  Font& font_title() { return get(20, true); }
  const FontFiles& files() const { return files_; }

 private:
  FontFiles files_;
  std::unordered_map<int, std::unique_ptr<Font>> fonts_;
};

// Draws `text` with its top-left corner at `at` (ordinary transparency).
void draw_text(Surface& dst, Font& f, std::string_view text, Color c, Point at);

}  // namespace tv::gfx
