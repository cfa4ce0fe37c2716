/*
 * Runs the banner, interstitial and rewarded ads through one manager that stays alive across scene
 * loads. awake claims the shared instance and sets up the simulated network; InitializeAds starts
 * the SDK, and its completion loads the formats that are switched on. Each load makes a new ad
 * object, subscribes handlers through Relay under a fresh serial and only then sends the request.
 * Events come back through the main thread queue and are dropped once their serial is no longer
 * the live one. Interstitial and rewarded ads load a successor when closed and retry through the
 * scheduler when a load fails.
 */
#include "game/ads/MobAdsNetwork.h"

#include <algorithm>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "engine/time/scheduler.h"
#include "game/game.h"
#include "sdk/ads/simulation.h"

namespace game {

namespace ads = hh::sdk::ads;

hh::Ref<MobAdsNetwork> MobAdsNetwork::instance;

void MobAdsNetwork::reflect(hh::Reflect<MobAdsNetwork>& r) {
  r.field("BannerID", &MobAdsNetwork::BannerID)
      .field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId)
      .field("PackageName", &MobAdsNetwork::PackageName)
      .field("InterstitialIds", &MobAdsNetwork::InterstitialIds)
      .field("interstitialCounter", &MobAdsNetwork::interstitialCounter)
      .field("bannerUsed", &MobAdsNetwork::bannerUsed)
      .field("intersitialUsed", &MobAdsNetwork::interstitialUsed)
      .field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed);
  // The two retry operations carry the names that the failure handlers pass to the scheduler, so a
  // rename has to be made in both places. The cast picks the LoadInterstitial overload without a
  // parameter.
  r.op("InitializeAds", &MobAdsNetwork::InitializeAds)
      .op("showBanner", &MobAdsNetwork::showBanner)
      .op("HideBanner", &MobAdsNetwork::HideBanner)
      .op("loadBanner", &MobAdsNetwork::loadBanner)
      .op("LoadInterstitial", static_cast<void (MobAdsNetwork::*)()>(&MobAdsNetwork::LoadInterstitial))
      .op("ShowInterstitial", &MobAdsNetwork::ShowInterstitial)
      .op("CreateAndLoadRewardedAd", &MobAdsNetwork::CreateAndLoadRewardedAd)
      .op("RateUs", &MobAdsNetwork::RateUs)
      .op("RetryInterstitial", &MobAdsNetwork::RetryInterstitial)
      .op("RetryRewardedAd", &MobAdsNetwork::RetryRewardedAd);
  // The handle is static and so belongs to no single engine; the reset hook empties it so that the
  // next manager's awake finds the place free.
  r.on_reset([] { instance.reset(); });
}

// The events of a real ads SDK arrive on its own thread; the handlers change scene objects and run
// the callers' actions, so each event is posted to the main thread and handled there.
template <class... A>
std::function<void(const A&...)> MobAdsNetwork::Relay(uint64_t MobAdsNetwork::*live, uint64_t serial,
                                                      void (MobAdsNetwork::*handler)(const A&...)) {
  // Fetched while subscribing, so the returned closure can post without touching the component.
  // The pointer is raw: the queue has to outlive the subscription.
  hh::MainThreadQueue* queue = &engine_of(*this).queue();
  hh::Ref<MobAdsNetwork> self(this);
  // The arguments are captured by copy in the posted task, because the references they came in by
  // need not last beyond the SDK's call.
  return [queue, self, live, serial, handler](const A&... args) {
    // On the SDK's thread: nothing of the game is touched here.
    queue->post([self, live, serial, handler, args...] {
      MobAdsNetwork* m = self.get();
      // live points to the serial member of one ad format. An event queued under serial 4 is
      // dropped once that member is 0 (unsubscribed) or 7 (a newer ad).
      if (!m || m->*live != serial) return;  // unsubscribed or replaced in the meantime
      (m->*handler)(args...);
    });
  };
}

// ---- life ---------------------------------------------------------------------------------------

void MobAdsNetwork::awake() {
  if (instance && instance.get() != this) {
    // A copy in a reloaded scene: the first manager stays, and nothing else of this one runs.
    duplicate_ = true;
    // Takes the whole object, not just this component. The early return also keeps the copy from
    // setting the network mode and latency again.
    engine_of(*this).destroy(&object());
    return;
  }
  instance = this;
  // Without this a scene load would take the manager away, and with it the loaded ads and the
  // callbacks still waiting for a result.
  object().keep_across_loads();
  ads::NetworkMode mode = ads::NetworkMode::Online;
  const LaunchOptions& launch = session(engine_of(*this)).launch;
  // An unknown mode name is only logged; the launch goes on.
  if (!ads::Simulation::parse_mode(launch.ad_network, mode))
    hh::log::warning("ads: unknown ad network mode '" + launch.ad_network + "', using online");
  ads::Simulation::set_mode(mode);
  ads::Simulation::set_latency(launch.ad_latency);
}

// Only reports the package name that RateUs puts into the store link. No ad is loaded here; that
// waits for InitializeAds.
void MobAdsNetwork::start() {
  if (duplicate_ || initialized) return;
  if (PackageName.empty()) hh::log::error("Enter a valid package name in inspector view!");
  else hh::log::info("Package Name IS :" + PackageName);
}

void MobAdsNetwork::on_destroy() {
  // A copy must not empty the handle or tear down ads that belong to the first manager.
  if (duplicate_ || instance.get() != this) return;
  // Handlers are removed while the ad objects still exist, since the tokens are given back to
  // those objects. For the banner, serial 0 alone silences events already queued.
  RemoveInterstitialEvents();
  RemoveRewardedEvents();
  bannerSubs_ = 0;
  bannerView.reset();
  interstitial.reset();
  rewardedAd.reset();
  instance.reset();
}

// ---- initialisation -----------------------------------------------------------------------------

void MobAdsNetwork::InitializeAds() {
  if (initialized) return;
  hh::Store& store = engine_of(*this).store();
  // Consent counts only when the key is present and holds exactly 1; an unanswered question is
  // passed on as no consent. This happens before the SDK is started.
  bool consent = store.has("ConsentSet") && store.get_int("ConsentSet") == 1;
  ads::mediation::PartnerNetwork::set_gdpr_consent(consent);
  hh::Ref<MobAdsNetwork> self(this);
  // Delivered on the main thread by the SDK; every call gets its own completion.
  ads::MobileAds::initialize([self](const ads::InitializationStatus&) {
    if (MobAdsNetwork* m = self.get()) m->OnInitializationComplete();
  });
}

void MobAdsNetwork::OnInitializationComplete() {
  // From here on InitializeAds returns at once. Only the formats whose flag is set are loaded
  // below.
  initialized = true;
  if (interstitialUsed) LoadInterstitial(0);
  if (bannerUsed) loadBanner();
  if (rewardedAdUsed) CreateAndLoadRewardedAd();
  // Matches index 0 loaded above, whatever value the field held before. With three ids the
  // rotation then goes on with 1, 2 and 0 again.
  interstitialCounter = 0;
  ads::MobileAds::set_ios_app_pause_on_background(true);
}

// Built anew for every load, so a changed consent takes effect with the next request and not for
// an ad already loaded.
ads::AdRequest MobAdsNetwork::CreateAdRequest() {
  ads::AdRequest::Builder b;
  b.add_keyword("game");
  // Any stored value other than 1 adds the npa extra, which asks for non-personalised ads.
  if (engine_of(*this).store().get_int("ConsentSet") != 1) b.add_extra("npa", "1");
  // A game for young children: every request says so, whatever the consent, so that the network
  // serves no interest-based ads and nothing beyond a general audience's rating.
  b.tag_for_child_directed_treatment(true);
  b.set_max_ad_content_rating(ads::MaxAdContentRating::G);
  return b.build();
}

// ---- banner -------------------------------------------------------------------------------------

void MobAdsNetwork::showBanner() {
  // Showing never loads: until loadBanner has made a view, this and HideBanner do nothing.
  if (bannerView) bannerView->show();
}

void MobAdsNetwork::HideBanner() {
  if (bannerView) bannerView->hide();
}

bool MobAdsNetwork::BannerShowing() const { return bannerView && bannerView->is_visible(); }

void MobAdsNetwork::loadBanner() {
  if (bannerView) {
    bannerView->destroy();
    bannerView.reset();
  }
  bannerView = std::make_unique<ads::BannerView>(BannerID, ads::AdSize::SmartBanner, ads::AdPosition::Top);
  // Taken before subscribing, because Relay stores the serial in each closure. Events still queued
  // from the previous banner carry an older one and are dropped.
  uint64_t s = bannerSubs_ = ++nextSubs_;
  auto live = &MobAdsNetwork::bannerSubs_;
  bannerTokens_ = {
      bannerView->on_ad_loaded.add(Relay(live, s, &MobAdsNetwork::HandleAdLoaded)),
      bannerView->on_ad_failed_to_load.add(Relay(live, s, &MobAdsNetwork::HandleAdFailedToLoad)),
      bannerView->on_ad_opening.add(Relay(live, s, &MobAdsNetwork::HandleAdOpened)),
      bannerView->on_ad_closed.add(Relay(live, s, &MobAdsNetwork::HandleAdClosed)),
      bannerView->on_ad_leaving_application.add(Relay(live, s, &MobAdsNetwork::HandleAdLeftApplication)),
  };
  // Requested last, so that an answer arriving at once already finds its handlers.
  bannerView->load_ad(CreateAdRequest());
}

void MobAdsNetwork::HandleAdLoaded() { hh::log::info("HandleAdLoaded event received"); }

// The banner handlers only log. Unlike the other two formats, no retry is scheduled from here.
void MobAdsNetwork::HandleAdFailedToLoad(const std::string& message) {
  hh::log::info("HandleFailedToReceiveAd event received with message: " + message);
}

void MobAdsNetwork::HandleAdOpened() { hh::log::info("HandleAdOpened event received"); }

void MobAdsNetwork::HandleAdClosed() { hh::log::info("HandleAdClosed event received"); }

void MobAdsNetwork::HandleAdLeftApplication() { hh::log::info("HandleAdLeftApplication event received"); }

// ---- interstitial -------------------------------------------------------------------------------

void MobAdsNetwork::LoadInterstitial() {
  if (InterstitialIds.empty()) {
    LoadInterstitial(0);  // reports the empty list
    return;
  }
  // Steps to the next id and wraps round: with three ids, 2 becomes 3, which is out of range, and
  // so 0. A single id is simply loaded again each time.
  interstitialCounter += 1;
  if (interstitialCounter < 0 || interstitialCounter >= static_cast<int>(InterstitialIds.size()))
    interstitialCounter = 0;
  LoadInterstitial(interstitialCounter);
}

void MobAdsNetwork::LoadInterstitial(int id) {
  if (InterstitialIds.empty()) {
    // Every load attempt with an empty list ends here, so the flag keeps the warning to one line.
    if (!reportedNoInterstitialIds_) {
      reportedNoInterstitialIds_ = true;
      hh::log::warning("ads: InterstitialIds is empty, so no interstitial is loaded");
    }
    return;
  }
  // A bad index falls back to the rotation. This cannot loop: the list is not empty here, and the
  // rotation passes a valid index.
  if (id < 0 || id >= static_cast<int>(InterstitialIds.size())) {
    LoadInterstitial();
    return;
  }
  // A retry still pending would otherwise fire later and replace the ad that is about to be
  // requested.
  engine_of(*this).scheduler().cancel_invokes(this, "RetryInterstitial");
  // Has to come before destroy and reset, as the tokens are only of use with the ad object that
  // issued them.
  RemoveInterstitialEvents();
  if (interstitial) {
    interstitial->destroy();
    interstitial.reset();
  }
  interstitial = std::make_unique<ads::InterstitialAd>(InterstitialIds[static_cast<size_t>(id)]);
  uint64_t s = interstitialSubs_ = ++nextSubs_;
  auto live = &MobAdsNetwork::interstitialSubs_;
  // RemoveInterstitialEvents takes these tokens by position, so both lists must keep the same
  // order and length.
  interstitialTokens_ = {
      interstitial->on_ad_loaded.add(Relay(live, s, &MobAdsNetwork::HandleInterstitialLoaded)),
      interstitial->on_ad_failed_to_load.add(Relay(live, s, &MobAdsNetwork::HandleInterstitialFailedToLoad)),
      interstitial->on_ad_opening.add(Relay(live, s, &MobAdsNetwork::HandleInterstitialOpened)),
      interstitial->on_ad_closed.add(Relay(live, s, &MobAdsNetwork::HandleInterstitialClosed)),
      interstitial->on_ad_leaving_application.add(Relay(live, s, &MobAdsNetwork::HandleInterstitialLeftApplication)),
  };
  interstitial->load_ad(CreateAdRequest());
}

void MobAdsNetwork::RemoveInterstitialEvents() {
  // With any count but five no handler is taken off the ad. Adding an event means changing this
  // number as well as the list.
  if (interstitial && interstitialTokens_.size() == 5) {
    interstitial->on_ad_loaded.remove(interstitialTokens_[0]);
    interstitial->on_ad_failed_to_load.remove(interstitialTokens_[1]);
    interstitial->on_ad_opening.remove(interstitialTokens_[2]);
    interstitial->on_ad_closed.remove(interstitialTokens_[3]);
    interstitial->on_ad_leaving_application.remove(interstitialTokens_[4]);
  }
  interstitialTokens_.clear();
  // Covers events that were posted before the handlers came off: a subscription's serial is never
  // meant to be 0, so they no longer match.
  interstitialSubs_ = 0;
}

void MobAdsNetwork::ShowInterstitial() {
  if (resting_) {
    hh::log::info("interstitial: not shown while the game rests");
    return;
  }
  // An ad that is not ready is skipped silently; the call neither waits for it nor starts a load.
  if (interstitial && interstitial->is_loaded()) interstitial->show();
}

void MobAdsNetwork::RetryInterstitial() { LoadInterstitial(); }

void MobAdsNetwork::HandleInterstitialLoaded() {
  // A successful load ends the run of failures, so the next failure starts from the shortest pause
  // again.
  interstitialRetry_ = kFirstRetry;
  hh::log::info("HandleInterstitialLoaded event received");
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(const std::string& message) {
  hh::log::info("HandleInterstitialFailedToLoad event received with message: " + message);
  RemoveInterstitialEvents();
  // The next id in rotation, after a pause that doubles with every failure in a row: an offline
  // device is not asked again many times a second.
  engine_of(*this).scheduler().cancel_invokes(this, "RetryInterstitial");
  // The current pause is used first and doubled afterwards: failures in a row wait kFirstRetry,
  // then twice and four times that, up to kMaxRetry.
  engine_of(*this).scheduler().invoke(this, "RetryInterstitial", interstitialRetry_);
  interstitialRetry_ = std::min(interstitialRetry_ * 2.0f, kMaxRetry);
}

void MobAdsNetwork::HandleInterstitialOpened() { hh::log::info("HandleInterstitialOpened event received"); }

void MobAdsNetwork::HandleInterstitialClosed() {
  hh::log::info("HandleInterstitialClosed event received");
  RemoveInterstitialEvents();
  // The successor is requested as soon as one ad closes, using the next id in the rotation.
  LoadInterstitial();
}

void MobAdsNetwork::HandleInterstitialLeftApplication() {
  hh::log::info("HandleInterstitialLeftApplication event received");
}

// ---- rewarded -----------------------------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedAd() {
  // A load started by hand makes the waiting retry needless; left in place, it would replace this
  // ad later.
  engine_of(*this).scheduler().cancel_invokes(this, "RetryRewardedAd");
  // The ad being replaced is dropped, not destroyed; its handlers must not act on the new one.
  RemoveRewardedEvents();
  rewardedAd = std::make_unique<ads::RewardedAd>(RewardedVideoId);
  uint64_t s = rewardedSubs_ = ++nextSubs_;
  auto live = &MobAdsNetwork::rewardedSubs_;
  // Same rule as for the interstitial: RemoveRewardedEvents relies on this order and on there
  // being six tokens.
  rewardedTokens_ = {
      rewardedAd->on_ad_loaded.add(Relay(live, s, &MobAdsNetwork::HandleRewardedAdLoaded)),
      rewardedAd->on_ad_failed_to_load.add(Relay(live, s, &MobAdsNetwork::HandleRewardedAdFailedToLoad)),
      rewardedAd->on_ad_opening.add(Relay(live, s, &MobAdsNetwork::HandleRewardedAdOpening)),
      rewardedAd->on_ad_failed_to_show.add(Relay(live, s, &MobAdsNetwork::HandleRewardedAdFailedToShow)),
      rewardedAd->on_user_earned_reward.add(Relay(live, s, &MobAdsNetwork::OnSuccess)),
      rewardedAd->on_ad_closed.add(Relay(live, s, &MobAdsNetwork::HandleRewardedAdClosed)),
  };
  rewardedAd->load_ad(CreateAdRequest());
}

void MobAdsNetwork::RemoveRewardedEvents() {
  if (rewardedAd && rewardedTokens_.size() == 6) {
    rewardedAd->on_ad_loaded.remove(rewardedTokens_[0]);
    rewardedAd->on_ad_failed_to_load.remove(rewardedTokens_[1]);
    rewardedAd->on_ad_opening.remove(rewardedTokens_[2]);
    rewardedAd->on_ad_failed_to_show.remove(rewardedTokens_[3]);
    rewardedAd->on_user_earned_reward.remove(rewardedTokens_[4]);
    rewardedAd->on_ad_closed.remove(rewardedTokens_[5]);
  }
  rewardedTokens_.clear();
  // Also stops events of the old ad that are already in the queue, even if no handler was removed
  // above.
  rewardedSubs_ = 0;
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
  // With no ad object at all, Fail runs before this call returns and the stored actions stay as
  // they were.
  if (!rewardedAd) {
    if (Fail) Fail();
    return;
  }
  // Kept because the outcome arrives after this call has returned. A later call replaces both
  // actions, so only the latest caller is told.
  successAction = std::move(Success);
  failAction = std::move(Fail);
  if (rewardedAd->is_loaded()) {
    rewardedAd->show();
    return;
  }
  // Runs a copy, because the callback may call ShowRewardedAd again, which assigns failAction
  // while the function is still running.
  if (auto fail = failAction) fail();
  hh::log::info("Rewarded ad is not ready yet");
}

void MobAdsNetwork::RetryRewardedAd() { CreateAndLoadRewardedAd(); }

void MobAdsNetwork::HandleRewardedAdLoaded() {
  rewardedRetry_ = kFirstRetry;
  hh::log::info("RewardedAdLoaded event received");
}

void MobAdsNetwork::HandleRewardedAdFailedToLoad(const std::string& message) {
  // The failed object stays in rewardedAd without handlers until the retry replaces it, so
  // ShowRewardedAd meanwhile finds an ad to ask whether it is loaded.
  RemoveRewardedEvents();
  // A new ad with the same id, after the same doubling pause as the interstitial's.
  engine_of(*this).scheduler().cancel_invokes(this, "RetryRewardedAd");
  engine_of(*this).scheduler().invoke(this, "RetryRewardedAd", rewardedRetry_);
  rewardedRetry_ = std::min(rewardedRetry_ * 2.0f, kMaxRetry);
  hh::log::info("RewardedAdFailedToLoad event received with message: " + message);
}

void MobAdsNetwork::HandleRewardedAdOpening() { hh::log::info("RewardedAdOpening event received"); }

void MobAdsNetwork::HandleRewardedAdFailedToShow(const std::string& message) {
  RemoveRewardedEvents();
  // The caller hears of the failure before the replacement is requested. It is a copy again, for
  // the same reason as in ShowRewardedAd.
  if (auto fail = failAction) fail();
  CreateAndLoadRewardedAd();
  hh::log::info("RewardedAdFailedToShow event received with message: " + message);
}

void MobAdsNetwork::OnSuccess(const ads::Reward&) {
  // Copied so that the action may start another rewarded ad from inside itself. The reward's
  // contents are not used.
  if (auto success = successAction) success();
}

void MobAdsNetwork::HandleRewardedAdClosed() {
  // The reward event has to be handled before this one: from here on the old serial is dead.
  // Closing by itself calls neither of the caller's actions.
  RemoveRewardedEvents();
  CreateAndLoadRewardedAd();
  hh::log::info("RewardedAdClosed event received");
}

// Answered by the SDK as a whole, not from the ads this manager holds.
bool MobAdsNetwork::FullScreenAdShowing() { return ads::MobileAds::full_screen_ad_showing(); }

// ---- rating -------------------------------------------------------------------------------------

// The store page leaves the game: a grown-up answers the parental gate first.
void MobAdsNetwork::RateUs() {
  const std::string url = "market://details?id=" + PackageName;
  // The opener has to be installed beforehand. Without one the link is logged and nothing is
  // opened; there is no direct way round it.
  if (!linkOpener_) {
    hh::log::error("ads: no grown-ups' gate is installed to open '" + url + "' through; the link stays closed");
    return;
  }
  linkOpener_(engine_of(*this), url);
}

}  // namespace game
