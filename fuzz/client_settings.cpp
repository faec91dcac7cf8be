// The game's settings file (tolvane.conf) on any contents. The
// administrator password set before the file is never named in an error
// or in the settings' description, whatever the file holds.
#include "app/settings.hpp"
#include "fuzz_support.hpp"

namespace {
constexpr std::string_view kSecret = "Kq7-settings-secret-Kq7";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tv::fuzz::as_text(data, size);
  tv::Settings s = tv::Settings::defaults("/opt/tolvane/");
  s.local_admin_password = std::string(kSecret);
  std::string err;
  const bool ok = tv::apply_settings_text(text, "tolvane.conf", "/opt/tolvane", s, err);
  TV_FUZZ_CHECK(ok == err.empty());
  TV_FUZZ_CHECK(err.find('\n') == std::string::npos);
  const std::string shown = s.describe();
  if (text.find(kSecret) == std::string_view::npos) {
    TV_FUZZ_CHECK(err.find(kSecret) == std::string::npos);
    TV_FUZZ_CHECK(shown.find(kSecret) == std::string::npos);
  }
  if (ok) {
    TV_FUZZ_CHECK(!s.asset_dir.empty() && s.asset_dir.back() == '/');
    TV_FUZZ_CHECK(s.api_base.empty() || s.api_base.back() != '/');
  }
  return 0;
}
