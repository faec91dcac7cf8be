// Runs one fuzz target on saved inputs, outside libFuzzer:
//   fuzz_replay TARGET DIR...
// Every regular file in each existing DIR (README and dot files aside) is
// one input, in name order. A broken property or a sanitizer report stops
// the program; otherwise it prints how many inputs ran and exits 0.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay_targets.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_replay TARGET DIR...\n");
    return 2;
  }
  const std::string name = argv[1];
  const auto& targets = tv::fuzz::replay_targets();
  auto t = std::find_if(targets.begin(), targets.end(),
                        [&](const tv::fuzz::ReplayTarget& r) { return r.name == name; });
  if (t == targets.end()) {
    std::fprintf(stderr, "fuzz_replay: unknown target %s\n", name.c_str());
    return 2;
  }
  std::vector<fs::path> files;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(argv[i], ec)) {
      const std::string base = e.path().filename().string();
      if (e.is_regular_file() && base.rfind('.', 0) != 0 && base.rfind("README", 0) != 0)
        files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "fuzz_replay: cannot read %s\n", f.string().c_str());
      return 1;
    }
    std::fprintf(stderr, "%s\n", f.filename().string().c_str());
    t->run(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  }
  std::printf("fuzz_replay %s: %zu inputs\n", name.c_str(), files.size());
  return 0;
}
