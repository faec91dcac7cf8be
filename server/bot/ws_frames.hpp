// WebSocket frames as a client writes and reads them (RFC 6455), for the
// load bot: after the opening handshake each bot reads whole blocks from its
// socket and handles every complete frame in them at once, as a real client
// with its own event loop would, instead of one message per turn of a loop
// shared by hundreds of bots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::bot {

enum class Opcode : std::uint8_t {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xA,
};

// Appends one final frame with its payload masked by `mask` (a client must
// mask every frame it sends).
void append_masked_frame(std::string& out, Opcode opcode, std::string_view payload,
                         std::uint32_t mask);

// One frame found at the start of a buffer.
struct Frame {
  bool fin = true;
  Opcode opcode = Opcode::kText;
  std::string_view payload;  // points into the buffer, unmasked
  std::size_t size = 0;      // bytes of the buffer the frame takes
};

enum class FrameStatus { kComplete, kNeedMore, kBad };

// Reads the frame at the start of `data` (from a server, so unmasked).
// kNeedMore: the frame is not all there yet. kBad: a masked frame, reserved
// bits or opcodes, a control frame that is fragmented or longer than 125
// bytes, or a payload over `max_payload`.
FrameStatus read_frame(std::string_view data, std::size_t max_payload, Frame& out);

}  // namespace tv::bot
