/*
 * Simulates an ad network behind the public ad classes. A load or show on the main thread checks
 * the ad's shared state and posts a job to one worker thread, which raises the matching event; a
 * load job first updates the state under its mutex. A Runtime holds the worker, the request log
 * and the overlay; it is made on first need and belongs to one engine. Jobs capture the shared
 * state rather than the ad object, so they stay valid after that object is gone. With the game
 * clock, timed jobs move only when tick is called.
 */
#include "sdk/ads/ads.h"

#include <algorithm>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/loop/engine.h"
#include "sdk/ads/runtime.h"
#include "sdk/ads/simulation.h"

namespace hh::sdk::ads {

namespace detail {

// ---- worker -------------------------------------------------------------------------------------

Worker::Worker(bool game_clock)
    : game_clock_(game_clock), t0_(std::chrono::steady_clock::now()), thread_([this] { run(); }) {}

// Joins the thread before the members it uses are destroyed.
Worker::~Worker() { stop(); }

double Worker::wall_now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
}

// Keeps timed_ sorted by due time and then by posting order: of two jobs due at 2.0 with seq 4 and
// 5, job 4 runs first. After stop the job is dropped without a word.
void Worker::post_at(double due, std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (stop_) return;
    Job j{due, ++seq_, std::move(fn)};
    auto at = std::upper_bound(timed_.begin(), timed_.end(), j, [](const Job& a, const Job& b) {
      return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    timed_.insert(at, std::move(j));
  }
  // Wakes the worker even if it is already sleeping towards a due time, because the new job may be
  // due earlier.
  cv_.notify_all();
}

// The caller must hold mu_. As timed_ is sorted, the due jobs form a prefix that moves to ready_
// in order. The small slack absorbs rounding: a job due at 0.1 + 0.2, slightly above 0.3, still
// counts as due at 0.3.
void Worker::promote_locked(double now) {
  size_t n = 0;
  while (n < timed_.size() && timed_[n].due <= now + 1e-9) ++n;
  for (size_t i = 0; i < n; ++i) ready_.push_back(std::move(timed_[i].fn));
  timed_.erase(timed_.begin(), timed_.begin() + static_cast<long>(n));
}

void Worker::run() {
  std::unique_lock<std::mutex> lock(mu_);
  while (!stop_) {
    // Under the game clock only tick promotes jobs, so this thread never reads engine time here.
    if (!game_clock_) promote_locked(wall_now());
    if (!ready_.empty()) {
      std::function<void()> fn = std::move(ready_.front());
      ready_.pop_front();
      // While the job runs the lock is free and ready_ may be empty; busy_ tells waiters that work
      // is still going on.
      busy_ = true;
      // The job runs unlocked because it may itself post another job, which takes mu_.
      lock.unlock();
      fn();
      lock.lock();
      busy_ = false;
      if (ready_.empty()) idle_cv_.notify_all();
      continue;
    }
    idle_cv_.notify_all();
    // Sleeps until the earliest due time, or without limit when only a post, a tick or stop can
    // bring work. A spurious wake-up just goes round the loop again.
    if (!game_clock_ && !timed_.empty()) {
      auto wake = t0_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(timed_.front().due));
      cv_.wait_until(lock, wake);
    } else {
      cv_.wait(lock);
    }
  }
}

// Promotes what is due and blocks the caller until the worker has finished it. A job posted
// meanwhile lands in timed_, so it waits for a later tick even if it is due now.
void Worker::tick(double now) {
  std::unique_lock<std::mutex> lock(mu_);
  if (stop_) return;
  promote_locked(now);
  if (ready_.empty() && !busy_) return;
  cv_.notify_all();
  idle_cv_.wait(lock, [this] { return stop_ || (ready_.empty() && !busy_); });
}

// Unlike tick, this also waits for jobs that are not due yet. It returns false on timeout, and a
// stopped worker counts as idle.
bool Worker::wait_idle(double timeout_s) {
  std::unique_lock<std::mutex> lock(mu_);
  auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(timeout_s));
  return idle_cv_.wait_until(lock, until, [this] { return stop_ || (timed_.empty() && ready_.empty() && !busy_); });
}

// Drops jobs that have not started, but lets a running one finish, since join waits for it. It may
// be called repeatedly. It must not be called from a job, because the thread would then be joining
// itself.
void Worker::stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    timed_.clear();
    ready_.clear();
  }
  cv_.notify_all();
  idle_cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// ---- this engine's SDK ----------------------------------------------------------------------------
// Main thread only.

namespace {
SimulationConfig g_config;
std::unique_ptr<Runtime> g_runtime;
uint64_t g_engine_serial = 1;     // goes up with every new engine
Engine* g_dead_engine = nullptr;  // the engine whose SDK shut down with it
// Kept beside the pointer because a later engine may be allocated at the same address.
uint64_t g_dead_serial = 0;
bool g_consent_called = false;
bool g_consent = false;
int g_consent_calls = 0;
bool g_pause_on_background = false;

// An explicit clock mode wins; otherwise the game clock is used when the platform has no wall
// clock. The answer is fixed in the worker when the runtime is made, so a later change of mode
// does not reach a running worker.
bool wants_game_clock(const Engine& e) {
  if (g_config.clock == ClockMode::Game) return true;
  if (g_config.clock == ClockMode::Wall) return false;
  return !const_cast<Engine&>(e).platform()->wall_clock();
}
}  // namespace

// Due times must come from the same clock that promotes them: engine time, or seconds since the
// worker was built.
double Runtime::now() const { return worker->game_clock() ? engine->time() : worker->wall_now(); }

void Runtime::post_now(std::function<void()> fn) { worker->post_at(now(), std::move(fn)); }

void Runtime::post_after(double seconds, std::function<void()> fn) {
  worker->post_at(now() + std::max(0.0, seconds), std::move(fn));
}

AdOverlay* Runtime::ensure_overlay() {
  if (AdOverlay* o = overlay.get()) return o;
  Object* obj = engine->create_object("TestAds");
  obj->keep_across_loads();
  obj->add_component<Canvas>()->sort_order = AdOverlay::kSortOrder;
  overlay_object = obj->ref();
  overlay = Ref<AdOverlay>(obj->add_component<AdOverlay>());
  return overlay.get();
}

// Stops the worker first, so that no job is still raising events while the overlay goes. Pass
// false when the overlay is already being destroyed or belongs to an earlier engine.
void Runtime::shutdown(bool destroy_overlay) {
  if (worker) worker->stop();
  if (destroy_overlay)
    if (Object* o = overlay_object.get()) engine->destroy(o);
  overlay.reset();
  overlay_object.reset();
}

// Needs both the engine pointer and the serial to match, and never creates anything, so queries
// and destroy calls do not start the SDK.
Runtime* existing_runtime() {
  Engine* e = Engine::current();
  if (!e || !g_runtime || g_runtime->engine != e || g_runtime->engine_serial != g_engine_serial) return nullptr;
  return g_runtime.get();
}

Runtime* runtime() {
  if (Runtime* rt = existing_runtime()) return rt;
  Engine* e = Engine::current();
  if (!e) return nullptr;
  // Once its overlay has been destroyed, the same engine gets no second runtime, so a late load or
  // show during teardown cannot start a new worker.
  if (g_dead_engine == e && g_dead_serial == g_engine_serial) return nullptr;
  if (g_runtime) {
    // What is left here belongs to an earlier engine, so its overlay is only forgotten, not
    // destroyed.
    g_runtime->shutdown(false);
    g_runtime.reset();
  }
  auto rt = std::make_unique<Runtime>();
  rt->engine = e;
  rt->queue = &e->queue();
  rt->engine_serial = g_engine_serial;
  rt->worker = std::make_unique<Worker>(wants_game_clock(*e));
  g_runtime = std::move(rt);
  g_runtime->ensure_overlay();
  return g_runtime.get();
}

// Ignores an overlay that is not the runtime's own.
void on_overlay_destroyed(AdOverlay* o) {
  if (!g_runtime || g_runtime->overlay.get() != o) return;
  // The engine is going (or someone removed the overlay): stop the worker for good.
  g_dead_engine = g_runtime->engine;
  g_dead_serial = g_runtime->engine_serial;
  g_runtime->shutdown(false);
  g_runtime.reset();
}

// Raising the serial makes an earlier runtime or dead-engine mark stale even if the new engine has
// the same address. Configuration and consent go back to their defaults.
void reset_for_new_engine() {
  if (g_runtime) {
    g_runtime->shutdown(false);
    g_runtime.reset();
  }
  ++g_engine_serial;
  g_config = SimulationConfig{};
  g_consent_called = false;
  g_consent = false;
  g_consent_calls = 0;
  g_pause_on_background = false;
}

const SimulationConfig& config() { return g_config; }

// Logs the request, fixes the outcome now and delivers it after the latency. Switching the network
// mode while a load is under way does not change that load's result. The request is logged even if
// the load fails or the ad was already destroyed.
void load(const std::shared_ptr<AdState>& st, const AdRequest& request) {
  Runtime* rt = runtime();
  if (!rt) return;
  // Interest-based ads only for a request that neither asks for non-personalised ads nor is
  // marked as directed at children.
  const bool personalised = request.allows_personalised();
  rt->requests.push_back({st->kind, st->unit_id, request.keywords, request.extras, request.child_directed,
                          request.max_ad_content_rating, personalised, rt->now()});
  std::string fail;
  if (st->unit_id.empty()) fail = "Invalid ad unit id";
  else if (g_config.mode == NetworkMode::Offline) fail = "Network error";
  else if (g_config.mode == NetworkMode::NoFill) fail = "No fill";
  uint64_t serial;
  {
    std::lock_guard<std::mutex> lock(st->mu);
    if (st->destroyed) return;
    // A newer load replaces an older one: after two quick calls the first job holds 1, finds 2 in
    // the state and returns without raising an event.
    serial = ++st->load_serial;
    st->loading = true;
    st->personalised = personalised;
    if (st->kind != AdKind::Banner) st->loaded = false;  // a banner keeps its ad until the next one comes
  }
  rt->post_after(g_config.latency, [st, serial, fail] {
    {
      std::lock_guard<std::mutex> lock(st->mu);
      if (st->destroyed || st->load_serial != serial) return;
      st->loading = false;
      if (fail.empty()) st->loaded = true;
      else if (st->kind != AdKind::Banner) st->loaded = false;
    }
    // Raised after the lock is released, since a handler that reaches the same mutex, for instance
    // through is_visible, would deadlock.
    if (fail.empty()) st->events->loaded.raise();
    else st->events->failed_to_load.raise(fail);
  });
}

// The first call marks the state, which makes a pending load job end silently, and takes the ad's
// card off the screen; later calls do nothing.
void destroy(const std::shared_ptr<AdState>& st) {
  {
    std::lock_guard<std::mutex> lock(st->mu);
    if (st->destroyed) return;
    st->destroyed = true;
    st->loaded = false;
  }
  if (Runtime* rt = existing_runtime())
    if (AdOverlay* ov = rt->overlay.get()) ov->dismiss(st);
}

std::shared_ptr<AdState> make_state(AdKind kind, const std::string& unit, std::shared_ptr<AdEvents> ev) {
  auto st = std::make_shared<AdState>();
  st->kind = kind;
  st->unit_id = unit;
  st->events = std::move(ev);
  return st;
}

}  // namespace detail

using detail::Runtime;

// ---- MobileAds ----------------------------------------------------------------------------------

void MobileAds::initialize(std::function<void(const InitializationStatus&)> on_complete) {
  Runtime* rt = detail::runtime();
  if (!rt) return;
  ++rt->init_calls;
  InitializationStatus status;
  status.network_ready = detail::g_config.mode != NetworkMode::Offline;
  MainThreadQueue* q = rt->queue;
  // Goes through the worker for the delay and then through the engine's queue, so that the
  // callback runs on the main thread. The status is settled at the call, and an empty callback is
  // accepted.
  rt->post_after(detail::g_config.latency, [q, status, cb = std::move(on_complete)] {
    q->post([status, cb] {
      if (cb) cb(status);
    });
  });
}

void MobileAds::set_ios_app_pause_on_background(bool pause) { detail::g_pause_on_background = pause; }
bool MobileAds::ios_app_pause_on_background() { return detail::g_pause_on_background; }
bool MobileAds::full_screen_ad_showing() {
  detail::Runtime* rt = detail::existing_runtime();
  detail::AdOverlay* ov = rt ? rt->overlay.get() : nullptr;
  return ov && ov->full_screen_showing();
}

void mediation::PartnerNetwork::set_gdpr_consent(bool consent) {
  detail::g_consent_called = true;
  detail::g_consent = consent;
  ++detail::g_consent_calls;
}
bool mediation::PartnerNetwork::has_consent_call() { return detail::g_consent_called; }
bool mediation::PartnerNetwork::gdpr_consent() { return detail::g_consent; }
int mediation::PartnerNetwork::consent_calls() { return detail::g_consent_calls; }

// ---- banner -------------------------------------------------------------------------------------

BannerView::BannerView(std::string unit_id, AdSize, AdPosition position)
    : on_ad_loaded(events_->loaded),
      on_ad_failed_to_load(events_->failed_to_load),
      on_ad_opening(events_->opening),
      on_ad_closed(events_->closed),
      on_ad_leaving_application(events_->leaving_application),
      unit_id_(std::move(unit_id)),
      state_(detail::make_state(AdKind::Banner, unit_id_, events_)) {
  // Set before the state reaches the overlay, which picks the strip's edge from it.
  state_->at_top = position == AdPosition::Top;
  if (Runtime* rt = detail::runtime())
    if (auto* ov = rt->ensure_overlay()) ov->add_banner(state_);
}

BannerView::~BannerView() { detail::destroy(state_); }

void BannerView::load_ad(const AdRequest& request) { detail::load(state_, request); }

void BannerView::show() {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->hidden = false;
}

// Only sets a flag; the strip disappears when the overlay next refreshes its banner. Loading goes
// on while hidden.
void BannerView::hide() {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->hidden = true;
}

void BannerView::destroy() { detail::destroy(state_); }

bool BannerView::is_visible() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->loaded && !state_->hidden && !state_->destroyed;
}

// ---- interstitial -------------------------------------------------------------------------------

InterstitialAd::InterstitialAd(std::string unit_id)
    : on_ad_loaded(events_->loaded),
      on_ad_failed_to_load(events_->failed_to_load),
      on_ad_opening(events_->opening),
      on_ad_closed(events_->closed),
      on_ad_leaving_application(events_->leaving_application),
      unit_id_(std::move(unit_id)),
      state_(detail::make_state(AdKind::Interstitial, unit_id_, events_)) {}

InterstitialAd::~InterstitialAd() { detail::destroy(state_); }

void InterstitialAd::load_ad(const AdRequest& request) { detail::load(state_, request); }

bool InterstitialAd::is_loaded() const { return state_->loaded_flag(); }

// Returns silently if the ad is not loaded or another one covers the screen; in the latter case it
// stays loaded for a later try. The opening event is posted, so handlers run on the worker and not
// inside this call.
void InterstitialAd::show() {
  Runtime* rt = detail::runtime();
  if (!rt || !state_->loaded_flag()) return;
  detail::AdOverlay* ov = rt->ensure_overlay();
  if (!ov || ov->full_screen_showing()) return;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    state_->loaded = false;  // an ad shows once
  }
  ov->present(state_);
  auto st = state_;
  rt->post_now([st] { st->events->opening.raise(); });
}

void InterstitialAd::destroy() { detail::destroy(state_); }

// ---- rewarded -----------------------------------------------------------------------------------

RewardedAd::RewardedAd(std::string unit_id)
    : on_ad_loaded(events_->loaded),
      on_ad_failed_to_load(events_->failed_to_load),
      on_ad_opening(events_->opening),
      on_ad_failed_to_show(events_->failed_to_show),
      on_user_earned_reward(events_->earned_reward),
      on_ad_closed(events_->closed),
      unit_id_(std::move(unit_id)),
      state_(detail::make_state(AdKind::Rewarded, unit_id_, events_)) {}

// A rewarded ad that is let go of is not destroyed: one on screen plays to its end.
RewardedAd::~RewardedAd() = default;

void RewardedAd::load_ad(const AdRequest& request) { detail::load(state_, request); }

bool RewardedAd::is_loaded() const { return state_->loaded_flag(); }

// Each refusal is reported through failed_to_show on the worker, except that without a runtime
// there is nothing to post to and the call just returns.
void RewardedAd::show() {
  Runtime* rt = detail::runtime();
  if (!rt) return;
  auto st = state_;
  auto fail = [rt, st](std::string msg) { rt->post_now([st, msg] { st->events->failed_to_show.raise(msg); }); };
  if (!state_->loaded_flag()) return fail("Ad is not ready");
  detail::AdOverlay* ov = rt->ensure_overlay();
  if (!ov) return fail("Ad is not ready");
  if (ov->full_screen_showing()) return fail("Another ad is already showing");
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    state_->loaded = false;
  }
  // Checked after loaded is cleared, so a simulated failure uses up the ad, whereas the refusals
  // above leave its state alone.
  if (detail::g_config.fail_shows) return fail("The ad could not be shown");
  ov->present(state_);
  rt->post_now([st] { st->events->opening.raise(); });
}

// ---- the simulated network ----------------------------------------------------------------------

void Simulation::configure(const SimulationConfig& c) { detail::g_config = c; }
SimulationConfig Simulation::config() { return detail::g_config; }
void Simulation::set_mode(NetworkMode m) { detail::g_config.mode = m; }
// Zero, negative and NaN values all become 0.
void Simulation::set_latency(float s) { detail::g_config.latency = s > 0 ? s : 0; }
void Simulation::set_fail_shows(bool on) { detail::g_config.fail_shows = on; }

// An unknown word returns false and leaves out unchanged.
bool Simulation::parse_mode(const std::string& s, NetworkMode& out) {
  if (s == "online") out = NetworkMode::Online;
  else if (s == "offline") out = NetworkMode::Offline;
  else if (s == "no-fill") out = NetworkMode::NoFill;
  else return false;
  return true;
}

const char* Simulation::mode_name(NetworkMode m) {
  switch (m) {
    case NetworkMode::Online: return "online";
    case NetworkMode::Offline: return "offline";
    case NetworkMode::NoFill: return "no-fill";
  }
  return "online";
}

std::vector<RequestRecord> Simulation::requests() {
  Runtime* rt = detail::existing_runtime();
  return rt ? rt->requests : std::vector<RequestRecord>{};
}

size_t Simulation::request_count(AdKind kind) {
  size_t n = 0;
  for (auto& r : requests())
    if (r.kind == kind) ++n;
  return n;
}

int Simulation::initialize_calls() {
  Runtime* rt = detail::existing_runtime();
  return rt ? rt->init_calls : 0;
}

// Without a runtime this foretells the clock that one made now would use.
bool Simulation::uses_game_clock() {
  if (Runtime* rt = detail::existing_runtime()) return rt->worker->game_clock();
  Engine* e = Engine::current();
  return e ? detail::wants_game_clock(*e) : true;
}

// Game time stands still during this call, so only jobs already due are run; it returns true even
// if later ones remain.
bool Simulation::wait_idle(double timeout_s) {
  Runtime* rt = detail::existing_runtime();
  if (!rt) return true;
  if (rt->worker->game_clock()) {
    rt->worker->tick(rt->engine->time());
    return true;
  }
  return rt->worker->wait_idle(timeout_s);
}

// Destroys the overlay only when the runtime belongs to the current engine, because otherwise its
// engine pointer may be stale.
void Simulation::shutdown() {
  if (!detail::g_runtime) return;
  detail::g_runtime->shutdown(detail::existing_runtime() != nullptr);
  detail::g_runtime.reset();
}

}  // namespace hh::sdk::ads
