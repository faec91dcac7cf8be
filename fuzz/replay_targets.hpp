#pragma once
// The fuzz targets linked into the replay program, by name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::fuzz {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct ReplayTarget {
  std::string name;
  FuzzEntry run;
};

const std::vector<ReplayTarget>& replay_targets();

}  // namespace tv::fuzz
