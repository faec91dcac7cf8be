#pragma once
// Formats a label into a string kept by its window, reusing the string's
// storage: labels remade every frame then cost no heap allocation once they
// have reached their length.

#include <fmt/format.h>

#include <iterator>
#include <string>
#include <utility>

namespace tv {

template <typename... Args>
void format_into(std::string& out, fmt::format_string<Args...> f, Args&&... args) {
  out.clear();
  fmt::format_to(std::back_inserter(out), f, std::forward<Args>(args)...);
}

}  // namespace tv
