// Inside the rate-prompt package: the dialog on screen (a Canvas kept across scene loads).
#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace hh::sdk::rating::detail {

class RateDialog : public Component {
 public:
  static constexpr int kSortOrder = 29000;  // over the game, under the test ads
  std::function<void()> on_closed;
  void Rate();      // opens the store page; never asks again
  void Later();     // asks again once the conditions are met afresh
  void NoThanks();  // never asks again
  void awake() override;
  void on_enable() override;   // takes the back key: while it shows, a press is "Later"
  void on_disable() override;  // gives the back key back
  void update() override;
  void on_destroy() override;
  static void reflect(Reflect<RateDialog>& r);

 private:
  void close(int32_t new_state);  // -1: later
  // Runs choice at once, or once the app's grown-up check lets it; a refused check is "Later".
  void AfterGrownUp(void (RateDialog::*choice)());
  void RateNow();
  void NoThanksNow();
  void GiveBackKey();
  bool closing_ = false;
  bool asking_ = false;  // the grown-up check is open
  int backToken_ = 0;    // the back key, held while the dialog shows
};

}  // namespace hh::sdk::rating::detail
