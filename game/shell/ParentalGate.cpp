/*
 * Puts a multiplication question between the player and an action, and runs one of two callbacks
 * according to the answer. Ask builds the gate and hands it the callbacks; awake claims the single
 * open place and the back key and draws the question; Press and Enter feed GateQuestion, whose
 * result goes through Settle to Finish. Finish is the one way to an outcome: it frees what awake
 * claimed, destroys the gate and then runs the callback. OpenUrl and the rate prompt skip the
 * question while the object held in g_pass is showing.
 */
#include "game/shell/ParentalGate.h"

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "engine/time/tween.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/Language.h"
#include "game/shell/ScreenCover.h"
#include "game/shell/SoundManager.h"
#include "sdk/rating/rating.h"

namespace game {

namespace {

// The gate that is open now: set in awake, cleared in Finish or on_destroy.
hh::Ref<ParentalGate> g_gate;
hh::Ref<hh::Object> g_pass;  // shown while a grown-up who answered is in charge
GateQuestion g_last;         // the question asked last in this run

}  // namespace

void ParentalGate::reflect(hh::Reflect<ParentalGate>& r) {
  r.field("Words", &ParentalGate::Words)
      .field("Slots", &ParentalGate::Slots)
      .field("SlotTexts", &ParentalGate::SlotTexts)
      .field("FilledSlot", &ParentalGate::FilledSlot)
      .field("Figure", &ParentalGate::Figure)
      .field("Arm", &ParentalGate::Arm)
      .field("CallSound", &ParentalGate::CallSound);
  r.op("Press", &ParentalGate::Press).op("Enter", &ParentalGate::Enter).op("Close", &ParentalGate::Close);
  r.on_reset([] {
    g_gate.reset();
    g_pass.reset();
    // An empty question is 0 x 0, which no draw can equal, so the first question of a new run is
    // unrestricted.
    g_last = {};
  });
}

// ---- the question -------------------------------------------------------------------------------

GateQuestion GateQuestion::Draw(hh::Random& rnd, const GateQuestion& last) {
  for (;;) {
    // Drawn one a statement (a call's arguments have no set order): the same seed asks the same
    // question whichever compiler built the game, the one gcc builds always asked.
    const int b = rnd.range(kLow, kHigh + 1);
    // b comes before a on purpose: swapping the two draws would change the question a given seed
    // asks. The upper bound is exclusive, hence kHigh + 1.
    const int a = rnd.range(kLow, kHigh + 1);
    GateQuestion q(a, b);
    // Only the ordered pair counts, so 8 x 7 may follow 7 x 8. One pair of the 16 is ruled out, so
    // the loop seldom repeats.
    if (!(q == last)) return q;
  }
}

std::vector<int> GateQuestion::AnswerDigits() const {
  std::vector<int> out;
  // Takes digits from the right and puts each in front: 56 gives {6}, then {5, 6}. An answer of 0
  // never enters the loop and gets its single digit below.
  for (int n = Answer(); n > 0; n /= 10) out.insert(out.begin(), n % 10);
  if (out.empty()) out.push_back(0);
  return out;
}

GateQuestion::Result GateQuestion::Digit(int d) {
  std::vector<int> digits = AnswerDigits();
  // For 56, a first 5 goes on and anything else is refused; once both digits are in, a third is
  // refused too, whatever it is. A refusal leaves entered_ as it was.
  if (entered_ >= static_cast<int>(digits.size()) || digits[static_cast<size_t>(entered_)] != d) return Result::Refused;
  ++entered_;
  return Result::Going;
}

GateQuestion::Result GateQuestion::Ok() {
  // Counting is enough, since Digit lets only right digits raise entered_.
  return entered_ == static_cast<int>(AnswerDigits().size()) ? Result::Passed : Result::Refused;
}

std::string ParentalGate::Wording(hh::Engine& e, const GateQuestion& q) {
  return Language::Format(e, "gate.question",
                          {{"a", Language::Text(e, "number." + std::to_string(q.A()))},
                           {"b", Language::Text(e, "number." + std::to_string(q.B()))}});
}

// ---- asking -------------------------------------------------------------------------------------

void ParentalGate::Ask(hh::Engine& e, std::function<void()> passed, std::function<void()> refused) {
  // The open gate keeps its own callbacks; only the newcomer's refused runs, before Ask returns.
  if (g_gate) {
    hh::log::warning("parental gate: already open, a second question is turned down");
    if (refused) refused();
    return;
  }
  // Nothing leaves the game unguarded: without its gate the way out stays shut.
  ParentalGate* gate = MakeCover<ParentalGate>(e, kTemplate, "parental gate", "the way out stays shut");
  if (!gate) {
    if (refused) refused();
    return;
  }
  gate->passed_ = std::move(passed);
  gate->refused_ = std::move(refused);
}

bool ParentalGate::IsOpen() { return static_cast<bool>(g_gate); }
ParentalGate* ParentalGate::Current() { return g_gate.get(); }

void ParentalGate::HoldPassWhile(hh::Object* o) { g_pass = o ? o->ref() : hh::Ref<hh::Object>(); }

bool ParentalGate::GrownUpInCharge() {
  hh::Object* o = g_pass.get();
  // Checked afresh at each question, so hiding the object or one of its parents ends the pass
  // without a call to HoldPassWhile.
  return o && o->active_in_hierarchy();
}

void ParentalGate::OpenUrl(hh::Engine& e, const std::string& url) {
  if (GrownUpInCharge()) {
    e.app().open_url(url);
    return;
  }
  hh::Engine* engine = &e;
  // The answer comes after this function has returned, so url is captured by value; the engine
  // must outlive the gate.
  Ask(e, [engine, url] { engine->app().open_url(url); });
}

void ParentalGate::GuardRatePrompt(hh::Engine& e) {
  namespace rating = hh::sdk::rating;
  // Starts from the present configuration, so settings not touched here are kept.
  rating::PromptConfig c = rating::RatePrompt::config();
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get(); ads && !ads->PackageName.empty())
    c.store_url = "market://details?id=" + ads->PackageName;
  hh::Engine* engine = &e;
  c.ask_grown_up = [engine](std::function<void()> go_on, std::function<void()> refused) {
    // Decided when the prompt asks, not when it is configured, so a pass that began or ended since
    // then counts.
    if (GrownUpInCharge()) go_on();
    else Ask(*engine, std::move(go_on), std::move(refused));
  };
  rating::RatePrompt::configure(c);
}

// ---- life ---------------------------------------------------------------------------------------

void ParentalGate::awake() {
  if (g_gate && g_gate.get() != this) {
    hh::log::warning("parental gate: a second gate removes itself");
    // Makes start, update and the buttons ignore this gate until it is gone. It returns before
    // taking the back key, so backToken_ stays 0 and on_destroy leaves the first gate's claim
    // alone.
    finished_ = true;
    engine_of(*this).destroy(&object());
    return;
  }
  g_gate = this;
  backToken_ = engine_of(*this).input().take_back();
  question_ = GateQuestion::Draw(engine_of(*this).random(), g_last);
  // Remembered as soon as it is drawn, so closing the gate and asking again also brings another
  // pair.
  g_last = question_;
  FollowCamera();
}

void ParentalGate::start() {
  if (finished_) return;
  if (hh::Text* t = Words.get()) t->text = Wording(engine_of(*this), question_);
  else hh::log::warning("parental gate: no Words text on '" + object().path() + "'");
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlayEffect(CallSound);
  // The grown-up waves from the shoulder, away from the head, and sways a little, for as long as
  // the gate is open.
  hh::Tweens& tw = engine_of(*this).tweens();
  if (hh::Object* arm = Arm.get()) {
    hh::Vec3 e = arm->transform().local_euler();
    // The arm starts 4 degrees past its rest angle and the target is taken from there: for a rest
    // angle of 0 it swings between 4 and -22.
    arm->transform().set_local_euler({e.x, e.y, e.z + 4.0f});
    tw.rotate(arm, arm->transform().euler() + hh::Vec3(0, 0, -26.0f), 0.45f).ease(hh::Ease::InOutSine).ping_pong();
  }
  if (hh::Object* fig = Figure.get())
    tw.scale(fig, fig->transform().local_scale() * hh::Vec3(1.03f, 0.97f, 1.0f), 0.9f)
        .ease(hh::Ease::InOutSine)
        .ping_pong();
}

void ParentalGate::update() {
  if (finished_) return;
  FollowCamera();
  if (engine_of(*this).input().back_pressed_by(backToken_)) Finish(false);
}

void ParentalGate::on_destroy() {
  // For a gate destroyed without Finish; after Finish the token is already 0 and g_gate no longer
  // points here.
  if (backToken_) engine_of(*this).input().release_back(backToken_);
  backToken_ = 0;
  if (g_gate.get() == this) g_gate.reset();
}

void ParentalGate::FollowCamera() { CoverCamera(engine_of(*this), transform()); }

// ---- answering ----------------------------------------------------------------------------------

void ParentalGate::Press(int digit) {
  if (finished_) return;
  // Read before Digit moves the count on: the first digit belongs in slot 0.
  int at = question_.Entered();
  GateQuestion::Result r = question_.Digit(digit);
  if (r == GateQuestion::Result::Going) {
    SoundManager::Effect(&SoundManager::buttonClick);
    // A scene with fewer slots than digits still takes the answer; the extra digits are just not
    // displayed.
    if (static_cast<size_t>(at) < SlotTexts.size())
      if (hh::Text* t = SlotTexts[static_cast<size_t>(at)].get()) t->text = std::to_string(digit);
    if (static_cast<size_t>(at) < Slots.size())
      if (hh::Image* slot = Slots[static_cast<size_t>(at)].get()) {
        if (FilledSlot) slot->sprite = FilledSlot;
        hh::Object& so = slot->object();
        so.transform().set_local_scale({1.3f, 1.3f, 1});
        engine_of(*this).tweens().scale(&so, {1, 1, 1}, 0.25f).ease(hh::Ease::OutBack);
      }
  }
  // Kept last, because it may destroy the gate and run a callback. Going changes nothing there.
  Settle(r);
}

void ParentalGate::Enter() {
  if (finished_) return;
  GateQuestion::Result r = question_.Ok();
  if (r == GateQuestion::Result::Passed) SoundManager::Effect(&SoundManager::buttonClick);
  Settle(r);
}

// Quietly, whichever way: no sound of failure, the gate just goes.
void ParentalGate::Settle(GateQuestion::Result r) {
  if (r == GateQuestion::Result::Passed) Finish(true);
  else if (r == GateQuestion::Result::Refused) Finish(false);
}

void ParentalGate::Close() {
  if (finished_) return;
  SoundManager::Effect(&SoundManager::buttonClick);
  Finish(false);
}

void ParentalGate::Finish(bool passed) {
  finished_ = true;
  hh::log::info(passed ? "parental gate: answered" : "parental gate: closed");
  if (backToken_) engine_of(*this).input().release_back(backToken_);
  backToken_ = 0;
  // Cleared before the callback runs, so that the callback can open a gate of its own without
  // being turned down.
  if (g_gate.get() == this) g_gate.reset();
  // Moved to a local so the call below does not depend on this object, which is already marked for
  // destruction. Clearing both members also drops whatever the unused callback captured.
  std::function<void()> then = passed ? std::move(passed_) : std::move(refused_);
  passed_ = refused_ = nullptr;
  engine_of(*this).destroy(&object());
  if (then) then();
}

}  // namespace game
