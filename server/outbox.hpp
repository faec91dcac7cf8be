#pragma once
// The frames waiting for one game-channel connection. Senders on any network
// thread push; the connection's strand takes everything waiting in one go
// and writes it as one block. Pushing tells the sender whether it must
// schedule that take (once per block, not once per frame).

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tv::server {

using Frame = std::shared_ptr<const std::string>;

class Outbox {
 public:
  enum class Push {
    kQueued,      // a take is already scheduled
    kTakeNeeded,  // the caller schedules a take
    kOverflow,    // more than the bound waits: the caller closes the connection
    kShut,        // closed: dropped
  };

  explicit Outbox(std::size_t max_frames) : max_frames_(max_frames) {}

  // Queues a frame. A monster list drops the one still waiting, if any: the
  // host's newest list supersedes the older ones. Past `max_frames` waiting
  // the outbox empties and shuts, so a client that does not read cannot
  // make the server hold an unbounded amount of memory.
  Push push(Frame frame, bool monster_list);
  // Moves the waiting frames, in order, into `out` (cleared first) and lets
  // the next push schedule a take again.
  void take(std::vector<Frame>& out);
  // Drops what waits; later pushes are dropped too.
  void shut();

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::size_t max_frames_;
  std::mutex mu_;
  std::vector<Frame> frames_;         // superseded monster lists are null
  std::size_t live_ = 0;              // frames that are not null
  std::size_t monster_list_ = kNone;  // where the waiting monster list is
  bool take_scheduled_ = false;
  bool shut_ = false;
};

}  // namespace tv::server
