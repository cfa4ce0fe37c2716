// The parental gate: everything that leaves the game or asks for a grown-up's decision waits
// behind it. It asks for three numbers, written as words, to be tapped in order on a keypad of
// digits; a child who cannot read yet cannot answer it, and the numbers are drawn afresh each time
// so that they cannot be learnt by heart. A grown-up figure waves and a chime sounds, so that a
// child knows to fetch someone. A wrong digit, the close button or the back key closes it quietly.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"

namespace game {

class ParentalGate : public hh::Component {
 public:
  static constexpr const char* kTemplate = "common/ParentalGate";
  static constexpr int kDigits = 3;

  hh::Ref<hh::Text> Words;                // the numbers to tap, as words
  std::vector<hh::Ref<hh::Image>> Slots;  // one per number, filled as each is tapped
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

  void Press(int digit);  // a key of the keypad
  void Close();           // the close button
  const std::array<int, kDigits>& Answer() const { return answer_; }

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;
  static void reflect(hh::Reflect<ParentalGate>& r);

 private:
  void Finish(bool passed);
  void FollowCamera();

  std::array<int, kDigits> answer_{};
  int entered_ = 0;
  int backToken_ = 0;
  bool finished_ = false;
  std::function<void()> passed_, refused_;
};

}  // namespace game
