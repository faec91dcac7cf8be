// The server's game channel on any sequence of text frames from up to four
// connections. Each line of the input is one frame: its first character
// picks the connection ('0'-'3'; 'x' followed by a digit closes that
// connection instead), the rest is the frame, "$A"/"$B" standing for the
// access tokens of ana and bruna. A connection's first frame must
// authenticate, as on the network. Whatever arrives: exactly one host
// while anyone is online, every frame sent is a JSON object, monster
// messages come only from the host, attacks go only to the host.
#include <array>
#include <memory>
#include <vector>

#include "common/json_reader.hpp"
#include "fuzz_support.hpp"
#include "server/server.hpp"
#include "server/world.hpp"
#include "server_fixture.hpp"

namespace {

class FakePeer final : public tv::server::Peer {
 public:
  void send(std::shared_ptr<const std::string> text) override { sent.push_back(*text); }
  void close(const std::string&) override { closed = true; }
  std::vector<std::string> sent;
  bool closed = false;
};

struct Connection {
  std::shared_ptr<FakePeer> peer;
  std::int64_t char_id = 0;  // 0 until authenticated
  bool refused = false;      // the first frame failed: the server closed it
};

bool is_monster_news(const std::string& type) {
  return type == "monsters_sync" || type == "monster_spawned" || type == "monster_died";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tv::fuzz::ServerFixture& f = tv::fuzz::server_fixture();
  tv::server::World world;
  std::array<Connection, 4> conns;
  std::string_view rest = tv::fuzz::as_text(data, size);
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (line.size() < 2) continue;
    if (line[0] == 'x') {
      if (line[1] < '0' || line[1] > '3') continue;
      Connection& c = conns[static_cast<std::size_t>(line[1] - '0')];
      if (c.peer) world.leave(c.peer.get());
      c = Connection{};
      continue;
    }
    if (line[0] < '0' || line[0] > '3') continue;
    Connection& c = conns[static_cast<std::size_t>(line[0] - '0')];
    if (c.refused) continue;
    if (!c.peer) c.peer = std::make_shared<FakePeer>();
    const auto msg = tv::server::parse_game_frame(tv::fuzz::with_tokens(line.substr(1)));

    const std::int64_t host_before = world.host_char_id();
    std::vector<std::size_t> sent_before;
    for (const Connection& o : conns) sent_before.push_back(o.peer ? o.peer->sent.size() : 0);

    if (c.char_id == 0) {
      auto info = msg ? tv::server::authenticate_player(*f.api, *msg) : std::nullopt;
      if (!info) {
        c.refused = true;
        continue;
      }
      TV_FUZZ_CHECK(info->char_id == f.ana || info->char_id == f.alba || info->char_id == f.bruna);
      for (Connection& o : conns)
        if (o.char_id == info->char_id) o = Connection{};  // replaced by the newer connection
      c.char_id = info->char_id;
      world.join(c.peer, *info);
    } else if (msg && msg->is_object()) {
      world.handle(c.peer.get(), *msg);
    }

    // What this frame made the server send.
    const bool from_host = host_before != 0 && host_before == c.char_id;
    for (std::size_t i = 0; i < conns.size(); ++i) {
      const Connection& o = conns[i];
      if (!o.peer) continue;
      for (std::size_t k = sent_before[i]; k < o.peer->sent.size(); ++k) {
        auto out = tv::parse_json(o.peer->sent[k]);
        TV_FUZZ_CHECK(out && out->is_object() && (*out)["type"].is_string());
        const std::string type = (*out)["type"].get<std::string>();
        if (is_monster_news(type)) TV_FUZZ_CHECK(from_host);
        if (type == "remote_attack") TV_FUZZ_CHECK(o.char_id == host_before && !from_host);
        if (type == "chat")
          TV_FUZZ_CHECK((*out)["message"].get_ref<const std::string&>().size() <=
                        tv::server::kMaxChatBytes);
      }
    }
    std::size_t online = 0;
    for (const Connection& o : conns) online += o.char_id != 0;
    TV_FUZZ_CHECK(world.online() == online);
    TV_FUZZ_CHECK((world.host_char_id() != 0) == (online != 0));
  }
  for (const Connection& o : conns)
    if (o.peer) world.leave(o.peer.get());
  TV_FUZZ_CHECK(world.online() == 0 && world.host_char_id() == 0);
  return 0;
}
