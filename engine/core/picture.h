// A picture in memory: what a sprite made at run time (a house photo) is cut from, and what the
// drawing backend draws a scene into.
#pragma once
#include <cstdint>
#include <vector>

namespace hh {

// Pixels row by row from the top left, each 0xAARRGGBB.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t at(int x, int y) const {
    return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  bool valid() const {
    return width > 0 && height > 0 && argb.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
  }
};

}  // namespace hh
