#pragma once
// The local accounts file: `accounts.json` in the data directory, one JSON
// object of account name → {"password": SHA-256 hex, "characters": [...]}.
// It always holds the administrator entry; after each game the played
// character is merged into it.

#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/save.hpp"

namespace tv {

inline constexpr const char* DATA_DIR_NAME = "tolvane_data";
inline constexpr const char* ACCOUNTS_FILE_NAME = "accounts.json";
// Accounts files larger than this are not read (and so kept aside, never
// overwritten).
inline constexpr std::size_t ACCOUNTS_MAX_BYTES = 64u * 1024u * 1024u;

// The data directory beside an executable living in `exe_dir` (not created).
std::string get_data_dir(const std::string& exe_dir);
// `accounts.json` in the data directory `data_dir`.
std::string accounts_path(const std::string& data_dir);

// The accounts object of the file at `path`; an empty object when there is
// no file. A file that exists but does not hold a JSON object (garbage, too
// large, too deep, unreadable) is never overwritten: it is renamed to
// `<path>.corrupt-<UTC time>`, one line on `err` says so, and the result is
// an empty object.
Record load_accounts(const std::string& path, std::ostream& err);

// Rewrites the file whole (two-space indentation, UTF-8 written as itself),
// creating its directory when needed; atomic (see write_file_atomic). On
// failure returns false with a reason in `error`.
bool save_accounts(const std::string& path, const Record& accounts, std::string* error = nullptr);

// Lower-case hexadecimal SHA-256 digest of the text's bytes.
std::string hash_pw(std::string_view password);

// Adds the administrator entry `account` (digest of `password`, no
// characters) when the object lacks it, and then saves the file at once.
// An existing entry is left untouched, password included. Returns whether
// the object changed. A save failure is reported on `err` (never naming the
// password).
bool ensure_admin(Record& accounts, const std::string& account, const std::string& password,
                  const std::string& path, std::ostream& err);

// Merges a played character into the accounts object: when `account` is a
// key, the first of its characters named like `played` gets every key of
// `played` (the stored record's other keys stay). Returns whether the
// account exists (and so whether the file should be written); nothing is
// ever appended.
bool merge_played_character(Record& accounts, const std::string& account, const Record& played);

}  // namespace tv
