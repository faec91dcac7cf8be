// The frames waiting for one game-channel connection.
#include "server/outbox.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::server {
namespace {

Frame text(const std::string& s) { return std::make_shared<const std::string>(s); }

std::vector<std::string> take_all(Outbox& box) {
  std::vector<Frame> frames;
  box.take(frames);
  std::vector<std::string> out;
  out.reserve(frames.size());
  for (const Frame& f : frames) out.push_back(*f);
  return out;
}

TEST(Outbox, OneTakePerBlockAndFramesInOrder) {
  Outbox box(16);
  EXPECT_EQ(box.push(text("a"), false), Outbox::Push::kTakeNeeded);
  EXPECT_EQ(box.push(text("b"), false), Outbox::Push::kQueued);
  EXPECT_EQ(box.push(text("c"), false), Outbox::Push::kQueued);
  EXPECT_EQ(take_all(box), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(take_all(box), std::vector<std::string>{});
  // After a take the next frame schedules a new one.
  EXPECT_EQ(box.push(text("d"), false), Outbox::Push::kTakeNeeded);
  EXPECT_EQ(take_all(box), std::vector<std::string>{"d"});
}

TEST(Outbox, ANewerMonsterListSupersedesTheWaitingOne) {
  Outbox box(16);
  box.push(text("list 1"), true);
  box.push(text("move"), false);
  box.push(text("list 2"), true);
  box.push(text("chat"), false);
  box.push(text("list 3"), true);
  // Only the newest list is written, in the place of its own arrival.
  EXPECT_EQ(take_all(box), (std::vector<std::string>{"move", "chat", "list 3"}));
  // A list already taken for writing is not touched by the next one.
  box.push(text("list 4"), true);
  box.push(text("move"), false);
  EXPECT_EQ(take_all(box), (std::vector<std::string>{"list 4", "move"}));
}

TEST(Outbox, PastTheBoundItEmptiesAndShuts) {
  Outbox box(3);
  // Superseded lists hold no room.
  for (int i = 0; i < 50; ++i) EXPECT_NE(box.push(text("list"), true), Outbox::Push::kOverflow);
  EXPECT_NE(box.push(text("a"), false), Outbox::Push::kOverflow);
  EXPECT_NE(box.push(text("b"), false), Outbox::Push::kOverflow);
  EXPECT_EQ(box.push(text("c"), false), Outbox::Push::kOverflow);
  EXPECT_EQ(box.push(text("d"), false), Outbox::Push::kShut);
  EXPECT_EQ(take_all(box), std::vector<std::string>{});

  Outbox closed(3);
  closed.push(text("a"), false);
  closed.shut();
  EXPECT_EQ(closed.push(text("b"), true), Outbox::Push::kShut);
  EXPECT_EQ(take_all(closed), std::vector<std::string>{});
}

}  // namespace
}  // namespace tv::server
