/*
 * One lazily built Mersenne Twister, fixed-seeded until seed_rng is called, feeds every draw
 * through standard distributions.
 */
#include "engine/random.hpp"

namespace tv {

std::mt19937& rng() {
  static std::mt19937 gen(5489u);
  return gen;
}

void seed_rng(std::uint32_t seed) { rng().seed(seed); }

int rand_int(int lo, int hi) {
  // A reversed range would break the distribution's precondition, so it yields lo instead.
  if (hi <= lo) return lo;
  std::uniform_int_distribution<int> d(lo, hi);
  return d(rng());
}

double rand_real() {
  std::uniform_real_distribution<double> d(0.0, 1.0);
  return d(rng());
}

double rand_uniform(double lo, double hi) { return lo + (hi - lo) * rand_real(); }

}  // namespace tv
