// The ad test panel: one button per operation of the ad manager, and on-screen counts of the
// rewarded videos that reported success or failure. Not part of the game's own flow.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"

namespace game {

class AdsCallingScript : public hh::Component {
 public:
  int success = 0;
  int fails = 0;
  hh::Ref<hh::Text> successCount;
  hh::Ref<hh::Text> failCount;

  void InitializeAds();
  void ShowInterstitial();
  void ShowBanner();
  void HideBanner();
  void ShowRewardedAd();
  void RewardSuccessful();
  void RewardFailed();
  void RateUs();  // the ad manager's store link, for a rate button on the panel

  static void reflect(hh::Reflect<AdsCallingScript>& r);
};

}  // namespace game
