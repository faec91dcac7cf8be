/*
 * Scans a JSON text through the library's SAX interface instead of building a document, handing
 * each scalar member of the top-level object to a callback as it is read. scan_json_members checks
 * the byte bound itself, then drives a MemberScanner whose handlers track nesting depth and set
 * flags from which the failure reason is worded. Returning false from any handler stops the parse
 * at the offending token.
 */
#include "common/json_members.hpp"

#include <utility>

namespace tv {

namespace {

// Follows the nesting as the parser reports it; reports the scalars of depth
// one and stops the parse past the depth bound.
class MemberScanner final : public nlohmann::json_sax<nlohmann::json> {
 public:
  using Callback = std::function<void(std::string_view, const nlohmann::json&)>;
  // Keeps a reference to the callback, so the scanner must not outlive it; scan_json_members holds
  // both only for one parse.
  MemberScanner(const Callback& on_member, int max_depth)
      : on_member_(on_member), max_depth_(max_depth) {}

  bool null() override { return scalar(nullptr); }
  bool boolean(bool v) override { return scalar(v); }
  bool number_integer(number_integer_t v) override { return scalar(v); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
  bool string(string_t& v) override { return scalar(v); }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(true); }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(false); }
  bool end_array() override { return leave(); }
  // Only keys at depth one are remembered, so key_ always names the top-level member whose value
  // comes next, whatever nested objects held.
  bool key(string_t& k) override {
    if (depth_ == 1) key_ = k;
    return true;
  }
  bool parse_error(std::size_t byte, const std::string&,
                   const nlohmann::detail::exception&) override {
    error_byte_ = byte;
    return false;
  }

  bool not_an_object = false, too_deep = false;
  std::size_t error_byte_ = 0;

 private:
  template <typename T>
  bool scalar(T&& v) {
    if (depth_ == 0) {
      not_an_object = true;
      return false;
    }
    // Example: for {"a":1,"b":{"c":2}} only ("a", 1) is reported; "c" sits at depth two and the
    // object under "b" is skipped.
    if (depth_ == 1) on_member_(key_, nlohmann::json(std::forward<T>(v)));
    return true;
  }
  bool enter(bool object) {
    if (depth_ == 0 && !object) {
      not_an_object = true;
      return false;
    }
    // The top object is depth one, so max_depth 128 admits exactly the 128 levels
    // json_nesting_depth would count.
    if (++depth_ > max_depth_) {
      too_deep = true;
      return false;
    }
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }

  const Callback& on_member_;
  int max_depth_;
  int depth_ = 0;
  std::string key_;
};

}  // namespace

bool scan_json_members(
    std::string_view text,
    const std::function<void(std::string_view, const nlohmann::json&)>& on_member,
    std::string* error, const JsonLimits& limits) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (text.size() > limits.max_bytes)
    return fail("larger than " + std::to_string(limits.max_bytes) + " bytes");
  MemberScanner scanner(on_member, limits.max_depth);
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &scanner);
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("not valid JSON: ") + e.what());
  }
  if (ok) return true;
  if (scanner.too_deep)
    return fail("nested deeper than " + std::to_string(limits.max_depth) + " levels");
  // too_deep is tested first: a deep nest inside an object is not also a non-object.
  if (scanner.not_an_object) return fail("not a JSON object");
  return fail("not valid JSON at byte " + std::to_string(scanner.error_byte_));
}

}  // namespace tv
