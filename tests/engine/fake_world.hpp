#pragma once
// A small stand-in for the world, installed through set_world_functions: a
// map of the usual size where the listed tiles are solid, a switch for the
// lit test, and a log of every free-tile question asked.

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "engine/creature.hpp"
#include "engine/player.hpp"
#include "engine/world.hpp"

namespace tv {
// Readable tiles in test failure messages.
inline void PrintTo(const Tile& t, std::ostream* os) {
  *os << "(" << t.col << ", " << t.row << ")";
}
}  // namespace tv

namespace tv::testing {

struct FakeWorld {
  std::set<Tile> solid;
  bool everything_blocked = false;
  bool lit = true;
  std::vector<Tile> asked;

  FakeWorld() {
    set_world_functions(
        [this](int c, int r, const OccupiedSet& occ) {
          asked.push_back(Tile{c, r});
          if (everything_blocked) return false;
          return in_map(c, r) && !solid.contains(Tile{c, r}) && !occ.contains(Tile{c, r});
        },
        [this](int, int, const Player&) { return lit; });
  }
  ~FakeWorld() { set_world_functions({}, {}); }
  FakeWorld(const FakeWorld&) = delete;
  FakeWorld& operator=(const FakeWorld&) = delete;

  // Walls in every tile of the ring at Chebyshev distance `radius` around
  // (c, r), except the tiles listed in `gaps`.
  void ring(int c, int r, int radius, std::set<Tile> gaps = {}) {
    for (int dc = -radius; dc <= radius; ++dc)
      for (int dr = -radius; dr <= radius; ++dr)
        if (std::max(std::abs(dc), std::abs(dr)) == radius && !gaps.contains({c + dc, r + dr}))
          solid.insert(Tile{c + dc, r + dr});
  }
};

// A surface filled with one opaque colour.
inline gfx::Surface solid_surface(int w, int h, gfx::Color c) {
  gfx::Surface s(w, h);
  s.fill(c);
  return s;
}

}  // namespace tv::testing
