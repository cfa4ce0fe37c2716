// Answering (or refusing) the parental gate as a grown-up (or a child) would, through its keypad.
#pragma once
#include <string>

#include "game/shell/ParentalGate.h"
#include "tests/support/harness.h"

namespace gate_test {

inline hh::Object* Key(hh::test::Harness& h, int digit) {
  return h.find("ParentalGate/Panel/Key" + std::to_string(digit));
}
inline hh::Object* Ok(hh::test::Harness& h) { return h.find("ParentalGate/Panel/Ok"); }

// Types the answer of the open gate and confirms it; false if no gate is open.
inline bool AnswerGate(hh::test::Harness& h) {
  game::ParentalGate* g = game::ParentalGate::Current();
  if (!g) return false;
  h.seconds(0.4f);  // the panel's entrance
  for (int d : g->Question().AnswerDigits()) h.click(Key(h, d));
  h.click(Ok(h));
  return !game::ParentalGate::IsOpen();
}

// Taps a digit that is not the answer's first, as a child would; false if no gate is open.
inline bool MissGate(hh::test::Harness& h) {
  game::ParentalGate* g = game::ParentalGate::Current();
  if (!g) return false;
  h.seconds(0.4f);
  h.click(Key(h, (g->Question().AnswerDigits()[0] + 1) % 10));
  return !game::ParentalGate::IsOpen();
}

}  // namespace gate_test
