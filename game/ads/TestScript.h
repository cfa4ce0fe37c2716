// Exercises the rate-this-app prompt package from the ad test scene.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace game {

class TestScript : public hh::Component {
 public:
  void start() override;  // shows the prompt if its conditions are met
  void IncreaseCustomEvents();
  void ForceShowPopup();
  void PopupClosedMethod();
  static void reflect(hh::Reflect<TestScript>& r);
};

}  // namespace game
