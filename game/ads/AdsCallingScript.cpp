/*
 * Passes each press on the ad test panel to the live ad manager and tallies how rewarded videos
 * end. The manager is looked up again on every call, so a press while none is alive does nothing.
 * Only the rewarded path comes back: ShowRewardedAd hands over two callbacks, which lead to
 * RewardSuccessful or RewardFailed.
 */
#include "game/ads/AdsCallingScript.h"

#include <string>

#include "game/ads/MobAdsNetwork.h"

namespace game {

void AdsCallingScript::reflect(hh::Reflect<AdsCallingScript>& r) {
  // Content binds to the quoted names, and some differ from the C++ member, as failCOunt does from
  // failCount; changing one cuts off the content that uses it.
  r.field("success", &AdsCallingScript::success)
      .field("fails", &AdsCallingScript::fails)
      .field("successCount", &AdsCallingScript::successCount)
      .field("failCOunt", &AdsCallingScript::failCount);
  r.op("InitializeAds", &AdsCallingScript::InitializeAds)
      .op("ShowIntersitial", &AdsCallingScript::ShowInterstitial)
      .op("ShowBanner", &AdsCallingScript::ShowBanner)
      .op("HideBanner", &AdsCallingScript::HideBanner)
      .op("ShowRewardedAd", &AdsCallingScript::ShowRewardedAd)
      .op("RewardSuccessfull", &AdsCallingScript::RewardSuccessful)
      .op("RewardFailed", &AdsCallingScript::RewardFailed)
      .op("RateUs", &AdsCallingScript::RateUs);
}

void AdsCallingScript::InitializeAds() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->InitializeAds();
  // The texts start again from 0; the counters go on from where they are. (A one-character fill,
  // not a literal: GCC 12 warns falsely (-Wrestrict) about assigning a short literal at -O3.)
  if (hh::Text* t = successCount.get()) t->text.assign(1, '0');
  if (hh::Text* t = failCount.get()) t->text.assign(1, '0');
}

void AdsCallingScript::ShowInterstitial() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
}

void AdsCallingScript::ShowBanner() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->showBanner();
}

void AdsCallingScript::HideBanner() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->HideBanner();
}

void AdsCallingScript::ShowRewardedAd() {
  MobAdsNetwork* ads = MobAdsNetwork::instance.get();
  if (!ads) return;
  // The manager keeps the callbacks after this call returns. If the panel is destroyed meanwhile,
  // the handle reads null, where a raw pointer would dangle.
  hh::Ref<AdsCallingScript> self(this);
  ads->ShowRewardedAd(
      [self] {
        if (AdsCallingScript* s = self.get()) s->RewardSuccessful();
      },
      [self] {
        if (AdsCallingScript* s = self.get()) s->RewardFailed();
      });
}

void AdsCallingScript::RewardSuccessful() {
  success += 1;
  // Written from the running count: after three successes and a press of InitializeAds the text
  // shows 0, and the next success writes 4.
  if (hh::Text* t = successCount.get()) t->text = std::to_string(success);
}

void AdsCallingScript::RewardFailed() {
  fails += 1;
  if (hh::Text* t = failCount.get()) t->text = std::to_string(fails);
}

void AdsCallingScript::RateUs() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->RateUs();
}

}  // namespace game
