// tolvane-server: the game server. See --help.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "server/config.hpp"
#include "server/log.hpp"
#include "server/security.hpp"
#include "server/server.hpp"
#include "server/storage.hpp"

int main(int argc, char** argv) {
  using namespace tv::server;
  // argv[0], the program name, is not an option.
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine cl;
  // Exit code 2 marks a bad command line or bad settings, 1 a failure while starting or running, 0
  // a normal end.
  if (std::string err = parse_command_line(args, cl); !err.empty()) {
    std::fprintf(stderr, "tolvane-server: %s\n", err.c_str());
    return 2;
  }
  // Help is answered before any settings are read, so it works even when the settings file is
  // broken.
  if (cl.help) {
    std::fputs(server_help_text().c_str(), stdout);
    return 0;
  }
  ServerSettings settings;
  std::string err;
  auto env = [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
  if (!load_server_settings(cl, env, settings, err)) {
    std::fprintf(stderr, "tolvane-server: %s\n", err.c_str());
    return 2;
  }
  if (cl.print_settings) {
    std::fputs(settings.describe().c_str(), stdout);
    return 0;
  }
  try {
    init_crypto();
    auto storage = open_sqlite_storage(settings.data_dir);
    {
      // The inner block destroys the server before storage.reset(), since the server was handed
      // *storage and must be gone before the database closes.
      Server server(settings, *storage);
      server.start();
      log_line(std::string("listening on ") + (settings.tls() ? "https://" : "http://") +
               settings.address + ":" + std::to_string(server.port()) + " (data in " +
               settings.data_dir + ")");
      // Signals are waited for on a loop of their own, so a stop can reach
      // the server whatever its threads are doing.
      boost::asio::io_context signals_ioc;
      boost::asio::signal_set signals(signals_ioc, SIGINT, SIGTERM);
      signals.async_wait([&](const boost::system::error_code& ec, int sig) {
        // Only a delivered SIGINT or SIGTERM stops the server; a failed or cancelled wait does
        // nothing.
        if (ec) return;
        log_line("signal " + std::to_string(sig) + ": closing connections");
        server.stop();
      });
      std::thread signal_thread([&] { signals_ioc.run(); });
      // Blocks until the server stops; the signal loop is then stopped and its thread joined, so
      // the handler's reference to server never outlives it.
      server.run();
      signals_ioc.stop();
      signal_thread.join();
    }
    storage.reset();
    log_line("stopped; database closed");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tolvane-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
