// The SDL2 front ends: the desktop window, and the offscreen software renderer for screenshots.
#pragma once
#include <memory>
#include <string>

#include "engine/app/platform.h"

namespace hh::sdl {

struct WindowOptions {
  std::string title = "Hammerhouse";
  int width = 1280;
  int height = 720;
};

// Opens the window (with sound when a device exists); null and an error line if SDL cannot start.
std::unique_ptr<Platform> create_window_platform(const WindowOptions& opt);
// Renders the engine's current frame offscreen with the software renderer and writes a PNG.
bool render_screenshot(Engine& engine, const std::string& png_path, int width = 1280, int height = 720);

}  // namespace hh::sdl
