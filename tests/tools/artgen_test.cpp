// The committed pictures are exactly what the art generator draws: running
// it again must give the same files, byte for byte.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> read_tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

TEST(Artgen, RegeneratesTheCommittedAssetsByteForByte) {
  const fs::path tool = fs::path(TOLVANE_BINARY_DIR) / "tools" / "tolvane-artgen";
  ASSERT_TRUE(fs::exists(tool)) << "build the tolvane-artgen target first";
  std::string tmpl = (fs::temp_directory_path() / "tolvane_artgen_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path out = tmpl;

  const std::string cmd = "\"" + tool.string() + "\" \"" + out.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto fresh = read_tree(out);
  const auto committed = read_tree(fs::path(TOLVANE_SOURCE_DIR) / "assets");
  fs::remove_all(out);

  ASSERT_FALSE(committed.empty());
  for (const auto& [name, bytes] : committed) {
    auto it = fresh.find(name);
    ASSERT_NE(it, fresh.end()) << name << " is no longer generated";
    EXPECT_TRUE(it->second == bytes) << name << " differs from the generator's output";
  }
  for (const auto& [name, bytes] : fresh)
    EXPECT_TRUE(committed.count(name)) << name << " is generated but not committed";
}

}  // namespace
