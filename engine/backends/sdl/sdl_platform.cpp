#include "engine/backends/sdl/sdl_platform.h"

#include "engine/app/log.h"

namespace hh::sdl {

// Replaced by the real SDL front end.
std::unique_ptr<Platform> create_window_platform(const WindowOptions&) {
  log::error("sdl: the window front end is not built yet");
  return nullptr;
}

bool render_screenshot(Engine&, const std::string&, int, int) { return false; }

}  // namespace hh::sdl
