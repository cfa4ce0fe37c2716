// Pictures in memory, and the backend that draws a draw list into one and reads and writes PNG.
// The SDL backend plugs its offscreen software renderer in (Renderer::set_pictures), in the window
// and headless alike, so that a picture the game keeps is drawn exactly as a screenshot is. With no
// backend nothing can be drawn, encoded or decoded, and the callers say so.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace hh {

struct DrawList;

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

class PictureBackend {
 public:
  virtual ~PictureBackend() = default;
  // The list drawn into a picture of its own width and height; texts need the font file.
  virtual bool draw(const DrawList& list, const std::string& font_file, Picture& out) = 0;
  virtual bool encode_png(const Picture& in, std::vector<uint8_t>& out) = 0;
  // False (and no line: the caller names the file) when the bytes are not a whole PNG.
  virtual bool decode_png(const std::vector<uint8_t>& bytes, Picture& out) = 0;
};

}  // namespace hh
