// Inside the ads SDK stand-in: the worker thread, the state of each ad, the per-engine runtime and
// the overlay that draws the test ads. Not for the game: it uses sdk/ads/ads.h.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"
#include "sdk/ads/ads.h"
#include "sdk/ads/simulation.h"

namespace hh {
class Engine;
class MainThreadQueue;
}  // namespace hh

namespace hh::sdk::ads::detail {

// The SDK's one worker thread. Jobs run on it in order of their due time (then of posting).
// Wall clock: it times them itself. Game clock: tick(now) hands over what is due and waits until
// the worker has run it.
class Worker {
 public:
  explicit Worker(bool game_clock);
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  void post_at(double due, std::function<void()> fn);
  void tick(double now);
  bool wait_idle(double timeout_s);
  void stop();              // joins the thread; jobs not yet run are dropped
  double wall_now() const;  // seconds since the worker started
  bool game_clock() const { return game_clock_; }

 private:
  struct Job {
    double due;
    uint64_t seq;
    std::function<void()> fn;
  };
  void run();
  void promote_locked(double now);  // due timed jobs -> ready

  const bool game_clock_;
  const std::chrono::steady_clock::time_point t0_;
  mutable std::mutex mu_;
  std::condition_variable cv_;       // work for the worker
  std::condition_variable idle_cv_;  // the worker ran out of ready work
  std::vector<Job> timed_;           // sorted by (due, seq)
  std::deque<std::function<void()>> ready_;
  uint64_t seq_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

class AdOverlay;
struct Runtime;

// One ad as the SDK keeps it. Flags are shared with the worker and guarded by mu.
struct AdState {
  AdKind kind = AdKind::Banner;
  std::string unit_id;
  std::shared_ptr<AdEvents> events;
  std::mutex mu;
  uint64_t load_serial = 0;  // a newer load supersedes an older one still on its way
  bool loading = false;
  bool loaded = false;  // full-screen: ready to show; banner: has an ad to show
  bool hidden = false;  // banner only
  bool at_top = true;   // banner only
  bool destroyed = false;
  bool personalised = false;  // the last load served an ad chosen by the player's interests
  bool loaded_flag() {
    std::lock_guard<std::mutex> lock(mu);
    return loaded && !destroyed;
  }
};

// This engine's SDK: the worker, what the network has seen, the overlay. Main thread only, apart
// from the worker and the jobs it runs.
struct Runtime {
  Engine* engine = nullptr;
  MainThreadQueue* queue = nullptr;
  uint64_t engine_serial = 0;
  std::unique_ptr<Worker> worker;
  std::vector<RequestRecord> requests;
  int init_calls = 0;
  Ref<Object> overlay_object;
  Ref<AdOverlay> overlay;
  double now() const;                       // on the network's clock
  void post_now(std::function<void()> fn);  // raise on the worker as soon as it can
  void post_after(double seconds, std::function<void()> fn);
  AdOverlay* ensure_overlay();
  void shutdown(bool destroy_overlay);
};

// The runtime of the running engine, made on first use; null when there is no engine or the
// engine is shutting down.
Runtime* runtime();
Runtime* existing_runtime();
void load(const std::shared_ptr<AdState>& st, const AdRequest& request);
const SimulationConfig& config();
void on_overlay_destroyed(AdOverlay* o);
void reset_for_new_engine();  // every new engine starts with a fresh SDK
void destroy(const std::shared_ptr<AdState>& st);

// Draws the test ads over everything (a Canvas with a high sort order, kept across scene loads)
// and turns taps on them into ad events. A full-screen ad is a screen of its own, as on a phone: it
// holds the back key while it shows, and the key closes it as its close button does; the scene
// beneath never sees the press.
class AdOverlay : public Component {
 public:
  static constexpr int kSortOrder = 30000;
  void add_banner(std::shared_ptr<AdState> st);
  bool full_screen_showing() const { return static_cast<bool>(showing_); }
  void present(std::shared_ptr<AdState> st);         // interstitial or rewarded card
  void dismiss(const std::shared_ptr<AdState>& st);  // destroyed while on screen: no events
  void close_pressed();                              // the card's close button
  void learn_more_pressed();                         // the card's "learn more" button
  void banner_pressed();
  float reward_left() const { return reward_left_; }
  void awake() override;
  void update() override;
  void on_destroy() override;
  static void reflect(Reflect<AdOverlay>& r);

 private:
  void build();
  void follow_camera();
  void refresh_banner();
  Object* make_rect(const std::string& name, Object* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 size, Vec3 pos);
  Image* add_image(Object* o, const char* sprite, Color c, bool raycast = true);
  Text* add_text(Object* parent, const std::string& name, const std::string& s, float size, Color c, Vec2 box,
                 Vec3 pos);
  Button* add_button(Object* o, std::function<void()> fn);

  std::vector<std::weak_ptr<AdState>> banners_;
  std::shared_ptr<AdState> showing_;
  bool reward_granted_ = false;
  float reward_left_ = 0;
  Ref<Object> banner_;
  Ref<Object> card_;
  Ref<Text> card_title_;
  Ref<Text> card_body_;
  Ref<Object> countdown_;  // the bar to the reward and its star
  Ref<Image> reward_bar_;
  Ref<Image> reward_star_;
  void show_reward_progress();
  Ref<Object> learn_more_;
  int back_token_ = 0;  // the back key, held while a full-screen ad shows
  void give_back_key();
};

}  // namespace hh::sdk::ads::detail
