#include "engine/app/services.h"

#include <chrono>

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
  if (seed == 0) seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  gen_.seed(seed);
}

int Random::range(int min_inclusive, int max_exclusive) {
  if (max_exclusive <= min_inclusive) return min_inclusive;
  std::uniform_int_distribution<int> d(min_inclusive, max_exclusive - 1);
  return d(gen_);
}

float Random::value01() {
  std::uniform_real_distribution<float> d(0.0f, 1.0f);
  return d(gen_);
}

void MainThreadQueue::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(mu_);
  items_.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (items_.empty()) return;
    running_.swap(items_);
  }
  // Index loop: a job may post more (they wait for the next frame, in items_).
  for (size_t i = 0; i < running_.size(); ++i) running_[i]();
  running_.clear();
}

void MainThreadQueue::discard() {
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
