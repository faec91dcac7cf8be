#pragma once
// The program-wide pseudo-random source for gameplay. Seeded once at start
// (--seed N, or from the clock); tests seed it to get repeatable runs.

#include <cstdint>
#include <random>
#include <span>

namespace tv {

std::mt19937& rng();
void seed_rng(std::uint32_t seed);

// A whole number in [lo, hi], both ends included.
int rand_int(int lo, int hi);
// A real in [0, 1).
double rand_real();
// A real in [lo, hi].
double rand_uniform(double lo, double hi);

template <typename T>
const T& rand_choice(std::span<const T> items) {
  return items[static_cast<std::size_t>(rand_int(0, static_cast<int>(items.size()) - 1))];
}

}  // namespace tv
