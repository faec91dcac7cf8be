#include "gfx/text.hpp"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <stdexcept>
#include <string>

#include "gfx/blit.hpp"

namespace tv::gfx {
namespace {

// Best fontconfig match for a pattern such as "monospace:bold"; the file
// path and whether the family is monospaced.
struct Match {
  std::string file;
  std::string family;
  bool mono = false;
};

std::optional<Match> match_font(FcConfig* cfg, const char* pattern) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return std::nullopt;
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern* font = FcFontMatch(cfg, pat, &res);
  FcPatternDestroy(pat);
  if (!font) return std::nullopt;
  Match m;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int spacing = FC_PROPORTIONAL;
  if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file)
    m.file = reinterpret_cast<const char*>(file);
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
    m.family = reinterpret_cast<const char*>(family);
  if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch)
    m.mono = spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
  FcPatternDestroy(font);
  if (m.file.empty()) return std::nullopt;
  return m;
}

// The cache key of a string in a colour: four colour bytes, then the text.
// Built into a reused buffer, so a lookup of a cached label allocates nothing.
void make_cache_key(std::string& k, std::string_view text, Color c) {
  k.clear();
  k.push_back(static_cast<char>(c.r));
  k.push_back(static_cast<char>(c.g));
  k.push_back(static_cast<char>(c.b));
  k.push_back(static_cast<char>(c.a));
  k.append(text);
}

}  // namespace

namespace {

// Whether the face in `file` has fixed-width glyphs, asked of the font itself
// (fontconfig leaves the spacing out for some monospaced families). Needs
// the text layer started; without it, nothing is known.
bool file_is_fixed_width(const std::string& file) {
  if (!TTF_WasInit()) return false;
  TTF_Font* f = TTF_OpenFont(file.c_str(), 12);
  if (!f) return false;
  const bool fixed = TTF_FontFaceIsFixedWidth(f) != 0;
  TTF_CloseFont(f);
  return fixed;
}

bool is_monospaced(const Match& m) { return m.mono || file_is_fixed_width(m.file); }

}  // namespace

std::optional<FontFiles> find_monospace() {
  FcConfig* cfg = FcInitLoadConfigAndFonts();
  if (!cfg) return std::nullopt;
  // The face the game's layouts were made with, when it is installed (the
  // setup script installs it); otherwise whatever the system calls monospace.
  auto reg = match_font(cfg, kPreferredFamily);
  auto bold = match_font(cfg, (std::string(kPreferredFamily) + ":bold").c_str());
  if (!reg || reg->family != kPreferredFamily) {
    reg = match_font(cfg, "monospace");
    bold = match_font(cfg, "monospace:bold");
  }
  // Some configurations answer "monospace" with a family that is not; then
  // ask for fixed spacing outright.
  if (!reg || !is_monospaced(*reg)) reg = match_font(cfg, "monospace:spacing=mono");
  if (bold && !is_monospaced(*bold)) bold = match_font(cfg, "monospace:bold:spacing=mono");
  FcConfigDestroy(cfg);
  // fontconfig always answers with something; only a monospaced face will do.
  if (!reg || !is_monospaced(*reg)) return std::nullopt;
  FontFiles f;
  f.regular = reg->file;
  f.family = reg->family;
  f.bold = (bold && is_monospaced(*bold)) ? bold->file : reg->file;
  return f;
}

Font::Font(const std::string& path, int px, bool bold, bool synthesize_bold)
    : px_(px), bold_(bold) {
  font_ = TTF_OpenFont(path.c_str(), px);
  if (!font_) throw std::runtime_error("cannot open font " + path + ": " + TTF_GetError());
  // Without a bold face on the machine, bold is synthesised by SDL_ttf.
  if (bold && synthesize_bold) TTF_SetFontStyle(font_, TTF_STYLE_BOLD);
  TTF_SetFontHinting(font_, TTF_HINTING_NORMAL);
}

Font::~Font() {
  if (font_) TTF_CloseFont(font_);
}

const Surface& Font::render(std::string_view text, Color c) {
  make_cache_key(key_, text, c);
  auto it = cache_.find(key_);
  if (it != cache_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.surf;
  }
  Surface s;
  if (!text.empty()) {
    const std::string t(text);
    SDL_Color col{c.r, c.g, c.b, 255};
    s = Surface::adopt(TTF_RenderUTF8_Blended(font_, t.c_str(), col));
  }
  if (!s.valid()) s = Surface(0, height());
  if (c.a != 255) s.set_alpha(c.a);
  ++rasterised_;
  if (cache_.size() >= limit_ && !lru_.empty()) {
    cache_.erase(lru_.back());
    lru_.pop_back();
  }
  lru_.push_front(key_);
  auto [pos, ok] = cache_.emplace(key_, Entry{std::move(s), lru_.begin()});
  return pos->second.surf;
}

Point Font::size(std::string_view text) const {
  if (text.empty()) return Point{0, height()};
  if (auto it = sizes_.find(text); it != sizes_.end()) return it->second;
  // SDL_ttf wants a terminated string: reuse one buffer.
  size_buf_.assign(text);
  int w = 0, h = 0;
  Point p{0, height()};
  if (TTF_SizeUTF8(font_, size_buf_.c_str(), &w, &h) == 0) p = Point{w, h};
  // Bounded: a flood of distinct texts (chat, numbers) starts the memo anew.
  if (sizes_.size() >= 4096) sizes_.clear();
  sizes_.emplace(std::string(text), p);
  return p;
}

int Font::height() const { return TTF_FontHeight(font_); }
int Font::line_skip() const { return TTF_FontLineSkip(font_); }

Fonts::Fonts(FontFiles files) : files_(std::move(files)) {}

Font& Fonts::get(int px, bool bold) {
  const int key = px * 2 + (bold ? 1 : 0);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return *it->second;
  auto f = std::make_unique<Font>(bold ? files_.bold : files_.regular, px, bold,
                                  files_.bold == files_.regular);
  Font& ref = *f;
  fonts_.emplace(key, std::move(f));
  return ref;
}

void draw_text(Surface& dst, Font& f, std::string_view text, Color c, Point at) {
  if (text.empty()) return;
  blit(dst, f.render(text, c), at);
}

}  // namespace tv::gfx
