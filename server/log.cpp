/*
 * Writes timestamped lines to standard error, behind a global on/off switch and a mutex.
 */
#include "server/log.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace tv::server {

namespace {
std::mutex g_mu;
// Atomic, so the switch can flip on one thread while others log, without taking the lock.
std::atomic<bool> g_on{true};
}  // namespace

void set_log_enabled(bool on) { g_on = on; }

void log_line(const std::string& text) {
  if (!g_on) return;
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // Taken from the same time point as the seconds, so the stamp names one instant.
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  // Only the write is locked; one fprintf per line keeps each line whole.
  std::lock_guard lock(g_mu);
  std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
}

}  // namespace tv::server
