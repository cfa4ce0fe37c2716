// A front end the engine runs on: the SDL window, or the offscreen renderer for screenshots.
// Headless runs have no platform at all.
#pragma once
#include <memory>
#include <string>

namespace hh {

class Engine;
class Input;
class AudioDevice;

class Platform {
 public:
  virtual ~Platform() = default;
  virtual void poll(Engine& e) = 0;          // feeds Input, the back key, quit requests
  virtual void present(Engine& e) = 0;       // draws the frame
  virtual int width() const = 0;             // drawable size in pixels
  virtual int height() const = 0;
  virtual std::unique_ptr<AudioDevice> make_audio(Engine& e) = 0;
  virtual void set_screen_never_sleeps(bool) {}
  virtual void set_cursor_visible(bool) {}
  virtual bool open_url(const std::string&) { return false; }
  virtual bool screenshot(Engine&, const std::string&) { return false; }
};

}  // namespace hh
