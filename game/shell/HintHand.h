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

 private:
  void Forget(hh::SequenceHandle h);
  void HideHand();

  hh::Ref<hh::Component> owner_;  // where the hints run (their scheduler and their lifetime)
  hh::Ref<hh::Object> hand_;
  std::vector<hh::SequenceHandle> started_;
};

}  // namespace game
