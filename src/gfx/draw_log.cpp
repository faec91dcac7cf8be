#include "gfx/draw_log.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tv::gfx {
namespace {

// How far ahead a mismatch looks for the entry it may have shifted to: an
// entry added or dropped (a creature coming into view) shifts the rest.
constexpr std::size_t kLookAhead = 48;

std::int64_t area(Rect r) { return std::int64_t{r.w} * r.h; }

bool meets(Rect a, Rect b) {
  return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

// The first index after `from`, within the look-ahead, of `list` holding
// `e`; none when it is not there.
std::optional<std::size_t> find_ahead(std::span<const DrawLog::Entry> list, std::size_t from,
                                      const DrawLog::Entry& e) {
  const std::size_t to = std::min(list.size(), from + kLookAhead);
  for (std::size_t k = from + 1; k < to; ++k)
    if (list[k] == e) return k;
  return std::nullopt;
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
    const std::optional<std::size_t> in_b = find_ahead(b, j, a[i]);
    const std::optional<std::size_t> in_a = find_ahead(a, i, b[j]);
    if (in_b && (!in_a || *in_b - j <= *in_a - i)) {
      for (; j < *in_b; ++j) add_merged(out, b[j].box, most);
    } else if (in_a) {
      for (; i < *in_a; ++i) add_merged(out, a[i].box, most);
    } else {
      add_merged(out, a[i++].box, most);
      add_merged(out, b[j++].box, most);
    }
  }
  for (; i < a.size(); ++i) add_merged(out, a[i].box, most);
  for (; j < b.size(); ++j) add_merged(out, b[j].box, most);
}

}  // namespace tv::gfx
