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

#include "gfx/image.hpp"

namespace {

namespace fs = std::filesystem;

// Keys are paths relative to root, so two trees at different roots compare name by name; each
// value is the whole file read in binary, and non-regular entries such as directories are skipped.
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
  // Fails with a build hint instead of an opaque system() error.
  ASSERT_TRUE(fs::exists(tool)) << "build the tolvane-artgen target first";
  std::string tmpl = (fs::temp_directory_path() / "tolvane_artgen_XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in tmpl's own buffer, so tmpl then names the created directory.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path out = tmpl;

  // Both paths are quoted for the shell; the tool's stdout is discarded.
  const std::string cmd = "\"" + tool.string() + "\" \"" + out.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto fresh = read_tree(out);
  const auto committed = read_tree(fs::path(TOLVANE_SOURCE_DIR) / "assets");
  // Removed before the assertions, since a failing ASSERT returns from the test at once.
  fs::remove_all(out);

  ASSERT_FALSE(committed.empty());
  // Checks both ways: every committed file must come out identical, and the loop at the end flags
  // generated files that are not committed.
  for (const auto& [name, bytes] : committed) {
    auto it = fresh.find(name);
    ASSERT_NE(it, fresh.end()) << name << " is no longer generated";
    // EXPECT keeps the loop going so every differing file is reported, not just the first.
    EXPECT_TRUE(it->second == bytes) << name << " differs from the generator's output";
  }
  for (const auto& [name, bytes] : fresh)
    EXPECT_TRUE(committed.count(name)) << name << " is generated but not committed";
}

// The icon the packages install: the sizes of a desktop icon theme, under
// the name asked for, a rounded tile (clear corners, opaque middle).
TEST(Artgen, DrawsTheIconInEachThemeSize) {
  const fs::path tool = fs::path(TOLVANE_BINARY_DIR) / "tools" / "tolvane-artgen";
  std::string tmpl = (fs::temp_directory_path() / "tolvane_icons_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path out = tmpl;
  const std::string cmd =
      "\"" + tool.string() + "\" --icons \"" + out.string() + "\" org.example.Test > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Both a small and a large theme size are checked at hicolor/NxN/apps/<name>.png.
  for (int size : {48, 256}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const tv::gfx::Surface icon =
        tv::gfx::load_image((out / "hicolor" / dim / "apps" / "org.example.Test.png").string());
    ASSERT_TRUE(icon.valid()) << dim;
    EXPECT_EQ(icon.width(), size);
    EXPECT_EQ(icon.height(), size);
    // Opposite corners transparent and the centre fully opaque is what a rounded tile gives.
    EXPECT_EQ(icon.get_at(0, 0).a, 0) << dim;
    EXPECT_EQ(icon.get_at(size - 1, size - 1).a, 0) << dim;
    EXPECT_EQ(icon.get_at(size / 2, size / 2).a, 255) << dim;
  }
  fs::remove_all(out);
}

}  // namespace
