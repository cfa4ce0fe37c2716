// The hint hand: a hand that shows again and again where to drag something, from one object to
// another. The manager keeps one HintHand for its hand object and the handles of its hints in its own
// fields. Only one hint runs on a hand at a time: starting a new one stops every earlier one first,
// so that a handle overwritten in a field can never leave a hint running that nothing can stop.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/time/scheduler.h"

namespace game {

inline constexpr float kHintWaitSeconds = 1.0f;   // before the hand appears
inline constexpr float kHintMoveSeconds = 1.0f;   // the hand's way, linear
inline constexpr float kHintPauseSeconds = 1.1f;  // after it, before the next round
// A child who has not touched the screen for this long is shown the next step again.
inline constexpr float kIdleHintSeconds = 4.0f;

class HintHand {
 public:
  // The endless round: wait 1 s; show `hand` on `from` and move it to where `to` is at that moment
  // over 1 s, linear; wait 1.1 s; again. Not started: hand it to Start.
  static hh::Sequence Round(hh::Ref<hh::Object> hand, hh::Ref<hh::Object> from, hh::Ref<hh::Object> to);

  // Stops every hint this hand still shows, then runs `round` on `owner`; returns its handle.
  hh::SequenceHandle Start(hh::Component* owner, hh::Ref<hh::Object> hand, hh::Sequence round);
  // Stops the hint of `h` (the round and the hand's move) and hides the hand; clears `h`.
  // Nothing but the hiding happens for an empty or finished handle.
  void Stop(hh::SequenceHandle& h);
  // Stops only the round of `h`, leaving the hand and its move as they are; clears `h`.
  void StopRound(hh::SequenceHandle& h);
  // Every hint of this hand, and the hand hidden.
  void StopAll();
  bool Running() const;  // a hint of this hand is still going

  // The reminder, called by the manager every frame with the step the child is at: the hand's round
  // from `from` to `to` (either null: nothing to show now). After kIdleHintSeconds without a touch,
  // and while no other hint of this hand runs, the round starts; the next touch stops it, and the
  // wait starts again from there. A step that changes under a running reminder takes it along.
  void Remind(hh::Component* owner, hh::Ref<hh::Object> hand, hh::Object* from, hh::Object* to);
  bool Reminding() const;  // the reminder's round is going

 private:
  void Forget(hh::SequenceHandle h);
  void HideHand();

  hh::Ref<hh::Component> owner_;  // where the hints run (their scheduler and their lifetime)
  hh::Ref<hh::Object> hand_;
  std::vector<hh::SequenceHandle> started_;
  float idle_ = 0;  // seconds without a touch
  hh::SequenceHandle reminder_;
  hh::Ref<hh::Object> reminder_from_, reminder_to_;
};

}  // namespace game
