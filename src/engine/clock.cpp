/*
 * Answers each clock from the first source available: this thread's held reading, then an injected
 * function, then the system or steady clock. ManualClock installs lambdas as the injected sources.
 */
#include "engine/clock.hpp"

#include <chrono>
#include <cmath>
#include <utility>

namespace tv {
namespace {
// Function-local statics, so the sources exist on first use by any other static code.
std::function<double()>& wall_source() {
  static std::function<double()> f;
  return f;
}
std::function<std::uint64_t()>& ticks_source() {
  static std::function<std::uint64_t()> f;
  return f;
}
// Set during static initialization; ticks_ms counts from this moment.
const auto kStart = std::chrono::steady_clock::now();

struct Held {
  int depth = 0;
  double wall = 0;
  std::uint64_t ticks = 0;
};
thread_local Held t_held;
}  // namespace

HeldClocks::HeldClocks() {
  if (t_held.depth == 0) {
    t_held.wall = wall_time();
    t_held.ticks = ticks_ms();
  }
  ++t_held.depth;
}

HeldClocks::~HeldClocks() { --t_held.depth; }

double wall_time() {
  if (t_held.depth > 0) return t_held.wall;
  if (auto& f = wall_source()) return f();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::uint64_t ticks_ms() {
  if (t_held.depth > 0) return t_held.ticks;
  if (auto& f = ticks_source()) return f();
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now() - kStart).count());
}

void set_wall_clock(std::function<double()> f) { wall_source() = std::move(f); }
void set_ticks_clock(std::function<std::uint64_t()> f) { ticks_source() = std::move(f); }

ManualClock::ManualClock(double wall_start, std::uint64_t ticks_start)
    : wall_(wall_start), ticks_exact_(static_cast<double>(ticks_start)), ticks_(ticks_start) {
  // The lambdas capture this, so every clock read must happen before the destructor clears them.
  set_wall_clock([this] { return wall_; });
  set_ticks_clock([this] { return ticks_; });
}

ManualClock::~ManualClock() {
  set_wall_clock({});
  set_ticks_clock({});
}

void ManualClock::advance(double seconds) {
  wall_ += seconds;
  ticks_exact_ += seconds * 1000.0;
  // Fractions collect in ticks_exact_ before flooring: three advances of 0.0005 s give 1.5 ms and
  // ticks 1, where flooring each step alone would stay at 0.
  ticks_ = static_cast<std::uint64_t>(std::floor(ticks_exact_));
}

}  // namespace tv
