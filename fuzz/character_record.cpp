// A character file (--character FILE, or a record from accounts.json)
// restored into the game objects, items and bags included. Whatever the
// record holds, the restored values lie in the ranges play can reach, and
// saving and restoring again changes nothing.
#include <SDL_ttf.h>

#include <memory>

#include "common/json_reader.hpp"
#include "engine/clock.hpp"
#include "engine/hotkeys.hpp"
#include "engine/inventory.hpp"
#include "engine/item_catalogue.hpp"
#include "engine/player.hpp"
#include "engine/save.hpp"
#include "engine/stats.hpp"
#include "engine/world.hpp"
#include "fuzz_support.hpp"

namespace {

struct Fixture {
  tv::ManualClock clock{1'800'000'000.0};
  std::unique_ptr<tv::gfx::Fonts> fonts;
  tv::ItemRegistry reg;
  Fixture() {
    if (TTF_Init() != 0) std::abort();
    auto files = tv::gfx::find_monospace();
    if (!files) {
      std::fprintf(stderr, "no monospace font installed\n");
      std::abort();
    }
    fonts = std::make_unique<tv::gfx::Fonts>(*files);
    reg = tv::build_item_catalogue(fonts->font(), tv::gfx::Surface(48, 48));
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

struct Restored {
  tv::Player player{0, 0};
  tv::Stats stats;
  tv::Inventory inv;
  tv::Hotkeys hotkeys;
  int gold = 0;

  explicit Restored(const tv::Record& rec) {
    tv::clear_fog();
    gold = tv::apply_save_to_game(rec, player, stats, &inv, &fixture().reg, &hotkeys);
  }
  tv::Record save() const { return tv::char_to_save(player, stats, &inv, gold, &hotkeys); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fixture();
  // As the program reads a character file.
  auto rec = tv::parse_ordered_json(tv::fuzz::as_text(data, size), nullptr,
                                    tv::JsonLimits{tv::JSON_MAX_DEPTH, 64u * 1024u * 1024u});
  if (!rec || !rec->is_object()) return 0;
  const Restored first(*rec);
  TV_FUZZ_CHECK(first.gold >= 0 && first.gold <= tv::RECORD_MAX_POINTS);
  TV_FUZZ_CHECK(first.stats.level >= 1 && first.stats.level <= tv::RECORD_MAX_LEVEL);
  TV_FUZZ_CHECK(first.player.max_hp >= 1 && first.player.hp <= first.player.max_hp);
  TV_FUZZ_CHECK(first.player.mana >= 0 && first.player.mana <= first.player.max_mana);
  TV_FUZZ_CHECK(first.inv.inv.size() >= static_cast<std::size_t>(tv::Inventory::INV_SLOTS));

  const tv::Record saved = first.save();
  const std::string text = saved.dump(-1, ' ', false, tv::Record::error_handler_t::replace);
  auto reread = tv::parse_ordered_json(text);
  TV_FUZZ_CHECK(reread.has_value());
  const Restored second(*reread);
  TV_FUZZ_CHECK(second.save() == saved);
  return 0;
}
