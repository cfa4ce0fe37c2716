/*
 * Links the buttons of a test scene to the rating prompt and logs when the prompt offered at start
 * has closed.
 */
#include "game/ads/TestScript.h"

#include "engine/app/log.h"
#include "sdk/rating/rating.h"

namespace game {

namespace rating = hh::sdk::rating;

void TestScript::reflect(hh::Reflect<TestScript>& r) {
  r.op("IncreaseCustomEvents", &TestScript::IncreaseCustomEvents)
      .op("ForceShowPopup", &TestScript::ForceShowPopup)
      .op("PopupClosedMethod", &TestScript::PopupClosedMethod);
}

void TestScript::start() {
  // The prompt may close after this component is gone; the reference then yields null and the
  // callback does nothing.
  hh::Ref<TestScript> self(this);
  rating::RatePrompt::show_if_conditions_met([self] {
    if (TestScript* t = self.get()) t->PopupClosedMethod();
  });
}

void TestScript::IncreaseCustomEvents() { rating::RatePrompt::increase_custom_events(); }

void TestScript::ForceShowPopup() { rating::RatePrompt::force_show(); }

void TestScript::PopupClosedMethod() { hh::log::info("Popup Closed -> Resume Game"); }

}  // namespace game
