#include "engine/app/services.h"

#include <chrono>
#include <cmath>

#include "engine/app/log.h"
#include "engine/app/platform.h"

namespace hh {

void AppServices::set_screen_never_sleeps(bool on) {
  never_sleep_ = on;
  platform_.set_screen_never_sleeps(on);
}
void AppServices::set_multitouch(bool on) { multitouch_ = on; }
void AppServices::set_cursor_visible(bool on) {
  cursor_visible_ = on;
  platform_.set_cursor_visible(on);
}
void AppServices::quit() { quit_ = true; }

bool AppServices::open_url(const std::string& url) {
  opened_.push_back(url);
  log::info("app: opening " + url);
  bool ok = platform_.open_url(url);
  if (!ok) log::warning("app: no opener for " + url);
  return ok;
}

std::vector<std::string> AppServices::preferred_locales() const { return platform_.preferred_locales(); }

Random::Random(uint32_t seed) {
  // Seed 0 asks for one from the clock; another seed repeats its sequence.
  if (seed == 0) seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  gen_.seed(seed);
}

// The generator is the same everywhere, but the standard library's distributions are not: each
// library maps its numbers to a range its own way, so a seed would lay out another game in a build
// on another library (the browser's, say). The mapping is written out here, the nearly
// division-free multiply-and-shift (the one the desktop builds have always used, so their seeds keep
// their games): the 32-bit number times the range's size, whose top half is the result; a low half
// that falls in the few values that would favour some results draws again.
int Random::range(int min_inclusive, int max_exclusive) {
  if (max_exclusive <= min_inclusive) return min_inclusive;
  const auto size = static_cast<uint32_t>(static_cast<int64_t>(max_exclusive) - min_inclusive);
  uint64_t product = uint64_t{gen_()} * size;
  auto low = static_cast<uint32_t>(product);
  if (low < size) {
    const uint32_t threshold = (0u - size) % size;  // 2^32 mod size
    while (low < threshold) {
      product = uint64_t{gen_()} * size;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min_inclusive) + static_cast<int64_t>(product >> 32));
}

// One 32-bit number over 2^32, rounded to a float (exact on every machine), kept below 1: a number
// close to 2^32 rounds up to it.
float Random::value01() {
  const float v = static_cast<float>(gen_()) / 4294967296.0f;
  return v < 1.0f ? v : std::nextafter(1.0f, 0.0f);
}

void MainThreadQueue::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(mu_);
  items_.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (items_.empty()) return;
    // The jobs run after the lock is released, so one that calls post does not deadlock.
    running_.swap(items_);
  }
  // Index loop: a job may post more (they wait for the next frame, in items_).
  for (size_t i = 0; i < running_.size(); ++i) running_[i]();
  running_.clear();
}

void MainThreadQueue::discard() {
  // Declared outside the locked block, so the jobs' captures are destroyed with the mutex free.
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mu_);
    dropped.swap(items_);
  }
}

size_t MainThreadQueue::pending() const {
  std::lock_guard<std::mutex> lock(mu_);
  return items_.size();
}

}  // namespace hh
