// tolvane-artgen: draws the game's pictures.
//
//   tolvane-artgen OUTDIR
//       writes every picture the game loads under OUTDIR (the committed copy
//       lives in assets/); the bytes are the same on every run.
//   tolvane-artgen --icons OUTDIR NAME
//       writes the program's icon in the sizes of a desktop icon theme:
//       OUTDIR/hicolor/<size>x<size>/apps/NAME.png.
//   tolvane-artgen --contact-sheet ASSETDIR OUT.png
//       loads ASSETDIR the way the game does and lays every picture out on
//       one labelled sheet, with a small test map, for checking by eye.

#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "artgen/art.hpp"
#include "artgen/contact.hpp"
#include "artgen/encode.hpp"

namespace {

constexpr int kJpegQuality = 95;

int usage() {
  std::cerr << "usage: tolvane-artgen OUTDIR\n"
               "       tolvane-artgen --icons OUTDIR NAME\n"
               "       tolvane-artgen --contact-sheet ASSETDIR OUT.png\n";
  return 2;
}

int generate(const std::filesystem::path& out, const std::vector<artgen::ArtFile>& files) {
  int written = 0;
  for (const artgen::ArtFile& f : files) {
    const std::filesystem::path path = out / f.name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const tv::gfx::Surface pic = f.draw();
    const auto bytes = f.format == artgen::Format::Jpeg
                           ? artgen::encode_jpeg(pic, kJpegQuality)
                           : artgen::encode_png(pic, f.format == artgen::Format::PngAlpha);
    if (!artgen::write_file(path.string(), bytes)) {
      std::cerr << "tolvane-artgen: cannot write " << path.string() << "\n";
      return 1;
    }
    ++written;
  }
  std::cout << "tolvane-artgen: " << written << " files in " << out.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && argv[1][0] != '-') return generate(argv[1], artgen::art_files());
  if (argc == 4 && std::string(argv[1]) == "--icons")
    return generate(argv[2], artgen::icon_files(argv[3]));
  if (argc == 4 && std::string(argv[1]) == "--contact-sheet") {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    std::string base = argv[2];
    if (!base.empty() && base.back() != '/') base += '/';
    const tv::gfx::Surface sheet = artgen::contact_sheet(base);
    const bool ok = artgen::write_file(argv[3], artgen::encode_png(sheet, false));
    IMG_Quit();
    if (!ok) {
      std::cerr << "tolvane-artgen: cannot write " << argv[3] << "\n";
      return 1;
    }
    return 0;
  }
  return usage();
}
