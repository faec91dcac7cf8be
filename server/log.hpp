#pragma once
// One line per event on standard error, whole lines even from many threads.
// Callers never pass a password or a token.

#include <string>

namespace tv::server {

void log_line(const std::string& text);
// Silences the log (tests that make thousands of requests).
void set_log_enabled(bool on);

}  // namespace tv::server
