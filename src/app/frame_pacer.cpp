/*
 * Implements the pacer with the steady clock and a real sleep as defaults, both replaceable
 * through the constructor. Each wait counts the frame; the first call only anchors the schedule,
 * and later calls sleep until base_ plus n_ periods.
 */
#include "app/frame_pacer.hpp"

#include <chrono>
#include <thread>

namespace tv {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

std::int64_t steady_now_ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void steady_sleep_until(std::int64_t t) {
  using namespace std::chrono;
  std::this_thread::sleep_until(steady_clock::time_point(nanoseconds(t)));
}

}  // namespace

FramePacer::FramePacer(int fps, NowFn now, SleepUntilFn sleep_until)
    : fps_(fps > 0 ? fps : 60),
      now_(now ? std::move(now) : NowFn(steady_now_ns)),
      sleep_until_(sleep_until ? std::move(sleep_until) : SleepUntilFn(steady_sleep_until)) {}

void FramePacer::wait() {
  ++frames_;
  const std::int64_t now = now_();
  if (n_ < 0) {
    base_ = now;
    n_ = 0;
    return;
  }
  ++n_;
  // Each target is worked out from the frame count, with the multiplication before the division,
  // so rounding never adds up: at 60 fps frame 1 is base_ + 16666666 ns and frame 3 is base_ +
  // 50000000 ns.
  const std::int64_t target = base_ + n_ * kNsPerSecond / fps_;
  if (now < target) {
    sleep_until_(target);
  } else if (now - target > kNsPerSecond / fps_) {
    // More than a whole frame late: start a new schedule from now.
    base_ = now;
    n_ = 0;
  }
}

}  // namespace tv
