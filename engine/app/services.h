// App services: screen sleep, multi-touch, cursor, quit, opening a URL, random integers,
// and the queue through which other threads hand work to the main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace hh {

class Platform;

class AppServices {
 public:
  explicit AppServices(Platform& p) : platform_(p) {}
  void set_screen_never_sleeps(bool on);
  bool screen_never_sleeps() const { return never_sleep_; }
  void set_multitouch(bool on);
  bool multitouch() const { return multitouch_; }
  void set_cursor_visible(bool on);
  bool cursor_visible() const { return cursor_visible_; }
  void quit();  // ends the main loop after this frame
  bool quit_requested() const { return quit_; }
  // Opens a URL with the platform's opener, never through a shell; every URL is recorded.
  bool open_url(const std::string& url);
  const std::vector<std::string>& opened_urls() const { return opened_; }
  // The user's preferred languages, most preferred first, as the platform reports them now.
  std::vector<std::string> preferred_locales() const;

 private:
  Platform& platform_;
  bool never_sleep_ = false;
  bool multitouch_ = true;
  bool cursor_visible_ = true;
  bool quit_ = false;
  std::vector<std::string> opened_;
};

// Seedable uniform random integers.
class Random {
 public:
  explicit Random(uint32_t seed);
  void seed(uint32_t s) { gen_.seed(s); }
  int range(int min_inclusive, int max_exclusive);  // min if the range is empty
  float value01();

 private:
  std::mt19937 gen_;
};

// Other threads post work; the main thread runs it at the start of the next frame.
class MainThreadQueue {
 public:
  void post(std::function<void()> fn);
  void drain();    // frame step 1: runs what was posted before it began, in order
  void discard();  // drops what is waiting (the engine is going away)
  size_t pending() const;

 private:
  mutable std::mutex mu_;
  std::vector<std::function<void()>> items_, running_;
};

}  // namespace hh
