/*
 * Loads, saves and edits the local accounts object. load_accounts never throws data away: a
 * present file that fails to read or is not an object is renamed aside under a free name and an
 * empty object is used. save_accounts writes atomically; ensure_admin and merge_played_character
 * edit the object in memory, and only ensure_admin saves it itself.
 */
#include "engine/accounts.hpp"

#include <openssl/evp.h>

#include <ctime>
#include <filesystem>
#include <ostream>

#include "common/atomic_file.hpp"
#include "common/json_reader.hpp"

namespace tv {

namespace fs = std::filesystem;

std::string get_data_dir(const std::string& exe_dir) {
  return (fs::path(exe_dir.empty() ? "." : exe_dir) / DATA_DIR_NAME).string();
}

std::string accounts_path(const std::string& data_dir) {
  return (fs::path(data_dir) / ACCOUNTS_FILE_NAME).string();
}

namespace {

std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  // Year, month, day, 'T', hour, minute, second, 'Z' in UTC, all digits, so it fits buf.
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// A free name for the kept copy: the time stamp, then a counter when two
// copies are made within one second.
std::string corrupt_name(const std::string& path) {
  const std::string base = path + ".corrupt-" + utc_stamp();
  std::error_code ec;
  std::string name = base;
  // Tries base, base-1, base-2 and so on until a name is free; an error from exists counts as
  // free.
  for (int i = 1; fs::exists(name, ec); ++i) name = base + "-" + std::to_string(i);
  return name;
}

}  // namespace

Record load_accounts(const std::string& path, std::ostream& err) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as a present file and is
  // set aside rather than replaced.
  if (!fs::exists(fs::symlink_status(path, ec))) return Record::object();
  std::string reason;
  auto data = read_json_file(path, &reason, JsonLimits{JSON_MAX_DEPTH, ACCOUNTS_MAX_BYTES});
  if (data && data->is_object()) return std::move(*data);
  // Valid JSON of another type gets its own reason, since read_json_file reported none.
  if (data) reason = path + ": not a JSON object";
  const std::string kept = corrupt_name(path);
  fs::rename(path, kept, ec);
  if (ec) {
    err << "tolvane: " << reason << "; it could not be kept aside (" << ec.message()
        << "), starting with no accounts\n";
  } else {
    err << "tolvane: " << reason << "; kept as " << kept << ", starting with no accounts\n";
  }
  return Record::object();
}

bool save_accounts(const std::string& path, const Record& accounts, std::string* error) {
  std::error_code ec;
  const fs::path dir = fs::path(path).parent_path();
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec) {
    if (error) *error = dir.string() + ": " + ec.message();
    return false;
  }
  // Text that is not valid UTF-8 (it can only come from outside) is written
  // with replacement characters rather than refused.
  const std::string text =
      accounts.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  return write_file_atomic(path, text, error);
}

std::string hash_pw(std::string_view password) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // SHA-256 gives 32 bytes and so 64 hex characters; a digest failure yields an empty string.
  if (EVP_Digest(password.data(), password.size(), md, &len, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // High nibble first: byte 0xA7 becomes "a7".
    out.push_back(kHex[md[i] >> 4]);
    out.push_back(kHex[md[i] & 15]);
  }
  return out;
}

bool ensure_admin(Record& accounts, const std::string& account, const std::string& password,
                  const std::string& path, std::ostream& err) {
  if (!accounts.is_object()) accounts = Record::object();
  // Returns before any save, so an existing entry causes no write.
  if (accounts.contains(account)) return false;
  Record entry = Record::object();
  entry["password"] = hash_pw(password);
  entry["characters"] = Record::array();
  accounts[account] = std::move(entry);
  std::string why;
  if (!save_accounts(path, accounts, &why)) err << "tolvane: cannot save accounts: " << why << "\n";
  // True even when the save failed: the object in memory did change.
  return true;
}

bool merge_played_character(Record& accounts, const std::string& account, const Record& played) {
  if (!accounts.is_object()) return false;
  auto acc = accounts.find(account);
  if (acc == accounts.end()) return false;
  // From here on the account exists, so true is returned even when nothing could be merged.
  if (!acc->is_object() || !played.is_object()) return true;
  auto chars = acc->find("characters");
  if (chars == acc->end() || !chars->is_array()) return true;
  const auto name = played.find("name");
  if (name == played.end()) return true;
  for (Record& stored : *chars) {
    if (!stored.is_object()) continue;
    auto sn = stored.find("name");
    // Names are compared as JSON values, so "7" and 7 differ; only the first match is merged.
    if (sn != stored.end() && *sn == *name) {
      merge_record(stored, played);
      break;
    }
  }
  return true;
}

}  // namespace tv
