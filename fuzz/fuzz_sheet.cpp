// Fuzzes the sprite sheet reader: an input is a sheet file beside an SVG, read as the game reads its
// content at start; its regions are then asked for by the names a scene would use.
#include <filesystem>

#include "engine/app/log.h"
#include "engine/core/assets.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {
std::string g_content;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hh::log::set_echo(false);
  g_content = hh::fuzz::scratch() + "/sheet";
  fs::create_directories(g_content);
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\" viewBox=\"0 0 800 400\">"
      "<rect width=\"800\" height=\"400\" fill=\"#3a7\"/></svg>";
  hh::fuzz::write_file(g_content + "/fz.svg", reinterpret_cast<const uint8_t*>(svg.data()), svg.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hh::fuzz::write_file(g_content + "/fz.sheet.json", data, size);
  hh::Assets assets(g_content);
  for (const char* name : {"fz", "fz:1", "fz:2", "fz:4096", "fz:a", "fz:wall", "fz:"}) {
    hh::SpriteRef s = assets.sprite(name);
    if (s && !(s->rw > 0 && s->rh > 0)) std::abort();  // a region that shows nothing is refused
  }
  return 0;
}
