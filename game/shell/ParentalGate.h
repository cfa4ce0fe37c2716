// The parental gate: everything that leaves the game or asks for a grown-up's decision waits
// behind it. It asks for the product of two numbers from 6 to 9, written as words in the grown-ups'
// language, to be typed on a keypad of digits and confirmed with OK: a child who reads the words
// still cannot work it out, and one who taps at random passes about once in 1700 tries, since
// every key but the next right one closes the gate. A new question is drawn each time. A grown-up
// figure waves and a chime sounds, so that a child knows to fetch someone. A wrong key, the close
// button or the back key closes it quietly.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/app/services.h"
#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"

namespace game {

// The gate's question and the answer being typed, apart from what shows them.
class GateQuestion {
 public:
  static constexpr int kLow = 6, kHigh = 9;  // the two numbers multiplied
  enum class Result { Going, Passed, Refused };

  GateQuestion() {}
  GateQuestion(int a, int b) : a_(a), b_(b) {}
  // Two numbers from kLow to kHigh, not the same pair as last (so that a second try asks anew).
  static GateQuestion Draw(hh::Random& rnd, const GateQuestion& last);
  int A() const { return a_; }
  int B() const { return b_; }
  int Answer() const { return a_ * b_; }
  std::vector<int> AnswerDigits() const;  // most significant first

  // A key of the keypad. The right next digit goes on; any other digit refuses. OK passes once
  // every digit is in, and refuses before that.
  Result Digit(int d);
  Result Ok();
  int Entered() const { return entered_; }
  bool operator==(const GateQuestion& o) const { return a_ == o.a_ && b_ == o.b_; }

 private:
  int a_ = 0, b_ = 0;
  int entered_ = 0;  // right digits typed so far
};

class ParentalGate : public hh::Component {
 public:
  static constexpr const char* kTemplate = "common/ParentalGate";

  hh::Ref<hh::Text> Words;                   // the question, in words
  std::vector<hh::Ref<hh::Image>> Slots;     // one per digit of the answer, filled as it is typed
  std::vector<hh::Ref<hh::Text>> SlotTexts;  // the digit typed into each slot
  hh::SpriteRef FilledSlot = nullptr;
  hh::Ref<hh::Object> Figure;       // the grown-up, who sways
  hh::Ref<hh::Object> Arm;          // and waves
  hh::ClipRef CallSound = nullptr;  // played as the gate opens

  // Shows the gate over everything. passed runs once a grown-up has answered; refused runs when
  // it closes without an answer. While a gate is open a second ask is refused at once.
  static void Ask(hh::Engine& e, std::function<void()> passed, std::function<void()> refused = {});
  static bool IsOpen();
  static ParentalGate* Current();
  // Every address that leaves the game is opened through here: at once where a grown-up who
  // answered the gate is still in charge (see HoldPassWhile), otherwise once the gate is answered.
  static void OpenUrl(hh::Engine& e, const std::string& url);
  // A grown-up who answered the gate stays in charge for as long as o is shown (the grown-ups'
  // corner); null ends it.
  static void HoldPassWhile(hh::Object* o);
  static bool GrownUpInCharge();
  // The rate prompt's store and "no thanks" choices go through the gate too, and its store page is
  // the game's own (the ad manager's package name).
  static void GuardRatePrompt(hh::Engine& e);

  void Press(int digit);  // a digit of the keypad
  void Enter();           // OK
  void Close();           // the close button
  const GateQuestion& Question() const { return question_; }
  // The question as the gate words it, in the current language.
  static std::string Wording(hh::Engine& e, const GateQuestion& q);

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;
  static void reflect(hh::Reflect<ParentalGate>& r);

 private:
  void Finish(bool passed);
  void FollowCamera();

  void Settle(GateQuestion::Result r);

  GateQuestion question_;
  int backToken_ = 0;
  bool finished_ = false;
  std::function<void()> passed_, refused_;
};

}  // namespace game
