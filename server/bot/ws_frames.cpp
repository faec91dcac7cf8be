#include "server/bot/ws_frames.hpp"

namespace tv::bot {

void append_masked_frame(std::string& out, Opcode opcode, std::string_view payload,
                         std::uint32_t mask) {
  const std::uint64_t n = payload.size();
  out.push_back(static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode)));
  if (n < 126) {
    out.push_back(static_cast<char>(0x80 | n));
  } else if (n <= 0xFFFF) {
    out.push_back(static_cast<char>(0x80 | 126));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
    out.push_back(static_cast<char>(n & 0xFF));
  } else {
    out.push_back(static_cast<char>(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((n >> shift) & 0xFF));
  }
  const unsigned char key[4] = {
      static_cast<unsigned char>(mask >> 24), static_cast<unsigned char>(mask >> 16),
      static_cast<unsigned char>(mask >> 8), static_cast<unsigned char>(mask)};
  out.append(reinterpret_cast<const char*>(key), 4);
  const std::size_t start = out.size();
  out.append(payload);
  for (std::size_t i = 0; i < payload.size(); ++i)
    out[start + i] = static_cast<char>(static_cast<unsigned char>(out[start + i]) ^ key[i % 4]);
}

FrameStatus read_frame(std::string_view data, std::size_t max_payload, Frame& out) {
  if (data.size() < 2) return FrameStatus::kNeedMore;
  const auto b0 = static_cast<unsigned char>(data[0]);
  const auto b1 = static_cast<unsigned char>(data[1]);
  if (b0 & 0x70) return FrameStatus::kBad;  // reserved bits, no extension was agreed
  if (b1 & 0x80) return FrameStatus::kBad;  // a server never masks
  const unsigned op = b0 & 0x0F;
  const bool control = op >= 0x8;
  if (!(op <= 0x2 || (op >= 0x8 && op <= 0xA))) return FrameStatus::kBad;
  const bool fin = (b0 & 0x80) != 0;
  std::uint64_t n = b1 & 0x7F;
  std::size_t header = 2;
  if (n == 126) {
    if (data.size() < 4) return FrameStatus::kNeedMore;
    n = (std::uint64_t{static_cast<unsigned char>(data[2])} << 8) |
        static_cast<unsigned char>(data[3]);
    header = 4;
  } else if (n == 127) {
    if (data.size() < 10) return FrameStatus::kNeedMore;
    n = 0;
    for (std::size_t i = 2; i < 10; ++i) n = (n << 8) | static_cast<unsigned char>(data[i]);
    header = 10;
  }
  if (control && (!fin || n > 125)) return FrameStatus::kBad;
  if (n > max_payload) return FrameStatus::kBad;
  if (data.size() - header < n) return FrameStatus::kNeedMore;
  out.fin = fin;
  out.opcode = static_cast<Opcode>(op);
  out.payload = data.substr(header, static_cast<std::size_t>(n));
  out.size = header + static_cast<std::size_t>(n);
  return FrameStatus::kComplete;
}

}  // namespace tv::bot
