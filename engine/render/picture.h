// The backend that draws a draw list into a picture (core/picture.h) and reads and writes PNG.
// The SDL backend plugs its offscreen software renderer in (Renderer::set_pictures), in the window
// and headless alike, so that a picture the game keeps is drawn exactly as a screenshot is. With no
// backend nothing can be drawn, encoded or decoded, and the callers say so.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/picture.h"

namespace hh {

struct DrawList;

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
