// The load bot's WebSocket frames: what it writes is what a server reads,
// and what it reads it takes whole or waits for.
#include <gtest/gtest.h>

#include <string>

#include "server/bot/ws_frames.hpp"
#include "server/frame_writer.hpp"

namespace {

using tv::bot::Frame;
using tv::bot::FrameStatus;
using tv::bot::Opcode;

// Undoes the client's masking the way a server does.
std::string unmask(const std::string& frame, std::size_t header) {
  const std::string key = frame.substr(header - 4, 4);
  std::string out = frame.substr(header);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % 4]);
  return out;
}

TEST(BotFrames, MaskedFramesCarryTheirLengthAndPayload) {
  struct Case {
    std::size_t size;
    std::size_t header;  // with the 4-byte mask key
    int length_byte;     // low 7 bits of the second byte
  };
  for (const Case& c : {Case{0, 6, 0}, Case{125, 6, 125}, Case{126, 8, 126}, Case{65535, 8, 126},
                        Case{65536, 14, 127}}) {
    std::string payload(c.size, 'a');
    for (std::size_t i = 0; i < c.size; ++i) payload[i] = static_cast<char>('a' + i % 26);
    std::string out = "x";  // appends, keeps what was there
    tv::bot::append_masked_frame(out, Opcode::kText, payload, 0x12345678u);
    std::string frame = out.substr(1);
    ASSERT_EQ(out[0], 'x');
    ASSERT_EQ(frame.size(), c.header + c.size) << c.size;
    EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0x81u);
    EXPECT_EQ(static_cast<unsigned char>(frame[1]), 0x80u | static_cast<unsigned>(c.length_byte));
    EXPECT_EQ(unmask(frame, c.header), payload) << c.size;
  }
}

TEST(BotFrames, ReadsWhatTheServerWritesOnlyOnceItIsWhole) {
  std::string stream;
  const std::string small = R"({"type":"player_move","x":3})";
  const std::string big(70000, 'z');
  tv::server::append_text_frame(stream, small);
  tv::server::append_text_frame(stream, big);
  // Every cut short of the first frame's end waits for more.
  const std::size_t first = 2 + small.size();
  Frame f;
  for (std::size_t cut = 0; cut < first; ++cut)
    ASSERT_EQ(tv::bot::read_frame(std::string_view(stream).substr(0, cut), 1 << 20, f),
              FrameStatus::kNeedMore)
        << cut;
  ASSERT_EQ(tv::bot::read_frame(stream, 1 << 20, f), FrameStatus::kComplete);
  EXPECT_EQ(f.opcode, Opcode::kText);
  EXPECT_TRUE(f.fin);
  EXPECT_EQ(f.payload, small);
  EXPECT_EQ(f.size, first);
  std::string_view rest = std::string_view(stream).substr(first);
  for (std::size_t cut : {std::size_t{1}, std::size_t{5}, rest.size() - 1})
    EXPECT_EQ(tv::bot::read_frame(rest.substr(0, cut), 1 << 20, f), FrameStatus::kNeedMore);
  ASSERT_EQ(tv::bot::read_frame(rest, 1 << 20, f), FrameStatus::kComplete);
  EXPECT_EQ(f.payload, big);
  EXPECT_EQ(f.size, rest.size());
  // Too big for the limit: refused, not waited for.
  EXPECT_EQ(tv::bot::read_frame(rest.substr(0, 10), 1000, f), FrameStatus::kBad);
}

TEST(BotFrames, RefusesFramesNoServerMaySend) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"masked", std::string("\x81\x81"
                             "abcdx",
                             7)},
      {"reserved bit", std::string("\xC1\x01x", 3)},
      {"unknown opcode", std::string("\x83\x01x", 3)},
      {"fragmented ping", std::string("\x09\x01x", 3)},
      {"long close", std::string("\x88\x7E\x00\x80", 4) + std::string(128, 'c')},
  };
  for (const Case& c : cases) {
    Frame f;
    EXPECT_EQ(tv::bot::read_frame(c.bytes, 1 << 20, f), FrameStatus::kBad) << c.what;
  }
  Frame ping;
  const std::string ping_bytes("\x89\x02hi", 4);  // the frame points into it
  ASSERT_EQ(tv::bot::read_frame(ping_bytes, 1 << 20, ping), FrameStatus::kComplete);
  EXPECT_EQ(ping.opcode, Opcode::kPing);
  EXPECT_EQ(ping.payload, "hi");
}

}  // namespace
