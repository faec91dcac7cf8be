#pragma once
// Paces the frame loop at a fixed rate from a high-resolution clock. Frame n
// starts at base + n / fps seconds, so the fraction of a millisecond in
// 1/60 s is carried instead of being rounded away each frame. A frame that
// runs later than a whole period restarts the schedule from now: a slow
// frame slows the game down, nothing is caught up.

#include <cstdint>
#include <functional>

namespace tv {

class FramePacer {
 public:
  using NowFn = std::function<std::int64_t()>;             // nanoseconds, monotonic
  using SleepUntilFn = std::function<void(std::int64_t)>;  // returns at or after that time

  // The steady clock and a real sleep unless given.
  explicit FramePacer(int fps = 60, NowFn now = {}, SleepUntilFn sleep_until = {});

  // Returns when the next frame may start (at once for the first frame).
  void wait();

  std::int64_t frames() const { return frames_; }

 private:
  std::int64_t fps_;
  NowFn now_;
  SleepUntilFn sleep_until_;
  std::int64_t base_ = 0;  // start of frame 0 of the current schedule
  std::int64_t n_ = -1;    // frames since base_; -1 before the first wait
  std::int64_t frames_ = 0;
};

}  // namespace tv
