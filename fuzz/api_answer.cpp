// The REST client's handling of a completed exchange: a status, a status
// line and a body from the server turned into a result or a failure, then
// read the ways the client reads its answers (the token of a login, the
// character list, the character of a connect). Input: two bytes of status,
// the status line up to the first newline, then the body.
#include "common/json_reader.hpp"
#include "engine/api_client.hpp"
#include "fuzz_support.hpp"

namespace {

void read_character(const tv::Json& c) {
  const tv::Record rec = tv::api_char_to_game(c);
  TV_FUZZ_CHECK(rec.is_object() && rec["name"].is_string());
  TV_FUZZ_CHECK(rec["inventory"].size() == 12);
  const tv::Json state = tv::record_state_to_api(rec);
  TV_FUZZ_CHECK(state.is_object() && state["hp"].is_number_integer());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const long status = 100 + (data[0] << 8 | data[1]) % 500;
  std::string_view rest = tv::fuzz::as_text(data + 2, size - 2);
  const std::size_t nl = rest.find('\n');
  const std::string status_line(rest.substr(0, nl));
  const std::string body(nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1));

  const tv::Json r = tv::api_answer(status, status_line, body);
  (void)r.dump(-1, ' ', false, tv::Json::error_handler_t::replace);
  if (status >= 400) {
    TV_FUZZ_CHECK(tv::is_api_error(r) && r.at("status") == status);
    TV_FUZZ_CHECK(!tv::api_error_detail(r).empty());
    return 0;
  }
  // A body of a success that itself says "error" counts as a failure too.
  if (tv::is_api_error(r)) (void)tv::api_error_detail(r);
  // The character list, and the character of a connect.
  if (r.is_array())
    for (const tv::Json& e : r) read_character(e);
  if (r.is_object()) {
    read_character(r);
    if (auto c = r.find("character"); c != r.end()) read_character(*c);
  }
  return 0;
}
