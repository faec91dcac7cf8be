#include "app/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace tv {
namespace {

// A clock that only moves when the pacer sleeps or a frame "works".
struct FakeTime {
  std::int64_t now = 5'000;
  FramePacer pacer{60, [this] { return now; },
                   [this](std::int64_t t) {
                     if (t > now) now = t;
                   }};
};

TEST(FramePacer, SixtyFramesPerSecondWithTheFractionCarried) {
  FakeTime t;
  for (int i = 0; i < 1201; ++i) t.pacer.wait();
  // 1200 periods after the first frame: exactly 20 s, not 1200 × 16 ms.
  EXPECT_EQ(t.now - 5'000, 20'000'000'000);
}

TEST(FramePacer, ASlowFrameIsNotCaughtUp) {
  FakeTime t;
  t.pacer.wait();  // frame 0 at 5000 ns
  t.pacer.wait();  // frame 1 one period later
  const std::int64_t f1 = t.now;
  t.now += 100'000'000;  // a frame of 100 ms
  t.pacer.wait();        // starts at once, late
  EXPECT_EQ(t.now, f1 + 100'000'000);
  const std::int64_t late = t.now;
  t.pacer.wait();  // then one whole period after the late frame, not earlier
  EXPECT_EQ(t.now, late + 1'000'000'000 / 60);
}

TEST(FramePacer, ASlightlyLateFrameKeepsTheSchedule) {
  FakeTime t;
  t.pacer.wait();
  const std::int64_t start = t.now;
  t.now += 20'000'000;  // 20 ms of work: late, but by less than a period
  t.pacer.wait();
  t.pacer.wait();
  EXPECT_EQ(t.now, start + 2 * 1'000'000'000LL / 60);
}

}  // namespace
}  // namespace tv
