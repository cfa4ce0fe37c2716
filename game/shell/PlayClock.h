// The grown-ups' play-time limit: off (the default), 10, 20 or 30 minutes of play a day, set in the
// grown-ups' corner. When the time is up the child finishes the step in hand: the rest comes a
// moment after the next cheer of a step done, on a menu screen as soon as the finger is up, with
// the next scene, and at the latest a minute after the time ran out. Then a calm resting screen
// without words covers the game (the house asleep under the moon, the music fading out), and only
// the parental gate leads back: a grown-up who answers it gives the child a fresh stretch of the
// limit. The limit and the time played today are stored, so a restart does not undo them; a new
// day starts again from nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace game {

class PlayClock : public hh::Component {
 public:
  static constexpr const char* kTemplate = "common/RestScreen";
  static constexpr const char* kLimitKey = "PlayLimitMinutes";
  static constexpr const char* kDayKey = "PlayDay";
  static constexpr const char* kSecondsKey = "PlaySecondsToday";
  static constexpr float kMostExtraSeconds = 60.0f;  // the longest the step in hand may go on
  static constexpr float kAfterCheerSeconds = 1.5f;  // the stars of a step done fly first
  static constexpr int kSaveEverySeconds = 5;        // a kill loses at most this much play

  static hh::Ref<PlayClock> instance;

  hh::Ref<hh::Object> Screen;  // the resting screen; hidden while the child plays
  hh::Ref<hh::Object> House;   // the sleeping house, which breathes slowly
  float MusicFadeSeconds = 4.0f;

  // The limit in minutes (0 = off), kept in the store; the corner steps through off, 10, 20, 30.
  static int LimitMinutes(hh::Engine& e);
  static void SetLimitMinutes(hh::Engine& e, int minutes);
  static int NextLimit(int minutes);
  // The calendar day the play is counted for, as yyyymmdd in local time. Tests set their own
  // (nullptr: the system clock's day again).
  static int Today();
  static void SetDayForTests(std::function<int()> day);

  // Made once per run by the boot scene; kept across scene loads.
  static PlayClock* Make(hh::Engine& e);

  float PlayedToday() const { return played_; }
  bool TimeUp() const;
  bool Resting() const { return resting_; }
  // A step of an activity was done (its cheer was heard): once the time is up, the rest comes now.
  static void StepDone();
  void WakeUp();  // the grown-ups' button on the resting screen: through the gate, back to play

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;
  static void reflect(hh::Reflect<PlayClock>& r);

 private:
  void NewDayIfDue();
  void Save();
  void Rest();
  void Wake();
  void QuietAds();
  bool AtRest();  // nothing in hand: a menu screen with the finger up

  float played_ = 0;
  int limit_ = 0;  // minutes, as stored
  int day_ = 0;
  int savedWhole_ = 0;     // whole seconds last written
  float over_ = -1;        // seconds since the time ran out (-1: not yet)
  float sinceCheer_ = -1;  // seconds since the last step done while over (-1: none)
  bool resting_ = false;
  bool sceneStarted_ = false;  // a new scene began since the last frame
  std::string scene_;
  float fade_ = 1;             // the music's share while resting, down to 0
  bool bannerHidden_ = false;  // the banner was showing when the rest came
};

}  // namespace game
