#pragma once
// Aldric, the merchant of the world: his tile, words and stock.

#include "engine/npc.hpp"

namespace tv {

inline constexpr int MERCHANT_COL = 75;
inline constexpr int MERCHANT_ROW = 10;

// A new merchant with a fresh stock (rebuilt at the start of every game).
NPC make_merchant();

}  // namespace tv
