// The null backend: no window, no sound card and no input device. Tests, the monkey and headless
// runs use it: input is injected, sounds are only recorded, a URL is only noted, and frames are
// stepped by the caller's fixed clock.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/app/platform.h"

namespace hh::null {

class NullPlatform final : public Platform {
 public:
  NullPlatform(int width, int height) : width_(width), height_(height) {}
  void poll(Engine&) override {}     // input comes from Input's setters
  void present(Engine&) override {}  // nothing to draw on
  int width() const override { return width_; }
  int height() const override { return height_; }
  std::unique_ptr<AudioDevice> make_audio(Engine&) override;   // none: the engine's recorder
  bool open_url(const std::string&) override { return true; }  // noted by the app services
  bool wall_clock() const override { return false; }
  bool has_window() const override { return false; }
  // No system to ask: the languages are whatever a test or a headless run sets (none at first).
  std::vector<std::string> preferred_locales() const override { return locales_; }
  void set_preferred_locales(std::vector<std::string> l) { locales_ = std::move(l); }

 private:
  int width_, height_;
  std::vector<std::string> locales_;
};

// A null backend of this screen size in pixels.
std::unique_ptr<Platform> create_platform(int width = 1920, int height = 1080);

}  // namespace hh::null
