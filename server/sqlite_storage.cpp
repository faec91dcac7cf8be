// The SQLite storage engine. One connection guarded by a mutex; statements
// are prepared once and reused; every write runs inside BEGIN IMMEDIATE ...
// COMMIT and rolls back on any failure.

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include "server/storage.hpp"

namespace tv::server {

namespace {

constexpr int kSchemaVersion = 1;

// Each entry moves the schema from version i to i + 1.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE tokens (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX tokens_expiry ON tokens(expires_at);
CREATE TABLE characters (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  skin_color INTEGER NOT NULL,
  level INTEGER NOT NULL, xp INTEGER NOT NULL,
  hp INTEGER NOT NULL, max_hp INTEGER NOT NULL,
  mana INTEGER NOT NULL, max_mana INTEGER NOT NULL,
  strength INTEGER NOT NULL, dexterity INTEGER NOT NULL, hunting INTEGER NOT NULL,
  sleep_val INTEGER NOT NULL, hunger INTEGER NOT NULL, energy INTEGER NOT NULL,
  gold INTEGER NOT NULL,
  position_x INTEGER NOT NULL, position_y INTEGER NOT NULL
);
CREATE INDEX characters_account ON characters(account_id);
)sql",
};
// Ties the number of migrations to the version, so a migration added without raising
// kSchemaVersion fails to compile.
static_assert(std::size(kMigrations) == kSchemaVersion);

// The order here must match the sequential column reads in read_character.
const char* const kCharacterColumns =
    "id, account_id, name, skin_color, level, xp, hp, max_hp, mana, max_mana, strength, "
    "dexterity, hunting, sleep_val, hunger, energy, gold, position_x, position_y";

class SqliteStorage final : public Storage {
 public:
  // Creates the directory (errors ignored; opening then reports the problem) and opens tolvane.db
  // in it. NOMUTEX turns SQLite's own connection locking off; mu_ serialises every use instead.
  explicit SqliteStorage(const std::string& data_dir) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    std::string path = (std::filesystem::path(data_dir) / "tolvane.db").string();
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open may still leave a handle that carries the error message; it is closed before
      // throwing.
      std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open database " + path + ": " + why);
    }
    // Waits up to 5 s for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    // Needed for ON DELETE CASCADE, so deleting an account also deletes its tokens and characters.
    exec("PRAGMA foreign_keys=ON");
    migrate();
  }

  ~SqliteStorage() override {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }

  std::optional<std::int64_t> create_account(const std::string& username, const std::string& email,
                                             const std::string& password_hash,
                                             std::int64_t now) override {
    std::lock_guard lock(mu_);
    // ON CONFLICT DO NOTHING turns a duplicate username into a change count of 0, and that yields
    // nothing instead of an exception.
    return write([&]() -> std::optional<std::int64_t> {
      Stmt st = prepare(
          "INSERT INTO accounts(username, email, password_hash, created_at) VALUES(?,?,?,?) "
          "ON CONFLICT(username) DO NOTHING");
      st.bind(1, username).bind(2, email).bind(3, password_hash).bind(4, now);
      st.run();
      if (sqlite3_changes(db_) == 0) return std::nullopt;
      return sqlite3_last_insert_rowid(db_);
    });
  }

  std::optional<Account> find_account_by_name(const std::string& username) override {
    std::lock_guard lock(mu_);
    Stmt st = prepare("SELECT id, username, email, password_hash FROM accounts WHERE username=?");
    st.bind(1, username);
    return read_account(st);
  }

  std::optional<Account> find_account(std::int64_t id) override {
    std::lock_guard lock(mu_);
    Stmt st = prepare("SELECT id, username, email, password_hash FROM accounts WHERE id=?");
    st.bind(1, id);
    return read_account(st);
  }

  void store_token(std::int64_t account_id, TokenKind kind, const std::string& token_hash,
                   std::int64_t expires_at, std::int64_t now) override {
    std::lock_guard lock(mu_);
    write([&] {
      // Every store also purges expired tokens; INSERT OR REPLACE then overwrites a row with the
      // same hash.
      Stmt del = prepare("DELETE FROM tokens WHERE expires_at <= ?");
      del.bind(1, now).run();
      Stmt st = prepare(
          "INSERT OR REPLACE INTO tokens(token_hash, account_id, kind, expires_at) "
          "VALUES(?,?,?,?)");
      st.bind(1, token_hash).bind(2, account_id).bind(3, static_cast<std::int64_t>(kind));
      st.bind(4, expires_at).run();
      return 0;
    });
  }

  std::optional<std::int64_t> find_token(TokenKind kind, const std::string& token_hash,
                                         std::int64_t now) override {
    std::lock_guard lock(mu_);
    Stmt st =
        prepare("SELECT account_id FROM tokens WHERE token_hash=? AND kind=? AND expires_at > ?");
    st.bind(1, token_hash).bind(2, static_cast<std::int64_t>(kind)).bind(3, now);
    if (!st.step()) return std::nullopt;
    return st.int64(0);
  }

  void delete_token(const std::string& token_hash) override {
    std::lock_guard lock(mu_);
    write([&] {
      prepare("DELETE FROM tokens WHERE token_hash=?").bind(1, token_hash).run();
      return 0;
    });
  }

  CreateResult create_character(CharacterRow& row, int limit) override {
    std::lock_guard lock(mu_);
    // The count and name checks run in the same write transaction as the insert, so they hold for
    // the insert. Example: limit 3 with 3 existing characters gives limit_reached.
    return write([&] {
      Stmt count = prepare("SELECT COUNT(*) FROM characters WHERE account_id=?");
      count.bind(1, row.account_id);
      count.step();
      if (count.int64(0) >= limit) return CreateResult::limit_reached;
      // The column's NOCASE collation applies to this comparison, so "Ana" and "ana" count as the
      // same name.
      Stmt taken = prepare("SELECT 1 FROM characters WHERE name=?");
      taken.bind(1, row.name);
      if (taken.step()) return CreateResult::name_taken;
      Stmt st = prepare(
          "INSERT INTO characters(account_id, name, skin_color, level, xp, hp, max_hp, mana, "
          "max_mana, strength, dexterity, hunting, sleep_val, hunger, energy, gold, position_x, "
          "position_y) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
      st.bind(1, row.account_id).bind(2, row.name).bind(3, row.skin_color).bind(4, row.level);
      st.bind(5, row.xp).bind(6, row.hp).bind(7, row.max_hp).bind(8, row.mana);
      st.bind(9, row.max_mana).bind(10, row.strength).bind(11, row.dexterity);
      st.bind(12, row.hunting).bind(13, row.sleep_val).bind(14, row.hunger);
      st.bind(15, row.energy).bind(16, row.gold).bind(17, row.position_x);
      st.bind(18, row.position_y).run();
      // Fills in the new character's id for the caller.
      row.id = sqlite3_last_insert_rowid(db_);
      return CreateResult::created;
    });
  }

  std::vector<CharacterRow> list_characters(std::int64_t account_id) override {
    std::lock_guard lock(mu_);
    Stmt st = prepare(std::string("SELECT ") + kCharacterColumns +
                      " FROM characters WHERE account_id=? ORDER BY id");
    st.bind(1, account_id);
    std::vector<CharacterRow> out;
    while (st.step()) out.push_back(read_character(st));
    return out;
  }

  std::optional<CharacterRow> find_character(std::int64_t account_id,
                                             std::int64_t char_id) override {
    std::lock_guard lock(mu_);
    Stmt st = prepare(std::string("SELECT ") + kCharacterColumns +
                      " FROM characters WHERE account_id=? AND id=?");
    st.bind(1, account_id).bind(2, char_id);
    if (!st.step()) return std::nullopt;
    return read_character(st);
  }

  bool delete_character(std::int64_t account_id, std::int64_t char_id) override {
    std::lock_guard lock(mu_);
    // The account id in the WHERE clause restricts deletion to the owner's character; false when
    // nothing matched.
    return write([&] {
      prepare("DELETE FROM characters WHERE account_id=? AND id=?")
          .bind(1, account_id)
          .bind(2, char_id)
          .run();
      return sqlite3_changes(db_) > 0;
    });
  }

  bool store_state(std::int64_t account_id, std::int64_t char_id, const StateRecord& s) override {
    std::lock_guard lock(mu_);
    // False when no character of that account has this id.
    return write([&] {
      Stmt st = prepare(
          "UPDATE characters SET hp=?, mana=?, xp=?, gold=?, level=?, strength=?, dexterity=?, "
          "hunting=?, energy=?, hunger=?, sleep_val=?, position_x=?, position_y=?, max_hp=?, "
          "max_mana=? WHERE account_id=? AND id=?");
      st.bind(1, s.hp).bind(2, s.mana).bind(3, s.xp).bind(4, s.gold).bind(5, s.level);
      st.bind(6, s.strength).bind(7, s.dexterity).bind(8, s.hunting).bind(9, s.energy);
      st.bind(10, s.hunger).bind(11, s.sleep_val).bind(12, s.position_x);
      st.bind(13, s.position_y).bind(14, s.max_hp).bind(15, s.max_mana);
      st.bind(16, account_id).bind(17, char_id).run();
      return sqlite3_changes(db_) > 0;
    });
  }

 private:
  // A cached prepared statement, reset and unbound when the holder ends.
  class Stmt {
   public:
    // Borrows a handle owned by statements_; the destructor resets it and clears its bindings, so
    // the next prepare() of the same SQL starts clean.
    Stmt(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
    Stmt& bind(int i, const std::string& v) {
      // SQLITE_TRANSIENT makes SQLite copy the text, so `v` may go away once bind returns.
      check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
      return *this;
    }
    Stmt& bind(int i, std::int64_t v) {
      check(sqlite3_bind_int64(st_, i, v));
      return *this;
    }
    Stmt& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
    // True when a row is ready, false when the statement is done; any other result throws with
    // SQLite's message.
    bool step() {
      int rc = sqlite3_step(st_);
      if (rc == SQLITE_ROW) return true;
      if (rc == SQLITE_DONE) return false;
      throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    }
    // Steps until done, discarding any rows.
    void run() {
      while (step()) {
      }
    }
    std::int64_t int64(int col) const { return sqlite3_column_int64(st_, col); }
    std::string text(int col) const {
      const unsigned char* p = sqlite3_column_text(st_, col);
      // A NULL column reads as an empty string.
      return p ? std::string(reinterpret_cast<const char*>(p),
                             static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
               : std::string();
    }

   private:
    void check(int rc) {
      if (rc != SQLITE_OK)
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* st_;
  };

  // Statements are cached by their SQL text and prepared once with the persistent hint; they live
  // until the destructor finalises them.
  Stmt prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
          SQLITE_OK)
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
      it = statements_.emplace(sql, st).first;
    }
    return Stmt(db_, it->second);
  }

  // sqlite3_exec runs every statement in the text, which is what the multi-statement migration
  // scripts need.
  void exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
      std::string why = msg ? msg : "unknown error";
      sqlite3_free(msg);
      throw std::runtime_error("database: " + why);
    }
  }

  // Runs `body` in one write transaction: committed when it returns,
  // rolled back when it throws.
  template <class F>
  auto write(F&& body) -> decltype(body()) {
    // BEGIN IMMEDIATE takes the write lock at the start, so a busy database is met at BEGIN
    // instead of partway through the body.
    exec("BEGIN IMMEDIATE");
    try {
      auto result = body();
      exec("COMMIT");
      return result;
    } catch (...) {
      // Rollback errors are ignored and the original exception is rethrown.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // Example: a new database reads user_version 0, runs kMigrations[0] and sets the version to 1.
  // Each step commits on its own, so a failure leaves the last completed version in place.
  void migrate() {
    int version = 0;
    {
      Stmt st = prepare("PRAGMA user_version");
      if (st.step()) version = static_cast<int>(st.int64(0));
    }
    // A database written by a newer schema is refused instead of being used.
    if (version > kSchemaVersion)
      throw std::runtime_error("database schema version " + std::to_string(version) +
                               " is newer than this server's " + std::to_string(kSchemaVersion));
    for (int v = version; v < kSchemaVersion; ++v) {
      write([&] {
        exec(kMigrations[v]);
        exec(("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
        return 0;
      });
    }
  }

  static std::optional<Account> read_account(Stmt& st) {
    if (!st.step()) return std::nullopt;
    return Account{st.int64(0), st.text(1), st.text(2), st.text(3)};
  }

  // `c` advances one column per read in kCharacterColumns order; xp, gold and the ids are read as
  // 64-bit, and the rest are narrowed to int.
  static CharacterRow read_character(const Stmt& st) {
    CharacterRow r;
    int c = 0;
    auto i = [&] { return static_cast<int>(st.int64(c++)); };
    r.id = st.int64(c++);
    r.account_id = st.int64(c++);
    r.name = st.text(c++);
    r.skin_color = i();
    r.level = i();
    r.xp = st.int64(c++);
    r.hp = i();
    r.max_hp = i();
    r.mana = i();
    r.max_mana = i();
    r.strength = i();
    r.dexterity = i();
    r.hunting = i();
    r.sleep_val = i();
    r.hunger = i();
    r.energy = i();
    r.gold = st.int64(c++);
    r.position_x = i();
    r.position_y = i();
    return r;
  }

  std::mutex mu_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

// The storage is returned ready for use: the constructor has already opened the file and migrated
// the schema.
std::unique_ptr<Storage> open_sqlite_storage(const std::string& data_dir) {
  return std::make_unique<SqliteStorage>(data_dir);
}

int sqlite_schema_version() { return kSchemaVersion; }

}  // namespace tv::server
