// A backend the engine runs on: the SDL window (engine/backends/sdl) or the null backend with no
// window, sound or input device (engine/backends/null) for tests, the monkey and headless runs.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace hh {

class Engine;
class Input;
class AudioDevice;

class Platform {
 public:
  virtual ~Platform() = default;
  virtual void poll(Engine& e) = 0;     // feeds Input, the back key, quit requests
  virtual void present(Engine& e) = 0;  // draws the frame
  virtual int width() const = 0;        // drawable size in pixels
  virtual int height() const = 0;
  // The sound device; nullptr leaves the engine's recorder, which plays nothing and keeps the history.
  virtual std::unique_ptr<AudioDevice> make_audio(Engine& e) = 0;
  virtual bool wall_clock() const = 0;  // frames follow real time (not a caller's fixed step)
  virtual bool has_window() const = 0;  // a window is open (drawing needs no video driver of its own)
  virtual void set_screen_never_sleeps(bool) {}
  virtual void set_cursor_visible(bool) {}
  virtual bool open_url(const std::string&) { return false; }
  // The languages the device's user prefers, most preferred first, as "de_DE", "pt-BR" or "fr"
  // (empty when the system says nothing).
  virtual std::vector<std::string> preferred_locales() const { return {}; }
  virtual bool screenshot(Engine&, const std::string&) { return false; }
};

}  // namespace hh
