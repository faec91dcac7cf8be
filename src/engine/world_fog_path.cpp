// Fog of war and the player's path search.

#include <algorithm>
#include <cstdlib>

#include "engine/world.hpp"

namespace tv {

// ---- Fog of war ----------------------------------------------------------------------

FogMap& fog_map() {
  static FogMap fog{};
  return fog;
}

namespace {
std::uint64_t g_fog_version = 0;
}  // namespace

std::uint64_t fog_version() { return g_fog_version; }

void update_fog(int pcol, int prow) {
  FogMap& fog = fog_map();
  constexpr int R = FOG_REVEAL_RADIUS;
  bool changed = false;
  for (int dr = -R; dr <= R; ++dr) {
    const int r = prow + dr;
    if (r < 0 || r >= MAP_ROWS) continue;
    for (int dc = -R; dc <= R; ++dc) {
      const int c = pcol + dc;
      if (c < 0 || c >= MAP_COLS || dr * dr + dc * dc > R * R || fog[r][c]) continue;
      fog[r][c] = 1;
      changed = true;
    }
  }
  if (changed) ++g_fog_version;
}

std::vector<int> fog_explored() {
  std::vector<int> out;
  const FogMap& fog = fog_map();
  for (int r = 0; r < MAP_ROWS; ++r)
    for (int c = 0; c < MAP_COLS; ++c)
      if (fog[r][c]) out.push_back(r * MAP_COLS + c);
  return out;
}

void mark_fog_explored(std::span<const std::int64_t> indices) {
  FogMap& fog = fog_map();
  constexpr std::int64_t kCells = std::int64_t(MAP_COLS) * MAP_ROWS;
  for (std::int64_t i : indices) {
    if (i < 0 || i >= kCells) continue;
    fog[static_cast<std::size_t>(i / MAP_COLS)][static_cast<std::size_t>(i % MAP_COLS)] = 1;
  }
  ++g_fog_version;
}

void clear_fog() {
  fog_map() = FogMap{};
  ++g_fog_version;
}

// ---- Path search -----------------------------------------------------------------------

namespace {

constexpr int kCells = MAP_COLS * MAP_ROWS;

// Work arrays reused between searches. A cell counts as visited when its
// stamp equals the current search's stamp, so nothing is cleared per call.
struct SearchScratch {
  std::vector<std::uint32_t> stamp = std::vector<std::uint32_t>(kCells, 0);
  std::vector<int> pred = std::vector<int>(kCells, -1);
  std::vector<int> queue = std::vector<int>(kCells, 0);
  std::vector<std::uint8_t> blocked = std::vector<std::uint8_t>(kCells, 0);
  std::uint32_t current = 0;
};

SearchScratch& scratch() {
  static SearchScratch s;
  return s;
}

}  // namespace

std::vector<Tile> bfs_path(int sc, int sr, int tc, int tr, const OccupiedSet& occupied,
                           int max_dist) {
  if (sc == tc && sr == tr) return {};
  // Every step stays on the map, so a start or goal off the map has no path.
  if (!in_map(sc, sr) || !in_map(tc, tr)) return {};

  SearchScratch& s = scratch();
  if (++s.current == 0) {  // stamp wrapped: forget every old mark
    std::fill(s.stamp.begin(), s.stamp.end(), 0u);
    s.current = 1;
  }
  const std::uint32_t now = s.current;

  // Which cells tile_free refuses: solid classes, then the occupied tiles.
  const WorldMap& map = world_map();
  for (int r = 0; r < MAP_ROWS; ++r)
    for (int c = 0; c < MAP_COLS; ++c)
      s.blocked[static_cast<std::size_t>(r) * MAP_COLS + static_cast<std::size_t>(c)] =
          is_solid_class(map[r][c]) ? 1 : 0;
  for (const Tile& t : occupied)
    if (in_map(t.col, t.row))
      s.blocked[static_cast<std::size_t>(t.row) * MAP_COLS + static_cast<std::size_t>(t.col)] = 1;

  const int start = sr * MAP_COLS + sc;
  const int goal = tr * MAP_COLS + tc;
  s.stamp[static_cast<std::size_t>(start)] = now;
  s.pred[static_cast<std::size_t>(start)] = -1;
  std::size_t head = 0, tail = 0;
  s.queue[tail++] = start;
  bool found = false;

  // Neighbours in the order up, down, left, right.
  static constexpr int kDc[4] = {0, 0, -1, 1};
  static constexpr int kDr[4] = {-1, 1, 0, 0};
  while (head < tail && !found) {
    const int cur = s.queue[head++];
    const int col = cur % MAP_COLS, row = cur / MAP_COLS;
    if (std::abs(col - sc) + std::abs(row - sr) >= max_dist) continue;
    for (int k = 0; k < 4; ++k) {
      const int nc = col + kDc[k], nr = row + kDr[k];
      if (!in_map(nc, nr)) continue;
      const int n = nr * MAP_COLS + nc;
      const auto ni = static_cast<std::size_t>(n);
      if (s.stamp[ni] == now) continue;
      if (n != goal && s.blocked[ni]) continue;
      s.stamp[ni] = now;
      s.pred[ni] = cur;
      // The goal's predecessor is fixed once it is entered, so the search
      // can end here with the same path as when the goal is dequeued.
      if (n == goal) {
        found = true;
        break;
      }
      s.queue[tail++] = n;
    }
  }
  if (!found) return {};

  std::vector<Tile> path;
  for (int at = goal; at != start; at = s.pred[static_cast<std::size_t>(at)])
    path.push_back(Tile{at % MAP_COLS, at / MAP_COLS});
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace tv
