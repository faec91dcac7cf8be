// The server's settings file (tolvane-server.conf) on any contents, read
// from a file as the server reads it. Accepted settings are usable: a
// certificate only with its key, at least one thread, positive lifetimes.
#include "fuzz_support.hpp"
#include "server/config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tv::server::CommandLine cl;
  cl.settings_file = tv::fuzz::scratch_file("tolvane-server.conf", tv::fuzz::as_text(data, size));
  tv::server::ServerSettings s;
  std::string err;
  const bool ok = tv::server::load_server_settings(cl, {}, s, err);
  TV_FUZZ_CHECK(ok == err.empty());
  TV_FUZZ_CHECK(err.find('\n') == std::string::npos);
  if (ok) {
    TV_FUZZ_CHECK(s.tls_cert.empty() == s.tls_key.empty());
    TV_FUZZ_CHECK(s.threads >= 1);
    TV_FUZZ_CHECK(s.access_token_ttl > 0 && s.refresh_token_ttl > 0);
    (void)s.describe();
  }
  return 0;
}
