#include "gfx/draw_log.hpp"

#include <algorithm>
#include <cstdint>

namespace tv::gfx {
namespace {

// How far ahead a mismatch looks for the entry it may have shifted to: an
// entry added or dropped (a creature coming into view) shifts the rest.
constexpr std::size_t kLookAhead = 48;

std::int64_t area(Rect r) { return std::int64_t{r.w} * r.h; }

bool meets(Rect a, Rect b) {
  return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

// The first index in [from, to) of `list` holding `e`, or `to`.
std::size_t find(std::span<const DrawLog::Entry> list, std::size_t from, std::size_t to,
                 const DrawLog::Entry& e) {
  for (std::size_t k = from; k < to; ++k)
    if (list[k] == e) return k;
  return to;
}

}  // namespace

void add_merged(std::vector<Rect>& rects, Rect r, std::size_t most) {
  if (r.empty()) return;
  // Merging may make the merged rectangle meet others: merge those too.
  for (;;) {
    auto hit = std::find_if(rects.begin(), rects.end(), [&](Rect o) { return meets(o, r); });
    if (hit == rects.end()) break;
    r = union_of(r, *hit);
    rects.erase(hit);
  }
  if (rects.size() < std::max<std::size_t>(most, 1)) {
    rects.push_back(r);
    return;
  }
  auto best = std::min_element(rects.begin(), rects.end(), [&](Rect a, Rect b) {
    return area(union_of(a, r)) - area(a) < area(union_of(b, r)) - area(b);
  });
  const Rect merged = union_of(*best, r);
  rects.erase(best);
  add_merged(rects, merged, most);
}

// The entries are matched in order (a common subsequence of the two lists);
// every entry left unmatched is damage. A pixel outside the damage is then
// touched only by matched entries, the same in the same order.
void damage_between(const DrawLog& before, const DrawLog& now, std::size_t most,
                    std::vector<Rect>& out) {
  out.clear();
  out.reserve(std::max<std::size_t>(most, 1));  // once: no allocation in later frames
  const std::span<const DrawLog::Entry> a = before.entries(), b = now.entries();
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) {
      ++i;
      ++j;
      continue;
    }
    const std::size_t in_b = find(b, j + 1, std::min(b.size(), j + kLookAhead), a[i]);
    const std::size_t in_a = find(a, i + 1, std::min(a.size(), i + kLookAhead), b[j]);
    const bool found_b = in_b < std::min(b.size(), j + kLookAhead);
    const bool found_a = in_a < std::min(a.size(), i + kLookAhead);
    if (found_b && (!found_a || in_b - j <= in_a - i)) {
      for (; j < in_b; ++j) add_merged(out, b[j].box, most);
    } else if (found_a) {
      for (; i < in_a; ++i) add_merged(out, a[i].box, most);
    } else {
      add_merged(out, a[i++].box, most);
      add_merged(out, b[j++].box, most);
    }
  }
  for (; i < a.size(); ++i) add_merged(out, a[i].box, most);
  for (; j < b.size(); ++j) add_merged(out, b[j].box, most);
}

}  // namespace tv::gfx
