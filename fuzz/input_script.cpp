// The input-script reader (--script FILE) on any file contents. A script it
// accepts delivers each of its events once, in frame order, and every
// delivered event is one a player could make.
#include <cstdlib>
#include <limits>
#include <vector>

#include "app/script.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tv::ScriptPlayer script;
  std::string err;
  if (!script.load_string(tv::fuzz::as_text(data, size), err)) {
    TV_FUZZ_CHECK(!err.empty() && err.find('\n') == std::string::npos);
    return 0;
  }
  std::vector<tv::InputEvent> events;
  tv::InputState state;
  const int last = script.last_frame();
  // Two deliveries: up to the middle, then the rest.
  script.deliver(last / 2, events, state);
  script.deliver(std::numeric_limits<int>::max(), events, state);
  TV_FUZZ_CHECK(script.finished());
  TV_FUZZ_CHECK(events.size() >= script.size());
  for (const tv::InputEvent& e : events) {
    TV_FUZZ_CHECK(e.button >= 0 && e.button <= 3);
    TV_FUZZ_CHECK(e.text.find('\0') == std::string::npos);
    TV_FUZZ_CHECK(std::abs(e.pos.x) <= (1 << 20) && std::abs(e.pos.y) <= (1 << 20));
    TV_FUZZ_CHECK(std::abs(e.wheel) <= 1000);
  }
  std::vector<tv::InputEvent> more;
  script.deliver(std::numeric_limits<int>::max(), more, state);
  TV_FUZZ_CHECK(more.empty());
  return 0;
}
