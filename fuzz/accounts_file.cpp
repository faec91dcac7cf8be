// The local accounts file (accounts.json) on any contents, read as the
// program reads it at start, then given the administrator entry and a
// played character as after a game. Whatever the file held, the program
// ends up with an object, and what it would write back reads again as the
// same object.
#include <sstream>

#include "common/json_reader.hpp"
#include "engine/accounts.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path =
      tv::fuzz::scratch_file(tv::ACCOUNTS_FILE_NAME, tv::fuzz::as_text(data, size));
  std::ostringstream err;
  tv::Record accounts = tv::load_accounts(path, err);
  TV_FUZZ_CHECK(accounts.is_object());
  tv::fuzz::clear_scratch();  // the kept-aside copy of a refused file

  // The first account, if any, plays its first character.
  if (!accounts.empty()) {
    const std::string account = accounts.begin().key();
    tv::Record played = tv::Record::object();
    const tv::Record& entry = accounts.begin().value();
    if (entry.is_object() && entry.contains("characters") && entry["characters"].is_array() &&
        !entry["characters"].empty() && entry["characters"][0].is_object() &&
        entry["characters"][0].contains("name"))
      played["name"] = entry["characters"][0]["name"];
    played["level"] = 2;
    TV_FUZZ_CHECK(tv::merge_played_character(accounts, account, played));
  }
  const bool had_admin = accounts.contains("admin");
  if (!had_admin) {
    // ensure_admin would also write the file; the entry it adds is this one.
    tv::Record entry = tv::Record::object();
    entry["password"] = tv::hash_pw("admin-password");
    entry["characters"] = tv::Record::array();
    accounts["admin"] = std::move(entry);
  }

  // What save_accounts writes.
  const std::string text =
      accounts.dump(2, ' ', false, tv::Record::error_handler_t::replace) + "\n";
  auto again = tv::parse_ordered_json(text, nullptr,
                                      tv::JsonLimits{tv::JSON_MAX_DEPTH, tv::ACCOUNTS_MAX_BYTES});
  TV_FUZZ_CHECK(again.has_value() && again->is_object());
  TV_FUZZ_CHECK(again->size() == accounts.size());
  return 0;
}
