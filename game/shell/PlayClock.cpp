/*
 * Adds up the seconds of play against a daily limit and covers the game with a resting screen once
 * they run out. update() drives it each frame: it checks the day and the scene, counts the frame's
 * time, and past the limit waits for a fitting moment before Rest(). StepDone() supplies one such
 * moment from outside, and WakeUp() leads through the parental gate to Wake(), which undoes what
 * Rest() set up. Day and seconds go to the store as they change, so awake() can carry on from
 * them.
 */
#include "game/shell/PlayClock.h"

#include <ctime>

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "engine/time/tween.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/ScreenCover.h"
#include "game/shell/SoundManager.h"

namespace game {

hh::Ref<PlayClock> PlayClock::instance;

namespace {

std::function<int()> g_day;  // a test's calendar, or none

constexpr int kLimits[] = {0, 10, 20, 30};

// Screens where no step is in hand: the child can be sent to rest at once.
bool MenuScene(const std::string& name) { return name == "Main" || name == "SelectionScene" || name == "Boot"; }

}  // namespace

void PlayClock::reflect(hh::Reflect<PlayClock>& r) {
  r.field("Screen", &PlayClock::Screen)
      .field("House", &PlayClock::House)
      .field("MusicFadeSeconds", &PlayClock::MusicFadeSeconds);
  r.op("WakeUp", &PlayClock::WakeUp);
  r.on_reset([] {
    // The instance and the test calendar are statics that outlive a single clock, so a reset has
    // to clear both.
    instance.reset();
    g_day = nullptr;
  });
}

// ---- the limit and the day ----------------------------------------------------------------------

int PlayClock::LimitMinutes(hh::Engine& e) {
  int m = e.store().get_int(kLimitKey);
  for (int l : kLimits)
    if (l == m) return m;
  return 0;  // a value the corner never stores: off
}

void PlayClock::SetLimitMinutes(hh::Engine& e, int minutes) {
  e.store().set_int(kLimitKey, minutes);
  // The running clock keeps its own copy of the limit, so a change counts from its next frame.
  // Time already played stays: with 12 minutes played, a new limit of 10 is used up at once (720
  // >= 600 seconds).
  if (PlayClock* c = instance.get()) c->limit_ = minutes;
  hh::log::info(minutes ? "play clock: a limit of " + std::to_string(minutes) + " minutes a day"
                        : "play clock: no limit");
}

int PlayClock::NextLimit(int minutes) {
  const int n = static_cast<int>(std::size(kLimits));
  // The steps wrap around: 30 is at index 3, and (3 + 1) % 4 leads back to 0, which is off. A
  // value not in the list goes to 10.
  for (int i = 0; i < n; ++i)
    if (kLimits[i] == minutes) return kLimits[(i + 1) % n];
  return kLimits[1];
}

int PlayClock::Today() {
  if (g_day) return g_day();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so year 100, month 0, day 2 becomes 20000102.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void PlayClock::SetDayForTests(std::function<int()> day) { g_day = std::move(day); }

PlayClock* PlayClock::Make(hh::Engine& e) {
  if (PlayClock* c = instance.get()) return c;
  return MakeCover<PlayClock>(e, kTemplate, "play clock", "play is not timed");
}

// A limit of 0 is never used up; without the first test it would be reached at 0 seconds.
bool PlayClock::TimeUp() const { return limit_ > 0 && played_ >= static_cast<float>(limit_) * 60.0f; }

// ---- life ---------------------------------------------------------------------------------------

void PlayClock::awake() {
  // Until the extra clock is gone, the instance checks in update() and on_destroy() keep it from
  // counting or from writing its seconds over those of the real one.
  if (instance && instance.get() != this) {
    hh::log::warning("play clock: a second clock removes itself");
    engine_of(*this).destroy(&object());
    return;
  }
  instance = this;
  hh::Store& store = engine_of(*this).store();
  day_ = store.get_int(kDayKey);
  // A negative stored value counts as 0, so that it cannot lengthen the day's play.
  played_ = static_cast<float>(std::max(0, store.get_int(kSecondsKey)));
  savedWhole_ = static_cast<int>(played_);
  limit_ = LimitMinutes(engine_of(*this));
  // This has to follow the loading above: with day_ still 0, every start would look like a new day
  // and wipe the stored seconds.
  NewDayIfDue();
  if (hh::Object* s = Screen.get()) s->set_active(false);
}

void PlayClock::start() { object().keep_across_loads(); }

void PlayClock::on_destroy() {
  if (instance.get() == this) {
    Save();
    instance.reset();
  }
}

void PlayClock::NewDayIfDue() {
  int today = Today();
  if (today == day_) return;
  day_ = today;
  played_ = 0;
  over_ = sinceCheer_ = -1;
  engine_of(*this).store().set_int(kDayKey, day_);
  engine_of(*this).store().set_int(kSecondsKey, 0);
  savedWhole_ = 0;
  // A rest that lasts past midnight ends here without the parental gate.
  if (resting_) {
    hh::log::info("play clock: a new day; the rest is over");
    Wake();
  }
}

void PlayClock::Save() {
  // The fraction is cut off: 12.9 seconds are stored as 12, and the next regular save is due at
  // 17.
  savedWhole_ = static_cast<int>(played_);
  engine_of(*this).store().set_int(kSecondsKey, savedWhole_);
}

void PlayClock::update() {
  if (instance.get() != this) return;
  CoverCamera(engine_of(*this), transform());
  NewDayIfDue();
  if (engine_of(*this).scene_name() != scene_) {
    // The first scene seen does not count as a change, because scene_ is still empty then. The
    // flag holds for this frame only; each path below clears it.
    sceneStarted_ = !scene_.empty();
    scene_ = engine_of(*this).scene_name();
  }
  const float dt = engine_of(*this).delta_time();
  if (resting_) {
    QuietAds();  // also a banner that comes up only now (the ads just started)
    if (fade_ > 0) {
      // The share falls evenly from 1 to 0: with 4 seconds of fade, a frame of 0.1 seconds takes
      // off 0.025. A fade time of 0 or less silences the music at once and avoids the division.
      fade_ = MusicFadeSeconds > 0 ? std::max(0.0f, fade_ - dt / MusicFadeSeconds) : 0.0f;
      if (SoundManager* s = SoundManager::instance.get()) s->SetMusicShare(fade_);
    }
    sceneStarted_ = false;
    return;
  }
  // A grown-up at the gate or in the corner is not the child playing.
  const bool grown_up = ParentalGate::IsOpen() || ParentalGate::GrownUpInCharge();
  if (!grown_up) played_ += dt;
  if (static_cast<int>(played_) >= savedWhole_ + kSaveEverySeconds) Save();
  // This is also the way out when the limit is raised or switched off during the extra time: the
  // wait for the rest is dropped.
  if (!TimeUp()) {
    over_ = sinceCheer_ = -1;
    sceneStarted_ = false;
    return;
  }
  if (over_ < 0) {
    over_ = 0;
    // A scene that began in the very frame the time ran out is not taken as the end of the step. A
    // menu screen with the finger up can still bring the rest in this same frame.
    sceneStarted_ = false;
    Save();
    hh::log::info("play clock: the time is up; the step in hand is finished first");
  } else {
    over_ += dt;
  }
  if (sinceCheer_ >= 0) sinceCheer_ += dt;
  // For example, a cheer 20 seconds after the time ran out brings the rest at 21.5 seconds; with
  // no cheer, scene change or menu screen it comes at 60.
  bool due = over_ >= kMostExtraSeconds || sinceCheer_ >= kAfterCheerSeconds || sceneStarted_ || AtRest();
  sceneStarted_ = false;
  // While a grown-up is there the rest is held back, but over_ and sinceCheer_ keep growing, so
  // one that fell due by time comes in the first frame after.
  if (due && !grown_up) Rest();
}

// Nothing but the sleeping house: no banner and no interstitial while the game rests; the banner
// comes back after.
void PlayClock::QuietAds() {
  MobAdsNetwork* ads = MobAdsNetwork::instance.get();
  if (ads) ads->SetResting(true);
  // bannerHidden_ is set only if a banner was really taken down, and later calls during the rest
  // leave it set, so Wake() knows whether to bring one back.
  if (ads && ads->BannerShowing()) {
    ads->HideBanner();
    bannerHidden_ = true;
  }
}

bool PlayClock::AtRest() { return MenuScene(scene_) && !engine_of(*this).input().pointer_held(); }

void PlayClock::StepDone() {
  PlayClock* c = instance.get();
  // Only the first cheer after the time ran out starts the short wait. Later ones do not restart
  // it, or a quick run of cheers could put the rest off again and again.
  if (c && !c->resting_ && c->over_ >= 0 && c->sinceCheer_ < 0) c->sinceCheer_ = 0;
}

// ---- resting and waking -------------------------------------------------------------------------

void PlayClock::Rest() {
  resting_ = true;
  fade_ = 1;
  Save();
  hh::log::info("play clock: resting");
  if (hh::Object* s = Screen.get()) s->set_active(true);
  else hh::log::warning("play clock: no resting screen set on '" + object().path() + "'");
  if (SoundManager* s = SoundManager::instance.get()) s->SetResting(true);
  QuietAds();
  if (hh::Object* h = House.get()) {
    // Wake() may have stopped the last breathing tween halfway, so the house goes back to its full
    // size before a new one starts.
    h->transform().set_local_scale({1, 1, 1});
    engine_of(*this).tweens().scale(h, {1.025f, 0.975f, 1}, 2.2f).ease(hh::Ease::InOutSine).ping_pong();
  }
}

void PlayClock::WakeUp() {
  if (!resting_ || ParentalGate::IsOpen()) return;
  // The answer may come after this clock is gone, so the callback holds a Ref and checks it
  // instead of using a bare this.
  hh::Ref<PlayClock> self(this);
  ParentalGate::Ask(engine_of(*this), [self] {
    if (PlayClock* c = self.get()) {
      hh::log::info("play clock: a grown-up ends the rest");
      c->Wake();
    }
  });
}

void PlayClock::Wake() {
  resting_ = false;
  // The seconds of the day start again from 0, so after a rest the child has the whole limit once
  // more, and Save() makes that last over a restart.
  played_ = 0;  // a fresh stretch of the limit
  over_ = sinceCheer_ = -1;
  Save();
  if (hh::Object* h = House.get()) engine_of(*this).tweens().cancel_all(h);
  if (hh::Object* s = Screen.get()) s->set_active(false);
  if (SoundManager* s = SoundManager::instance.get()) {
    s->SetResting(false);
    s->SetMusicShare(1);
  }
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) {
    ads->SetResting(false);
    if (bannerHidden_) ads->showBanner();
  }
  bannerHidden_ = false;
}

}  // namespace game
