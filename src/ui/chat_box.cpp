#include "ui/chat_box.hpp"

#include <algorithm>
#include <vector>

#include "engine/clock.hpp"
#include "engine/numbers.hpp"
#include "engine/text_util.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"
#include "ui/text_edit.hpp"

namespace tv {

namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

constexpr Color kInputFill{22, 22, 32};
constexpr Color kInputBorderIdle{90, 80, 110};
constexpr Color kHint{70, 70, 70};
constexpr Color kTrack{30, 30, 40};
constexpr Color kThumbBack{80, 70, 110};  // while scrolled back
constexpr Color kThumbIdle{60, 55, 80};

bool is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offsets where each character of `s` starts, plus s.size() at the end.
std::vector<std::size_t> char_starts(std::string_view s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size();) {
    out.push_back(i);
    ++i;
    while (i < s.size() && is_cont(static_cast<unsigned char>(s[i]))) ++i;
  }
  out.push_back(s.size());
  return out;
}

// The longest start of `text`, cut between characters, that is at most
// `limit` pixels wide. Same result as dropping one character at a time from
// the end until the text fits, without measuring every length.
std::string_view fit_width(gfx::Font& font, std::string_view text, int limit) {
  if (font.width(text) <= limit) return text;
  const auto starts = char_starts(text);
  std::size_t lo = 0, hi = starts.size() - 2;  // character counts; hi does not fit
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (font.width(text.substr(0, starts[mid])) <= limit)
      lo = mid;
    else
      hi = mid - 1;
  }
  return text.substr(0, starts[lo]);
}

}  // namespace

void Chat::add(std::string_view text, Color color) {
  std::string line = "[" + get_time_label() + "] ";
  line.append(text);
  msgs_.push_back(ChatLine{std::move(line), color});
  while (msgs_.size() > static_cast<std::size_t>(MAX)) msgs_.pop_front();
  scroll_ = 0;
  ++version_;
}

std::optional<std::string> Chat::handle_event(const InputEvent& e) {
  if (e.type != EventType::KeyDown) return std::nullopt;
  // Any key that reaches an open input, or Return, may change what is shown.
  if (active_ || e.key == SDLK_RETURN) ++version_;

  if (e.key == SDLK_RETURN) {
    std::optional<std::string> sent;
    if (active_) {
      const std::string_view t = trim_space(input_);
      if (!t.empty()) sent = std::string(t);
    }
    if (sent) add("> " + *sent, C_WHITE);
    input_.clear();
    active_ = !active_;
    return sent;
  }
  if (!active_) return std::nullopt;

  if (e.key == SDLK_BACKSPACE) {
    erase_last_char(input_);
    return std::nullopt;
  }

  // Typed text: whole, valid characters only, no control characters, and
  // never more than INPUT_MAX characters in all.
  append_typed(input_, e.text, static_cast<std::size_t>(INPUT_MAX));
  return std::nullopt;
}

int Chat::visible_lines(int h) { return std::max(0, floordiv(h - 40, LINE_H)); }

Rect Chat::rect() {
  const Layout& l = layout();
  return Rect{LEFT_BORDER_W, l.game_height, l.game_width, l.chat_height};
}

bool Chat::handle_scroll(const InputEvent& e, int x, int y, int w, int h) {
  if (e.type != EventType::Wheel || e.wheel == 0) return false;
  if (!Rect{x, y, w, h}.contains(e.pos)) return false;
  const int n = static_cast<int>(msgs_.size());
  const int largest = std::max(0, n - visible_lines(h));
  // A taller box may have lowered the largest scroll since the last wheel.
  const int before = scroll_;
  const int from = std::min(scroll_, largest);
  scroll_ = e.wheel > 0 ? std::min(from + SCROLL_STEP, largest) : std::max(from - SCROLL_STEP, 0);
  if (scroll_ != before) ++version_;
  return scroll_ != before;
}

bool Chat::handle_scroll(const InputEvent& e) {
  const Rect r = rect();
  return handle_scroll(e, r.x, r.y, r.w, r.h);
}

void Chat::draw(gfx::Surface& canvas) {
  const Rect r = rect();
  draw(canvas, r.x, r.y, r.w, r.h);
}

namespace {
// The input's cursor shows in the first half of every second.
bool cursor_on(bool active) { return active && (ticks_ms() / 500) % 2 == 0; }
}  // namespace

void Chat::draw_kept(gfx::Surface& canvas, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  const bool cursor = cursor_on(active_);
  if (kept_.width() != w || kept_.height() != h || kept_version_ != version_ ||
      kept_cursor_ != cursor || repaints_ == 0) {
    if (kept_.width() != w || kept_.height() != h) kept_ = gfx::Surface(w, h);
    // Translated to the origin: every primitive lands on the same pixels
    // relative to the box. What would spill past the box's right or bottom
    // edge falls under the right panel on the canvas, so it is cut here.
    kept_.reset_clip();
    draw(kept_, 0, 0, w, h);
    kept_version_ = version_;
    kept_cursor_ = cursor;
    ++repaints_;
  }
  gfx::blit_replace(canvas, kept_, {x, y});
}

void Chat::draw(gfx::Surface& canvas, int x, int y, int w, int h) {
  gfx::Font& font = *font_;
  gfx::draw_rect(canvas, C_CHAT, Rect{x, y, w, h});
  gfx::draw_rect(canvas, C_BORDER, Rect{x, y, w, h}, 1);
  gfx::draw_text(canvas, font, "Chat", C_YELLOW, Point{x + 8, y + 4});

  // Input line.
  const int iy = y + h - 22;
  const Rect bar{x + 4, iy, w - 8, 18};
  gfx::draw_rect(canvas, kInputFill, bar);
  gfx::draw_rect(canvas, active_ ? C_YELLOW : kInputBorderIdle, bar, 1);
  const bool cursor = cursor_on(active_);
  if (cursor)
    gfx::draw_text(canvas, font, input_ + "|", C_WHITE, Point{x + 7, iy + 2});
  else if (!input_.empty())
    gfx::draw_text(canvas, font, input_, C_WHITE, Point{x + 7, iy + 2});
  if (!active_ && input_.empty())
    gfx::draw_text(canvas, font, "Enter para chatear", kHint, Point{x + 7, iy + 2});

  // Lines, newest at the bottom unless scrolled back.
  const int v = visible_lines(h);
  const int n = static_cast<int>(msgs_.size());
  const int largest = std::max(0, n - v);
  // A box made taller since the last wheel shows as far back as it can.
  const int scroll = std::clamp(scroll_, 0, largest);
  const int end = n - scroll;
  const int start = std::max(0, end - v);
  {
    gfx::ClipScope clip(canvas, Rect{x + 2, y + 18, w - 4, h - 40});
    for (int i = start; i < end; ++i) {
      const ChatLine& line = msgs_[static_cast<std::size_t>(i)];
      if (line.fitted_w != w - 16) {
        line.fitted_len = fit_width(font, line.text, w - 16).size();
        line.fitted_w = w - 16;
      }
      const std::string_view shown = std::string_view(line.text).substr(0, line.fitted_len);
      if (!shown.empty())
        gfx::draw_text(canvas, font, shown, line.color,
                       Point{x + 6, y + 20 + (i - start) * LINE_H});
    }
  }

  // Scroll bar, only when there is more than fits.
  if (n > v) {
    const int track_h = h - 40;
    gfx::draw_rect(canvas, kTrack, Rect{x + w - 8, y + 18, 6, track_h}, 0, 3);
    const int thumb_h = std::max(12, trunc_int(static_cast<double>(track_h) * v / n));
    const double back = static_cast<double>(scroll) / largest;
    const int thumb_y = y + 18 + trunc_int((track_h - thumb_h) * (1.0 - back));
    gfx::draw_rect(canvas, scroll > 0 ? kThumbBack : kThumbIdle,
                   Rect{x + w - 8, thumb_y, 6, thumb_h}, 0, 3);
  }
}

}  // namespace tv
