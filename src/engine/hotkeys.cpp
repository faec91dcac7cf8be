/*
 * Resolves key codes to stored spells; non-F-keys read empty, and out-of-range writes are ignored.
 */
#include "engine/hotkeys.hpp"

namespace tv {

std::string_view Hotkeys::get_spell(KeyCode k) const {
  const int i = fkey_index(k);
  return i < 0 ? std::string_view{} : at(static_cast<std::size_t>(i));
}

void Hotkeys::set(std::size_t i, std::string_view spell) {
  if (i < SIZE) keys_[i].assign(spell);
}

}  // namespace tv
