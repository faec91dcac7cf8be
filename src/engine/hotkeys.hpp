#pragma once
// The spell hotkeys: one spell name (or none) for each of the twelve
// function keys F1–F12. The hotkey window edits this table, the F-keys cast
// from it, and the character record saves it.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/constants.hpp"
#include "engine/events.hpp"

namespace tv {

class Hotkeys {
 public:
  static constexpr std::size_t SIZE = FKEYS.size();  // 12

  // The spell of F-key index i (0 = F1), empty when none or out of range.
  std::string_view at(std::size_t i) const { return i < SIZE ? keys_[i] : std::string_view{}; }
  // The spell assigned to a key code, empty for none (or a key that is not
  // an F-key).
  std::string_view get_spell(KeyCode k) const;
  void set(std::size_t i, std::string_view spell);
  void clear(std::size_t i) { set(i, {}); }

 private:
  std::array<std::string, SIZE> keys_{};
};

}  // namespace tv
