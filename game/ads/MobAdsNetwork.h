// The game's one gateway to the advertising SDK: initialises it once per run with the player's
// consent, keeps a banner, a rotating interstitial and a rewarded ad loaded, and writes every SDK
// event to the debug log. A singleton kept across scene loads.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace game {

class MobAdsNetwork : public hh::Component {
 public:
  // Configuration (scene file).
  std::string BannerID;
  std::string RewardedVideoId;
  std::string PackageName;
  std::vector<std::string> InterstitialIds;
  int interstitialCounter = -1;
  bool initialized = false;
  bool bannerUsed = true;
  bool intersitialUsed = true;
  bool rewardedAdUsed = true;

  static hh::Ref<MobAdsNetwork> instance;

  std::function<void()> successAction;
  std::function<void()> failAction;

  void InitializeAds();
  void showBanner();
  void HideBanner();
  void loadBanner();
  void LoadInterstitial();
  void LoadInterstitial(int id);
  void ShowInterstitial();
  void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
  void CreateAndLoadRewardedAd();
  void RateUs();

  void awake() override;
  void start() override;
  void on_destroy() override;
  static void reflect(hh::Reflect<MobAdsNetwork>& r);

  // The ads developer adds the SDK objects and event handlers below.
};

}  // namespace game
