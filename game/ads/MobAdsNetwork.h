// The game's one gateway to the advertising SDK: initialises it once per run with the player's
// consent, keeps a banner, a rotating interstitial and a rewarded ad loaded, and writes every SDK
// event to the debug log. A singleton kept across scene loads.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "sdk/ads/ads.h"

namespace game {

class MobAdsNetwork : public hh::Component {
 public:
  // Configuration (scene file).
  std::string BannerID = hh::sdk::ads::kTestBannerUnit;
  std::string RewardedVideoId = hh::sdk::ads::kTestRewardedUnit;
  std::string PackageName;
  std::vector<std::string> InterstitialIds;
  int interstitialCounter = -1;
  bool initialized = false;
  bool bannerUsed = true;
  bool interstitialUsed = true;
  bool rewardedAdUsed = true;

  static hh::Ref<MobAdsNetwork> instance;

  std::function<void()> successAction;
  std::function<void()> failAction;

  void InitializeAds();
  void showBanner();
  void HideBanner();
  bool BannerShowing() const;  // a banner is loaded and not hidden
  // While the game rests (the play-time limit) no interstitial is shown over the resting screen.
  void SetResting(bool on) { resting_ = on; }
  void loadBanner();
  void LoadInterstitial();
  void LoadInterstitial(int id);
  void ShowInterstitial();
  void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
  void CreateAndLoadRewardedAd();
  void RateUs();
  // How a link that leaves the game is opened: through the grown-ups' gate, which the shell
  // installs when the game's types are registered. With none installed the link is not opened.
  using LinkOpener = void (*)(hh::Engine& e, const std::string& url);
  static void SetLinkOpener(LinkOpener open) { linkOpener_ = open; }
  // Whether an interstitial or a rewarded video covers the game now: what the child sees is the ad.
  static bool FullScreenAdShowing();

  void awake() override;
  void start() override;
  void on_destroy() override;
  static void reflect(hh::Reflect<MobAdsNetwork>& r);

  // Test panel and tests: how long the next failed load of each kind waits before it is retried.
  float interstitialRetryDelay() const { return interstitialRetry_; }
  float rewardedRetryDelay() const { return rewardedRetry_; }
  static constexpr float kFirstRetry = 1.0f;  // seconds; doubles after each failure in a row
  static constexpr float kMaxRetry = 60.0f;

 private:
  static inline LinkOpener linkOpener_ = nullptr;
  bool resting_ = false;
  using BannerView = hh::sdk::ads::BannerView;
  using InterstitialAd = hh::sdk::ads::InterstitialAd;
  using RewardedAd = hh::sdk::ads::RewardedAd;

  // The SDK's ads, held by the one manager (kept across scene loads) and gone with it: they reach
  // the engine's ads runtime when they are destroyed, so nothing outliving the engine may hold them.
  std::unique_ptr<BannerView> bannerView;
  std::unique_ptr<InterstitialAd> interstitial;
  std::unique_ptr<RewardedAd> rewardedAd;

  hh::sdk::ads::AdRequest CreateAdRequest();
  void OnInitializationComplete();
  void RemoveRewardedEvents();
  void RemoveInterstitialEvents();
  void RetryInterstitial();  // by name, after a failed load's back-off
  void RetryRewardedAd();

  // SDK event handlers; the SDK raises events on its worker thread and every one of them is
  // carried to the main thread before it runs (see Relay in the .cpp).
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const std::string& message);
  void HandleAdOpened();
  void HandleAdClosed();
  void HandleAdLeftApplication();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const std::string& message);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const std::string& message);
  void OnSuccess(const hh::sdk::ads::Reward& reward);
  void HandleRewardedAdClosed();

  template <class... A>
  std::function<void(const A&...)> Relay(uint64_t MobAdsNetwork::*live, uint64_t serial,
                                         void (MobAdsNetwork::*handler)(const A&...));

  // A subscription serial per kind of ad: events that reach the main thread after their handlers
  // were unsubscribed (or their ad replaced) carry an old serial and are dropped.
  uint64_t bannerSubs_ = 0, interstitialSubs_ = 0, rewardedSubs_ = 0, nextSubs_ = 0;
  std::vector<uint64_t> bannerTokens_, interstitialTokens_, rewardedTokens_;
  float interstitialRetry_ = kFirstRetry;
  float rewardedRetry_ = kFirstRetry;
  bool duplicate_ = false;
  bool reportedNoInterstitialIds_ = false;
};

}  // namespace game
