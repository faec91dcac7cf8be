#pragma once
// Small helpers shared by the fuzz targets: the input as text, a checked
// property that stops the run with a message, and a private scratch
// directory for targets whose code under test reads files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tv::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A property every input must keep; a broken one is a finding.
#define TV_FUZZ_CHECK(cond)                                                            \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

// A directory of its own for this process under $TMPDIR (default /tmp),
// created on first use and removed at exit.
const std::string& scratch_dir();

// Removes everything in the scratch directory.
void clear_scratch();

// Writes `text` to `name` in the scratch directory and returns its path.
std::string scratch_file(const std::string& name, std::string_view text);

}  // namespace tv::fuzz
