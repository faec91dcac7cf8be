#pragma once
// The program's two clocks, injectable so that tests and headless runs can
// set the time: the wall clock (seconds since the Unix epoch, with fraction)
// and a millisecond clock counting from start.

#include <cstdint>
#include <functional>

namespace tv {

double wall_time();
std::uint64_t ticks_ms();

// Replace the sources; an empty function restores the real clock.
void set_wall_clock(std::function<double()> f);
void set_ticks_clock(std::function<std::uint64_t()> f);

// Holds both clocks, for the thread that made it, at their readings when it
// was made until it is gone: a frame drawn in several passes reads one time
// in all of them. Holds nest (the outermost one sets the time).
class HeldClocks {
 public:
  HeldClocks();
  ~HeldClocks();
  HeldClocks(const HeldClocks&) = delete;
  HeldClocks& operator=(const HeldClocks&) = delete;
};

// A manual clock for tests and headless runs: installs itself on
// construction, restores the real clocks when destroyed.
class ManualClock {
 public:
  explicit ManualClock(double wall_start = 0.0, std::uint64_t ticks_start = 0);
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  void set_wall(double t) { wall_ = t; }
  void set_ticks(std::uint64_t ms) { ticks_ = ms; }
  // Advances both clocks by `seconds`.
  void advance(double seconds);
  double wall() const { return wall_; }
  std::uint64_t ticks() const { return ticks_; }

 private:
  double wall_;
  double ticks_exact_;
  std::uint64_t ticks_;
};

}  // namespace tv
