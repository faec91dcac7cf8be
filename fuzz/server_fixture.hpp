#pragma once
// The server's request handling over a real SQLite database in the
// process's scratch directory, with a fixed clock and two accounts made
// once per process: "ana" (characters "Ana" and "Alba") and "bruna"
// (character "Bruna"), each logged in once.

#include <cstdint>
#include <memory>
#include <string>

#include "server/api.hpp"
#include "server/storage.hpp"

namespace tv::fuzz {

struct ServerFixture {
  std::unique_ptr<server::Storage> storage;
  std::unique_ptr<server::Api> api;
  std::string token_a, token_b;  // access tokens of ana and bruna
  std::int64_t account_a = 0, account_b = 0;
  std::int64_t ana = 0, alba = 0, bruna = 0;  // character ids
};

// Made on first use.
ServerFixture& server_fixture();

// `text` with "$A" and "$B" replaced by the access tokens of ana and bruna.
std::string with_tokens(std::string_view text);

}  // namespace tv::fuzz
