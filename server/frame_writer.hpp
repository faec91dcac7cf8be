#pragma once
// The write side of a game-channel connection. Beast's websocket stream
// writes one message per operation: one completion, one system call and one
// wake-up of the reader per message. A busy connection receives dozens of
// small frames between two turns of the event loop, so the session builds
// those frames itself and hands them over as one block.
//
// FrameWriter sits between the websocket stream and the transport (plain
// TCP or TLS) and is the only writer of the transport: what the websocket
// stream writes (the handshake answer, pongs, pings, the close frame) and
// the blocks of frames the session appends go out in order, one transport
// write at a time, everything waiting coalesced into the next write.

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tv::server {

namespace net = boost::asio;
namespace beast = boost::beast;

// Appends one unmasked, unfragmented server-to-client text frame.
inline void append_text_frame(std::string& out, std::string_view payload) {
  const std::uint64_t n = payload.size();
  out.push_back(static_cast<char>(0x81));  // FIN, text
  if (n < 126) {
    out.push_back(static_cast<char>(n));
  } else if (n <= 0xFFFF) {
    out.push_back(static_cast<char>(126));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
    out.push_back(static_cast<char>(n & 0xFF));
  } else {
    out.push_back(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((n >> shift) & 0xFF));
  }
  out.append(payload);
}

template <class NextLayer>
class FrameWriter {
 public:
  using next_layer_type = NextLayer;
  using executor_type = typename NextLayer::executor_type;

  explicit FrameWriter(NextLayer&& next) : next_(std::move(next)) {}

  next_layer_type& next_layer() { return next_; }
  const next_layer_type& next_layer() const { return next_; }
  executor_type get_executor() { return next_.get_executor(); }

  // Keeps the owner alive while a transport write is in flight, and is told
  // (on the owner's executor) each time the writer has nothing in flight.
  void set_owner(std::weak_ptr<void> owner, std::function<void()> on_idle) {
    owner_ = std::move(owner);
    on_idle_ = std::move(on_idle);
  }

  // Bytes accepted and not yet written to the transport.
  std::size_t backlog() const { return pending_.size() + wire_.size(); }
  // True while a transport write is in flight.
  bool busy() const { return writing_; }
  bool failed() const { return static_cast<bool>(error_); }

  // The buffer the owner appends ready-made frames to; flush() sends them.
  std::string& pending() { return pending_; }
  void flush() {
    if (writing_ || pending_.empty() || error_) return;
    std::swap(wire_, pending_);
    pending_.clear();
    writing_ = true;
    auto keep = owner_.lock();
    net::async_write(next_, net::buffer(wire_),
                     [this, keep = std::move(keep)](beast::error_code ec, std::size_t) {
                       writing_ = false;
                       wire_.clear();
                       if (ec) {
                         error_ = ec;
                         pending_.clear();
                         return;
                       }
                       if (!pending_.empty()) return flush();
                       if (on_idle_) on_idle_();
                     });
  }

  template <class MutableBufferSequence, class ReadHandler>
  auto async_read_some(const MutableBufferSequence& buffers, ReadHandler&& handler) {
    return next_.async_read_some(buffers, std::forward<ReadHandler>(handler));
  }

  // What the websocket stream writes is taken whole and queued behind the
  // frames already waiting; the operation completes at once, a failure of
  // the transport shows on the next call (and on the read side).
  template <class ConstBufferSequence, class WriteHandler>
  void async_write_some(const ConstBufferSequence& buffers, WriteHandler&& handler) {
    beast::error_code ec = error_;
    std::size_t n = 0;
    if (!ec) {
      n = net::buffer_size(buffers);
      for (auto it = net::buffer_sequence_begin(buffers); it != net::buffer_sequence_end(buffers);
           ++it) {
        net::const_buffer b = *it;
        pending_.append(static_cast<const char*>(b.data()), b.size());
      }
      flush();
    }
    net::post(get_executor(),
              beast::bind_front_handler(std::forward<WriteHandler>(handler), ec, n));
  }

  // Closing the connection is the transport's business.
  friend void teardown(beast::role_type role, FrameWriter& s, beast::error_code& ec) {
    using beast::websocket::teardown;
    teardown(role, s.next_, ec);
  }
  template <class TeardownHandler>
  friend void async_teardown(beast::role_type role, FrameWriter& s, TeardownHandler&& handler) {
    using beast::websocket::async_teardown;
    async_teardown(role, s.next_, std::forward<TeardownHandler>(handler));
  }

 private:
  using error_code = boost::system::error_code;
  NextLayer next_;
  std::string pending_, wire_;
  bool writing_ = false;
  error_code error_;
  std::weak_ptr<void> owner_;
  std::function<void()> on_idle_;
};

}  // namespace tv::server
