#pragma once
// Writing a whole file so that a crash at any instant leaves either the old
// content or the new one, never a torn mix.

#include <string>
#include <string_view>

namespace tv {

// Writes `text` to a fresh temporary file in the same directory, flushes it
// to disk, renames it over `path`, then flushes the directory entry. On
// failure returns false with a short reason in `error` (when given); the old
// file is then untouched and no temporary file is left behind.
bool write_file_atomic(const std::string& path, std::string_view text,
                       std::string* error = nullptr);

}  // namespace tv
