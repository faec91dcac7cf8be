/*
 * Checks the item catalogue built from a font and a loaded helmet picture: the order and spelling
 * of its seventeen names, the numbers in each record, and spot pixels of each drawn picture. The
 * fixture builds one registry for the whole suite in SetUpTestSuite and frees it in
 * TearDownTestSuite, so every test reads the same shared templates and none of them may change
 * those templates.
 */
#include "engine/item_catalogue.hpp"

#include <gtest/gtest.h>

#include "engine/constants.hpp"

namespace tv {
namespace {

class CatalogueTest : public ::testing::Test {
 protected:
  // A monospace face must be found before anything is built. The flat 48 × 48 square is passed as
  // the helmet picture, so a later test can recognise it by its size and colour.
  static void SetUpTestSuite() {
    auto files = gfx::find_monospace();
    ASSERT_TRUE(files.has_value()) << "no monospace face; install " << gfx::kMonospacePackage;
    fonts_ = new gfx::Fonts(*files);
    gfx::Surface helmet(48, 48);
    helmet.fill(gfx::Color(90, 90, 100));
    reg_ = new ItemRegistry(build_item_catalogue(fonts_->font(), helmet));
  }
  // Frees the two objects in the reverse order of their creation.
  static void TearDownTestSuite() {
    delete reg_;
    delete fonts_;
  }
  // Looks the item up by name and returns its sprite's picture; the name must be in the catalogue.
  static const gfx::Surface& pic(std::string_view name) {
    return reg_->get(name)->sprite->picture();
  }

  static inline gfx::Fonts* fonts_ = nullptr;
  static inline ItemRegistry* reg_ = nullptr;
};

TEST_F(CatalogueTest, SeventeenNamesInOrderWithTheirAccents) {
  EXPECT_EQ(reg_->names(),
            (std::vector<std::string>{
                "Casco", "Oro", "Plata", "Bronce", "Poción HP", "Poción MP", "Frasco Vacío",
                "Espada Hierro", "Escudo Madera", "Pechera Cuero", "Mochila", "Pantalón Tela",
                "Botas Cuero", "Collar Amuleto", "Carne de Vaca", "Cuero de Vaca", "Pesuña"}));
  for (const ItemRef& it : *reg_) {
    EXPECT_EQ(it->rarity, "Común") << it->name;
    // An item counts as stackable exactly when a stack can hold more than one of it.
    EXPECT_EQ(it->stackable, it->stack_max > 1) << it->name;
  }
}

TEST_F(CatalogueTest, RecordsFollowTheTable) {
  struct Row {
    const char* name;
    const char* type;
    Num attack, defense, weight;
    int value, stack_max;
  };
  // Expected type, attack, defense, weight, value and stack size for eight of the seventeen
  // records; the rest are checked here only by name, rarity and picture.
  const Row rows[] = {
      {"Casco", "Cabeza", 0, 2, 3, 8, 1},
      {"Oro", "Moneda", 0, 0, 0.1, 1, 100},
      {"Bronce", "Moneda", 0, 0, 0.02, 0, 100},
      {"Frasco Vacío", "Material", 0, 0, 0.2, 1, 20},
      {"Espada Hierro", "M.Der", 5, 0, 4, 15, 1},
      {"Escudo Madera", "M.Izq", 0, 3, 5, 12, 1},
      {"Collar Amuleto", "Collar", 0, 0, 0.3, 10, 1},
      {"Cuero de Vaca", "Material", 0, 0, 3, 5, 10},
  };
  for (const Row& r : rows) {
    ItemRef it = reg_->get(r.name);
    ASSERT_TRUE(it) << r.name;
    EXPECT_EQ(it->item_type, r.type) << r.name;
    EXPECT_EQ(it->attack, r.attack) << r.name;
    EXPECT_EQ(it->defense, r.defense) << r.name;
    EXPECT_EQ(it->weight, r.weight) << r.name;
    EXPECT_EQ(it->value, r.value) << r.name;
    EXPECT_EQ(it->stack_max, r.stack_max) << r.name;
  }
  // Only the helmet is shown half again larger in the interface; a drawn item such as the backpack
  // keeps scale 1.
  EXPECT_EQ(reg_->get("Casco")->ui_scale, Num(1.5));
  EXPECT_EQ(reg_->get("Mochila")->ui_scale, Num(1));
}

TEST_F(CatalogueTest, HelmetUsesTheLoadedPictureOthersAreDrawn) {
  EXPECT_EQ(pic("Casco").width(), 48);
  EXPECT_EQ(pic("Casco").get_at(24, 24), gfx::Color(90, 90, 100));
  for (const ItemRef& it : *reg_) {
    if (it->name == "Casco") continue;
    EXPECT_EQ(it->sprite->picture().width(), 32) << it->name;
    EXPECT_EQ(it->sprite->picture().height(), 32) << it->name;
    // Drawn pictures leave their corner pixel fully transparent, unlike the opaque loaded helmet.
    EXPECT_EQ(it->sprite->picture().get_at(0, 0).a, 0) << it->name;  // transparent corner
  }
}

TEST_F(CatalogueTest, DrawnPicturesProbe) {
  struct Probe {
    const char* name;
    int x, y;
    gfx::Color c;
  };
  const Probe probes[] = {
      {"Oro", 6, 16, {255, 200, 0}},  // coin face
      {"Oro", 5, 16, {200, 150, 0}},  // its 2-px rim
      {"Plata", 16, 25, {200, 200, 210}},
      {"Poción HP", 16, 20, {180, 30, 30}},  // body
      {"Poción HP", 16, 5, {220, 60, 60}},   // neck
      {"Poción MP", 16, 20, {30, 60, 180}},
      {"Frasco Vacío", 10, 20, {100, 100, 110}},   // outline
      {"Espada Hierro", 16, 20, {200, 200, 210}},  // blade
      {"Espada Hierro", 12, 10, {180, 160, 50}},   // guard
      {"Escudo Madera", 16, 12, {170, 130, 70}},   // cross
      {"Mochila", 16, 3, {120, 90, 50}},           // flap
      {"Pantalón Tela", 12, 8, {70, 60, 100}},
      {"Botas Cuero", 5, 25, {70, 45, 20}},        // sole
      {"Collar Amuleto", 16, 25, {220, 200, 80}},  // gem
      {"Cuero de Vaca", 16, 16, {100, 70, 40}},    // where the diagonals cross
      {"Pesuña", 16, 16, {50, 35, 25}},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(pic(p.name).get_at(p.x, p.y), p.c) << p.name << " at " << p.x << "," << p.y;

  // The letter on the gold coin is inked in its own colour.
  int ink = 0;
  const gfx::Surface& gold = pic("Oro");
  // Scans columns 10 to 19 and rows 6 to 21 of the coin and counts pixels that are darker than the
  // (255, 200, 0) face and the (200, 150, 0) rim yet redder than they are green. More than five
  // such pixels mean the letter was drawn.
  for (int y = 6; y < 22; ++y)
    for (int x = 10; x < 20; ++x) {
      const gfx::Color c = gold.get_at(x, y);
      ink += c.r < 200 && c.g < 150 && c.b < 60 && c.r > c.g;  // blends toward (120, 80, 0)
    }
  EXPECT_GT(ink, 5);
}

}  // namespace
}  // namespace tv
