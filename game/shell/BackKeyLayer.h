// A panel that covers the scene holds the back key while it shows, as a screen of its own would on a
// phone: the key never reaches the scene beneath. A press of it does what the panel's close button
// does (Close, when it is set and can be pressed), and nothing otherwise. The unlock offer, the
// no-internet panel and the resting screen carry one; the gallery, the grown-ups' corner and the
// parental gate hold the key in their own code the same way.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace game {

class BackKeyLayer : public hh::Component {
 public:
  hh::Ref<hh::Object> Close;  // the button the back key presses; none: the key does nothing here

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void update() override;
  static void reflect(hh::Reflect<BackKeyLayer>& r);

 private:
  void GiveBack();
  int token_ = 0;
};

}  // namespace game
