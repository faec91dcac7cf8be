// The registration page in a real headless Chromium (driven through
// chromedriver) against the real server: the account it creates logs in.
// Skipped when Chromium or chromedriver is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "server_harness.hpp"

extern char** environ;

namespace tv::server::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kDriver = "/usr/bin/chromedriver";
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

std::uint16_t free_port() {
  net::io_context ioc;
  tcp::acceptor a(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

class RegisterPage : public ServerTest {
 protected:
  // Skips before the server is started, so TearDown must cope with no server, no driver and no
  // session. Once chromedriver is spawned, its /status is polled up to 100 times, 100 ms apart
  // (about 10 s), and SetUp returns at the first 200. Connection errors while it is not yet
  // listening are swallowed.
  void SetUp() override {
    if (access(kChromium, X_OK) != 0 || access(kDriver, X_OK) != 0)
      GTEST_SKIP() << "chromium or chromedriver is not installed";
    ServerTest::SetUp();
    driver_port_ = free_port();
    std::string port_arg = "--port=" + std::to_string(driver_port_);
    char* argv[] = {const_cast<char*>(kDriver), port_arg.data(), nullptr};
    ASSERT_EQ(posix_spawn(&driver_pid_, kDriver, nullptr, nullptr, argv, environ), 0);
    for (int i = 0; i < 100; ++i) {
      try {
        if (http_request(driver_port_, http::verb::get, "/status").status == 200) return;
      } catch (const std::exception&) {
      }
      std::this_thread::sleep_for(100ms);
    }
    FAIL() << "chromedriver did not start";
  }
  void TearDown() override {
    // Deleting the WebDriver session closes the browser before chromedriver itself is terminated
    // and reaped.
    if (!session_.empty()) http_request(driver_port_, http::verb::delete_, "/session/" + session_);
    if (driver_pid_ > 0) {
      kill(driver_pid_, SIGTERM);
      waitpid(driver_pid_, nullptr, 0);
    }
    // server_ is empty when SetUp skipped before ServerTest::SetUp ran.
    if (server_) ServerTest::TearDown();
    std::error_code ec;
    if (!profile_.empty()) std::filesystem::remove_all(profile_, ec);
  }

  // Sends a command under the current session, with an empty body when `body` is null. Any status
  // but 200 fails the test with the path and reply, and the reply's "value" member is returned.
  json driver(http::verb verb, const std::string& path, const json& body = nullptr) {
    auto r = http_request(driver_port_, verb, "/session/" + session_ + path,
                          body.is_null() ? "" : body.dump());
    EXPECT_EQ(r.status, 200) << path << ": " << r.body;
    return r.j().value("value", json());
  }
  std::string element(const std::string& css) {
    json v = driver(http::verb::post, "/element", {{"using", "css selector"}, {"value", css}});
    // WebDriver returns an element reference under this standard key. An empty id makes later
    // commands address "/element//…" and fail driver()'s status check.
    return v.is_object() ? v.value(kElementKey, "") : "";
  }
  void type(const std::string& css, const std::string& text) {
    driver(http::verb::post, "/element/" + element(css) + "/value", {{"text", text}});
  }
  std::string text_of(const std::string& css) {
    json v = driver(http::verb::get, "/element/" + element(css) + "/text");
    // Anything but a string reads as "", so the polling loops below keep waiting.
    return v.is_string() ? v.get<std::string>() : "";
  }

  pid_t driver_pid_ = -1;
  std::uint16_t driver_port_ = 0;
  std::string session_;
  std::filesystem::path profile_;
};

TEST_F(RegisterPage, CreatesAnAccountThatLogsIn) {
  // The profile lives under the server's temporary directory, so it goes with it.
  profile_ = dir_ / "chromium-profile";
  json caps = {
      {"capabilities",
       {{"alwaysMatch",
         {{"goog:chromeOptions",
           {{"binary", kChromium},
            {"args",
             {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync",
              "--disable-dev-shm-usage", "--user-data-dir=" + profile_.string()}}}}}}}}};
  auto created = http_request(driver_port_, http::verb::post, "/session", caps.dump());
  ASSERT_EQ(created.status, 200) << created.body;
  session_ = created.j()["value"].value("sessionId", "");
  ASSERT_FALSE(session_.empty());

  // port_ is the in-process LoopbackServer, not chromedriver.
  std::string base = "http://127.0.0.1:" + std::to_string(port_);
  driver(http::verb::post, "/url", {{"url", base + "/"}});
  driver(http::verb::post, "/element/" + element("#register-link") + "/click", json::object());
  type("#email", "web@example.com");
  type("#username", "Navegante");
  type("#password", "secreto-web");
  // A repeat that differs from the password should be caught by the page before any request.
  type("#repeat", "otra-cosa");
  driver(http::verb::post, "/element/" + element("#submit") + "/click", json::object());
  std::string error;
  // Polls up to 50 times, 100 ms apart (the sleep sits in the loop increment), until #error shows
  // text.
  for (int i = 0; i < 50 && error.empty(); ++i, std::this_thread::sleep_for(100ms))
    error = text_of("#error");
  EXPECT_EQ(error, "Las contraseñas no coinciden.");

  // Sending keys appends to a field's value, so the wrong repeat is cleared first.
  driver(http::verb::post, "/element/" + element("#repeat") + "/clear", json::object());
  type("#repeat", "secreto-web");
  driver(http::verb::post, "/element/" + element("#submit") + "/click", json::object());
  std::string ok;
  // Waits up to about 10 s, since this time the page waits on the server.
  for (int i = 0; i < 100 && ok.empty(); ++i, std::this_thread::sleep_for(100ms))
    ok = text_of("#ok");
  EXPECT_NE(ok.find("Cuenta creada"), std::string::npos) << ok << " / " << text_of("#error");

  // The account was typed as "Navegante", so this login expects it to be accepted under the
  // lower-case name.
  auto login = post("/api/v1/auth/login", {{"username", "navegante"}, {"password", "secreto-web"}});
  EXPECT_EQ(login.status, 200) << login.body;

  // The same name again is refused with the server's reason shown.
  type("#email", "web2@example.com");
  // Lower case again, so the refusal shows the server treats it as the same name.
  type("#username", "navegante");
  type("#password", "secreto-web");
  type("#repeat", "secreto-web");
  driver(http::verb::post, "/element/" + element("#submit") + "/click", json::object());
  error.clear();
  for (int i = 0; i < 100 && error.empty(); ++i, std::this_thread::sleep_for(100ms))
    error = text_of("#error");
  EXPECT_EQ(error, "Ese usuario ya existe.");
}

}  // namespace
}  // namespace tv::server::testing
