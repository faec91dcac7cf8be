// The real server over TLS with a certificate made for the test by a
// throw-away authority: the REST client and the game channel's client
// connect when that authority is trusted and refuse the server when it is
// not.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/api_client.hpp"
#include "engine/multiplayer.hpp"
#include "server_harness.hpp"
#include "support/ws_test_server.hpp"

namespace tv::server::testing {
namespace {

using namespace std::chrono_literals;
using tv::testing::eventually;

// Deleter that lets std::unique_ptr own an OpenSSL key.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// A key pair and its certificate, issued by `issuer` (self-signed without
// one) with the given extensions ("name" = "value" as in a config file).
struct Identity {
  Key key;
  Cert cert;
};

// Builds an X.509 certificate for a new P-256 key. With no issuer it names and signs itself.
// Otherwise it takes the issuer's subject as issuer name and is signed with the issuer's key. A
// failed extension or signature fails the test, but the identity is still returned.
Identity issue(const std::string& common_name, int serial,
               const std::vector<std::pair<int, const char*>>& extensions,
               const Identity* issuer = nullptr) {
  Identity id;
  id.key.reset(EVP_EC_gen("P-256"));
  id.cert.reset(X509_new());
  X509* x = id.cert.get();
  // The field is zero-based: 2 means an X.509 v3 certificate, which extensions require.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  // Valid from an hour back to a day ahead, so it is already valid when the test runs.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, id.key.get());
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  X509* issuer_cert = issuer ? issuer->cert.get() : x;
  X509_set_issuer_name(x, X509_get_subject_name(issuer_cert));
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context knows issuer and subject, which "hash" and "keyid" identifier extensions need to
  // be computed.
  X509V3_set_ctx(&ctx, issuer_cert, x, nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    // `value` is parsed as in an OpenSSL config file, with a "critical," prefix marking the
    // extension critical.
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    EXPECT_TRUE(ext) << value;
    if (!ext) continue;
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  EXPECT_GT(X509_sign(x, issuer ? issuer->key.get() : id.key.get(), EVP_sha256()), 0);
  return id;
}

// A self-signed certificate allowed to sign other certificates.
Identity authority(const std::string& name, int serial) {
  return issue(name, serial,
               {{NID_basic_constraints, "critical,CA:TRUE"},
                {NID_key_usage, "critical,keyCertSign,cRLSign"},
                {NID_subject_key_identifier, "hash"}});
}

// A failed open returns from this function through ASSERT_TRUE and fails the test.
void write_cert(const std::filesystem::path& p, const Identity& id) {
  FILE* f = std::fopen(p.string().c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_EQ(PEM_write_X509(f, id.cert.get()), 1);
  std::fclose(f);
}
void write_key(const std::filesystem::path& p, const Identity& id) {
  FILE* f = std::fopen(p.string().c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_EQ(PEM_write_PrivateKey(f, id.key.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
  std::fclose(f);
}

// Sets up the server itself rather than through ServerTest, so it can pass TLS settings to open().
class Tls : public ::testing::Test, protected LoopbackServer {
 protected:
  void SetUp() override {
    std::random_device rd;
    pki_ = std::filesystem::temp_directory_path() /
           ("tolvane_tls_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(pki_);
    const Identity ca = authority("Tolvane Test CA", 1);
    const Identity server = issue("127.0.0.1", 2,
                                  {{NID_basic_constraints, "critical,CA:FALSE"},
                                   {NID_key_usage, "critical,digitalSignature"},
                                   {NID_ext_key_usage, "serverAuth"},
                                   {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                   {NID_authority_key_identifier, "keyid"}},
                                  &ca);
    write_cert(pki_ / "ca.pem", ca);
    write_cert(pki_ / "server.pem", server);
    write_key(pki_ / "server.key", server);
    // A second authority that signed nothing the server presents, for the untrusted case.
    write_cert(pki_ / "other-ca.pem", authority("Someone Else CA", 3));
    // The files are written first because the server loads them when it starts.
    open([&](ServerSettings& s) {
      s.tls_cert = (pki_ / "server.pem").string();
      s.tls_key = (pki_ / "server.key").string();
    });
  }
  void TearDown() override {
    close();
    std::error_code ec;
    std::filesystem::remove_all(pki_, ec);
  }

  ApiConfig api_config(const std::string& ca_file) const {
    ApiConfig c;
    c.api_base = "https://127.0.0.1:" + std::to_string(port_) + "/api/v1";
    c.ca_file = ca_file;
    c.timeout = 10s;
    return c;
  }
  MultiplayerOptions channel(const std::string& ca_file) const {
    MultiplayerOptions o;
    o.url = "wss://127.0.0.1:" + std::to_string(port_) + "/ws/game";
    o.ca_file = ca_file;
    // A short delay, so the repeated failed attempts in the untrusted case come quickly.
    o.reconnect_delay = 20ms;
    return o;
  }
  std::string ca() const { return (pki_ / "ca.pem").string(); }

  std::filesystem::path pki_;
};

bool has_event(const std::vector<MpEvent>& events, const std::string& type) {
  for (const MpEvent& e : events)
    if (e.type == type) return true;
  return false;
}

TEST_F(Tls, TrustedAuthorityLetsBothClientsIn) {
  ApiClient api(api_config(ca()));
  ASSERT_TRUE(api.register_account("ana@example.com", "ana", "secreto123").ok());
  const ApiOutcome login = api.login("ana", "secreto123");
  ASSERT_TRUE(login.ok()) << login.error;
  const ApiOutcome made = api.create_character("Ana");
  ASSERT_TRUE(made.ok()) << made.error;
  const long long id = made.response->value("id", 0LL);
  // The character is connected over REST before the game channel is opened with the token.
  ASSERT_TRUE(api.connect_character(id));

  MultiplayerClient mp(channel(ca()));
  mp.connect(*api.access_token(), static_cast<int>(id));
  ASSERT_TRUE(eventually([&] { return mp.connected(); }, 20s));
  std::vector<MpEvent> events;
  // Events are kept across polls, so a world_state from any earlier poll still counts.
  ASSERT_TRUE(eventually(
      [&] {
        for (MpEvent& e : mp.poll_events()) events.push_back(std::move(e));
        return has_event(events, "world_state");
      },
      20s));
  // The only player online becomes host, and the server's world agrees on the character.
  EXPECT_TRUE(mp.is_host());
  EXPECT_EQ(server_->world().host_char_id(), id);
}

TEST_F(Tls, UntrustedServerIsRefusedByBoth) {
  // A valid session, made with the right authority, so that only trust
  // differs below.
  ApiClient trusted(api_config(ca()));
  // Logging in through the trusted authority gives a real token, so the game channel below can
  // only fail on trust.
  ASSERT_TRUE(trusted.register_account("ana@example.com", "ana", "secreto123").ok());
  ASSERT_TRUE(trusted.login("ana", "secreto123").ok());
  const ApiOutcome made = trusted.create_character("Ana");
  ASSERT_TRUE(made.ok()) << made.error;
  const int id = made.response->value("id", 0);
  const std::string token = *trusted.access_token();

  const struct {
    const char* what;
    std::string ca_file;
  } cases[] = {
      {"another authority", (pki_ / "other-ca.pem").string()},
      {"the system's authorities", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ApiClient api(api_config(c.ca_file));
    const ApiOutcome login = api.login("ana", "secreto123");
    EXPECT_FALSE(login.ok());
    // rfind at position 0 is a prefix check: the error must begin with the client's no-connection
    // text.
    EXPECT_EQ(login.error.rfind("Sin conexión: ", 0), 0u) << login.error;
    EXPECT_FALSE(api.access_token());
    const Json me = api.request("GET", "/auth/me", nullptr, false);
    // Status 0 means no HTTP answer was had at all.
    EXPECT_EQ(me.value("status", -1), 0) << me.dump();

    MultiplayerClient mp(channel(c.ca_file));
    mp.connect(token, id);
    // Two ended attempts show the refusal holds on reconnect too, not only once.
    ASSERT_TRUE(eventually([&] { return mp.attempts_ended() >= 2; }, 20s));
    EXPECT_FALSE(mp.connected());
    EXPECT_FALSE(has_event(mp.poll_events(), "connected"));
    // No session was admitted, so the server counts no one online.
    EXPECT_EQ(server_->world().online(), 0u);
  }
}

}  // namespace
}  // namespace tv::server::testing
