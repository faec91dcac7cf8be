#include "server_fixture.hpp"

#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "server/security.hpp"

namespace tv::fuzz {

namespace {

constexpr std::int64_t kNow = 1'800'000'000;

std::string login(server::Api& api, const std::string& user) {
  server::ApiRequest req{"POST", "/api/v1/auth/login", "",
                         nlohmann::json{{"username", user}, {"password", "fuzz-password"}}.dump(),
                         "192.0.2.1"};
  const server::ApiResponse res = api.handle(req);
  TV_FUZZ_CHECK(res.status == 200);
  return nlohmann::json::parse(res.body).at("access_token").get<std::string>();
}

std::int64_t create(server::Api& api, const std::string& token, const std::string& name) {
  server::ApiRequest req{"POST", "/api/v1/characters/", "Bearer " + token,
                         nlohmann::json{{"name", name}}.dump(), "192.0.2.1"};
  const server::ApiResponse res = api.handle(req);
  TV_FUZZ_CHECK(res.status == 201);
  return nlohmann::json::parse(res.body).at("id").get<std::int64_t>();
}

ServerFixture make() {
  server::init_crypto();
  ServerFixture f;
  f.storage = server::open_sqlite_storage(scratch_dir() + "/server");
  f.api = std::make_unique<server::Api>(
      *f.storage, [] { return kNow; }, server::ApiOptions{});
  const std::string hash = server::hash_password("fuzz-password");
  auto account = [&](const std::string& user) {
    auto id = f.storage->create_account(user, user + "@example.com", hash, kNow);
    TV_FUZZ_CHECK(id.has_value());
    return *id;
  };
  f.account_a = account("ana");
  f.account_b = account("bruna");
  f.token_a = login(*f.api, "ana");
  f.token_b = login(*f.api, "bruna");
  f.ana = create(*f.api, f.token_a, "Ana");
  f.alba = create(*f.api, f.token_a, "Alba");
  f.bruna = create(*f.api, f.token_b, "Bruna");
  return f;
}

}  // namespace

ServerFixture& server_fixture() {
  static ServerFixture f = make();
  return f;
}

std::string with_tokens(std::string_view text) {
  const ServerFixture& f = server_fixture();
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == 'A' || text[i + 1] == 'B')) {
      out += text[i + 1] == 'A' ? f.token_a : f.token_b;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace tv::fuzz
