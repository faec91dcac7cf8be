#pragma once
// What the server keeps between runs, behind one narrow interface: the
// handlers know only these records and calls, so another engine can stand
// behind it without touching them. Every call is one transaction; every
// call that takes an account id touches only that account's rows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tv::server {

struct Account {
  std::int64_t id = 0;
  std::string username;  // lower case
  std::string email;
  std::string password_hash;  // Argon2id string
};

// A character's stored row; also its API object.
struct CharacterRow {
  std::int64_t id = 0;
  std::int64_t account_id = 0;
  std::string name;
  int skin_color = 0;
  int level = 1;
  std::int64_t xp = 0;
  int hp = 100, max_hp = 100;
  int mana = 80, max_mana = 80;
  int strength = 5, dexterity = 5, hunting = 1;
  int sleep_val = 100, hunger = 100, energy = 720;
  std::int64_t gold = 0;
  int position_x = 3, position_y = 3;
};

// The live state a client reports, already checked.
struct StateRecord {
  int hp = 0, mana = 0;
  std::int64_t xp = 0, gold = 0;
  int level = 1;
  int strength = 0, dexterity = 0, hunting = 0;
  int energy = 0, hunger = 0, sleep_val = 0;
  int position_x = 0, position_y = 0;
  int max_hp = 0, max_mana = 0;  // derived from the level, not sent by the client
};

enum class TokenKind { access = 1, refresh = 2 };

class Storage {
 public:
  virtual ~Storage() = default;

  // Nothing when the user name is taken.
  virtual std::optional<std::int64_t> create_account(const std::string& username,
                                                     const std::string& email,
                                                     const std::string& password_hash,
                                                     std::int64_t now) = 0;
  virtual std::optional<Account> find_account_by_name(const std::string& username) = 0;
  virtual std::optional<Account> find_account(std::int64_t id) = 0;

  // Tokens are kept only as hashes. Storing one also drops expired ones.
  virtual void store_token(std::int64_t account_id, TokenKind kind, const std::string& token_hash,
                           std::int64_t expires_at, std::int64_t now) = 0;
  // The account of an unexpired token of that kind.
  virtual std::optional<std::int64_t> find_token(TokenKind kind, const std::string& token_hash,
                                                 std::int64_t now) = 0;
  virtual void delete_token(const std::string& token_hash) = 0;

  enum class CreateResult { created, name_taken, limit_reached };
  // Creates the character when the name is free and the account holds
  // fewer than `limit`; sets row.id on success.
  virtual CreateResult create_character(CharacterRow& row, int limit) = 0;
  virtual std::vector<CharacterRow> list_characters(std::int64_t account_id) = 0;
  virtual std::optional<CharacterRow> find_character(std::int64_t account_id,
                                                     std::int64_t char_id) = 0;
  virtual bool delete_character(std::int64_t account_id, std::int64_t char_id) = 0;
  // Writes the state into the character; false when the account has no
  // such character.
  virtual bool store_state(std::int64_t account_id, std::int64_t char_id,
                           const StateRecord& state) = 0;
};

// The SQLite engine: one database file `tolvane.db` in `data_dir` (created
// with its parents), WAL mode, schema migrated to the current version.
// Throws std::runtime_error when the database cannot be opened or migrated.
std::unique_ptr<Storage> open_sqlite_storage(const std::string& data_dir);

// The schema version the SQLite engine writes.
int sqlite_schema_version();

}  // namespace tv::server
