/*
 * Queues one connection's outgoing frames under a mutex. At most one monster-list frame stays
 * live: a newer one empties the older slot, and take skips emptied slots. Only the first push
 * after a take returns kTakeNeeded, so the caller schedules one take per batch. More than
 * max_frames_ live frames shuts the outbox, and later pushes return kShut.
 */
#include "server/outbox.hpp"

#include <utility>

namespace tv::server {

Outbox::Push Outbox::push(Frame frame, bool monster_list) {
  std::lock_guard lock(mu_);
  if (shut_) return Push::kShut;
  if (monster_list) {
    if (monster_list_ != kNone) {
      // The slot is emptied, not erased, so the stored indexes stay valid.
      frames_[monster_list_].reset();
      --live_;
    }
    monster_list_ = frames_.size();
  }
  frames_.push_back(std::move(frame));
  ++live_;
  if (live_ > max_frames_) {
    shut_ = true;
    frames_.clear();
    live_ = 0;
    monster_list_ = kNone;
    return Push::kOverflow;
  }
  if (take_scheduled_) return Push::kQueued;
  take_scheduled_ = true;
  return Push::kTakeNeeded;
}

void Outbox::take(std::vector<Frame>& out) {
  out.clear();
  std::lock_guard lock(mu_);
  // Cleared under the lock, so the next push asks for a new take.
  take_scheduled_ = false;
  for (Frame& f : frames_)
    if (f) out.push_back(std::move(f));
  frames_.clear();
  live_ = 0;
  monster_list_ = kNone;
}

void Outbox::shut() {
  std::lock_guard lock(mu_);
  shut_ = true;
  frames_.clear();
  live_ = 0;
  monster_list_ = kNone;
}

}  // namespace tv::server
