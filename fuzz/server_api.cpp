// The server's REST handling on any sequence of requests. Each request is
//   METHOD TARGET\n AUTHORIZATION\n BODY
// and requests are separated by a line "==". "$A" and "$B" in the
// authorization and body stand for the access tokens of the accounts ana
// and bruna. Every answer is well-formed JSON with a `detail` on failure,
// no request fails inside the server, and nothing done without bruna's
// token reads or changes bruna's character.
#include <optional>

#include "common/json_reader.hpp"
#include "fuzz_support.hpp"
#include "server/game_rules.hpp"
#include "server_fixture.hpp"

namespace {

std::optional<nlohmann::json> bruna_row(tv::fuzz::ServerFixture& f) {
  auto row = f.storage->find_character(f.account_b, f.bruna);
  if (!row) return std::nullopt;
  return tv::server::character_json(*row);
}

void one_request(std::string_view text) {
  tv::fuzz::ServerFixture& f = tv::fuzz::server_fixture();
  const std::size_t l1 = text.find('\n');
  const std::string_view first = text.substr(0, l1);
  std::string_view rest = l1 == std::string_view::npos ? std::string_view() : text.substr(l1 + 1);
  const std::size_t l2 = rest.find('\n');
  const std::string_view auth = rest.substr(0, l2);
  const std::string_view body =
      l2 == std::string_view::npos ? std::string_view() : rest.substr(l2 + 1);
  const std::size_t sp = first.find(' ');

  tv::server::ApiRequest req;
  req.method = std::string(first.substr(0, sp));
  req.target = sp == std::string_view::npos ? "/" : std::string(first.substr(sp + 1));
  req.authorization = tv::fuzz::with_tokens(auth);
  req.body = tv::fuzz::with_tokens(body);
  req.remote = "198.51.100.7";
  const bool as_bruna = auth.find("$B") != std::string_view::npos;

  const auto before = bruna_row(f);
  const tv::server::ApiResponse res = f.api->handle(req);
  TV_FUZZ_CHECK(res.status >= 200 && res.status < 600 && res.status != 500);
  if (res.content_type == "application/json") {
    auto j = tv::parse_json(res.body);
    TV_FUZZ_CHECK(j.has_value());
    if (res.status >= 400)
      TV_FUZZ_CHECK(j->is_object() && j->contains("detail") && (*j)["detail"].is_string());
  }
  if (!as_bruna) {
    TV_FUZZ_CHECK(bruna_row(f) == before);
    TV_FUZZ_CHECK(res.body.find("\"name\":\"Bruna\"") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = tv::fuzz::as_text(data, size);
  while (!rest.empty()) {
    const std::size_t sep = rest.find("\n==\n");
    one_request(rest.substr(0, sep));
    rest.remove_prefix(sep == std::string_view::npos ? rest.size() : sep + 4);
  }
  return 0;
}
