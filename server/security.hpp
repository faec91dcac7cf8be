#pragma once
// Passwords and tokens, on libsodium. Passwords are kept only as Argon2id
// hash strings; tokens are 256 random bits shown to the client once and kept
// only as their BLAKE2b hash.

#include <string>

namespace tv::server {

// Initialises libsodium; throws std::runtime_error when it cannot.
void init_crypto();

// The Argon2id hash string of a password (interactive cost). Throws
// std::runtime_error when memory runs out.
std::string hash_password(const std::string& password);
bool verify_password(const std::string& hash, const std::string& password);

// A new token: 32 random bytes as 64 lower-case hexadecimal characters.
std::string new_token();
// The hash under which a token is stored and looked up (hexadecimal).
std::string token_hash(const std::string& token);

}  // namespace tv::server
