// The game channel's client side: text frames from the server, one per
// line of the input, applied as the receiver thread applies them. However
// hostile the server, the tables and queues stay within their bounds and
// the gliding positions stay finite.
#include <cmath>

#include "engine/multiplayer.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using MC = tv::MultiplayerClient;
  tv::MultiplayerOptions opts;
  opts.url = "ws://127.0.0.1:1/ws/game";  // never connected: frames come from the input
  MC client(opts);
  std::string_view rest = tv::fuzz::as_text(data, size);
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    client.handle_frame(rest.substr(0, nl));
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    client.update_visuals();
  }
  const auto events_left = client.poll_events();
  TV_FUZZ_CHECK(events_left.size() <= MC::MAX_EVENTS);
  for (const tv::MpEvent& e : events_left) TV_FUZZ_CHECK(!e.type.empty());
  client.with_tables([](const tv::MpTables& t) {
    TV_FUZZ_CHECK(t.players.size() <= MC::MAX_ROWS);
    TV_FUZZ_CHECK(t.server_monsters.size() <= MC::MAX_ROWS);
    TV_FUZZ_CHECK(t.server_corpses.size() <= MC::MAX_ROWS);
    TV_FUZZ_CHECK(t.floor_items.size() <= MC::MAX_ROWS);
    TV_FUZZ_CHECK(t.chat_messages.size() <= MC::MAX_CHAT);
    for (const auto& [id, p] : t.players)
      TV_FUZZ_CHECK(std::isfinite(p.visual_x) && std::isfinite(p.visual_y));
    for (const tv::ServerMonster& m : t.server_monsters)
      TV_FUZZ_CHECK(std::isfinite(m.visual_x) && std::isfinite(m.visual_y));
    return 0;
  });
  return 0;
}
