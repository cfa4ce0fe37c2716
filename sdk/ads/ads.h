// The mobile advertising SDK as the game sees it: initialisation, ad requests, a banner,
// interstitials and rewarded videos, a consent call for the mediated partner network and the
// full-screen pause option. This build talks to a simulated ad network (sdk/ads/simulation.h) and
// draws plainly marked test ads with engine UI objects.
//
// Threading, as with a real SDK: the initialisation callback is delivered on the main thread; every
// ad event (loaded, failed, opening, closed, left application, reward) is raised on the SDK's
// worker thread. Handlers that touch scene objects must carry the event to the main thread
// themselves (engine_of(*this).queue().post), and must never wait for the main thread: headless, the main
// thread waits for the worker to finish raising what fell due. All other calls are made from the
// main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace hh::sdk::ads {

// Unit ids that always serve test ads; any other non-empty id is served the same way here.
inline constexpr const char* kTestBannerUnit = "hh-test/banner";
inline constexpr const char* kTestInterstitialUnit = "hh-test/interstitial";
inline constexpr const char* kTestRewardedUnit = "hh-test/rewarded";

// A list of handlers that any thread may raise; add returns a token for remove.
template <class... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;
  uint64_t add(Handler h) {  // subscribe
    std::lock_guard<std::mutex> lock(mu_);
    handlers_.emplace_back(++next_, std::move(h));
    return next_;
  }
  void remove(uint64_t token) {  // unsubscribe; unknown tokens are ignored
    std::lock_guard<std::mutex> lock(mu_);
    for (size_t i = 0; i < handlers_.size(); ++i)
      if (handlers_[i].first == token) {
        handlers_.erase(handlers_.begin() + static_cast<long>(i));
        return;
      }
  }
  size_t count() const {  // handlers subscribed now
    std::lock_guard<std::mutex> lock(mu_);
    return handlers_.size();
  }
  void raise(const A&... a) const {  // calls the handlers subscribed at this moment
    std::vector<std::pair<uint64_t, Handler>> copy;
    {
      std::lock_guard<std::mutex> lock(mu_);
      copy = handlers_;
    }
    for (auto& h : copy) h.second(a...);
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::pair<uint64_t, Handler>> handlers_;
  uint64_t next_ = 0;
};

// The marks an app directed at children puts on its requests. Treated as child-directed, the
// network serves no interest-based (personalised) ads, whatever the consent; the content rating
// caps what the ads may show (G: a general audience).
enum class ChildDirectedTreatment { Unspecified, ChildDirected, NotChildDirected };
enum class MaxAdContentRating { Unspecified, G, PG, T, MA };

// What an ad load asks for: keywords, string extras ("npa" = "1" asks for non-personalised ads)
// and the child-directed marks.
struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
  ChildDirectedTreatment child_directed = ChildDirectedTreatment::Unspecified;
  MaxAdContentRating max_ad_content_rating = MaxAdContentRating::Unspecified;
  // Whether the network may serve an ad chosen by the player's interests for this request.
  bool allows_personalised() const {
    auto npa = extras.find("npa");
    return child_directed != ChildDirectedTreatment::ChildDirected && (npa == extras.end() || npa->second != "1");
  }
  class Builder;
};

class AdRequest::Builder {
 public:
  Builder& add_keyword(std::string k) {
    r_.keywords.push_back(std::move(k));
    return *this;
  }
  Builder& add_extra(std::string key, std::string value) {
    r_.extras[std::move(key)] = std::move(value);
    return *this;
  }
  Builder& tag_for_child_directed_treatment(bool yes) {
    r_.child_directed = yes ? ChildDirectedTreatment::ChildDirected : ChildDirectedTreatment::NotChildDirected;
    return *this;
  }
  Builder& set_max_ad_content_rating(MaxAdContentRating rating) {
    r_.max_ad_content_rating = rating;
    return *this;
  }
  AdRequest build() const { return r_; }

 private:
  AdRequest r_;
};

struct InitializationStatus {
  bool network_ready = false;  // false when the network could not be reached (ads still load later)
};

struct Reward {
  std::string type = "reward";
  double amount = 1;
};

enum class AdSize { SmartBanner };  // full screen width, height fitted to the screen
enum class AdPosition { Top, Bottom };

namespace detail {
struct AdState;
// The events of one ad; shared with the worker, so they outlive the ad object while it raises them.
struct AdEvents {
  Event<> loaded;
  Event<std::string> failed_to_load;
  Event<> opening;
  Event<std::string> failed_to_show;
  Event<Reward> earned_reward;
  Event<> closed;
  Event<> leaving_application;
};
// Constructed before the event references of the ad classes that point into it.
struct EventsHolder {
  std::shared_ptr<AdEvents> events_ = std::make_shared<AdEvents>();
};
}  // namespace detail

class MobileAds {
 public:
  // Starts the SDK; on_complete runs on the main thread once it is ready. Every call starts an
  // initialisation of its own and gets its own completion.
  static void initialize(std::function<void(const InitializationStatus&)> on_complete);
  // While a full-screen ad shows, pause the app (iOS only; recorded here).
  static void set_ios_app_pause_on_background(bool pause);
  static bool ios_app_pause_on_background();
  // Whether an interstitial or a rewarded ad covers the app now (from its show to its close).
  static bool full_screen_ad_showing();
};

namespace mediation {
// The adapter of the second ad network served through mediation: its GDPR consent flag.
class PartnerNetwork {
 public:
  static void set_gdpr_consent(bool consent);
  static bool has_consent_call();  // whether set_gdpr_consent was called in this engine
  static bool gdpr_consent();      // the last value passed
  static int consent_calls();      // how many times it was called
};
}  // namespace mediation

class BannerView : private detail::EventsHolder {
 public:
  BannerView(std::string unit_id, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;
  void load_ad(const AdRequest& request);  // shows itself once loaded, unless hidden
  void show();
  void hide();
  void destroy();           // removes it; no events after this
  bool is_visible() const;  // loaded, not hidden, not destroyed
  const std::string& unit_id() const { return unit_id_; }

  Event<>& on_ad_loaded;
  Event<std::string>& on_ad_failed_to_load;  // the message says why
  Event<>& on_ad_opening;
  Event<>& on_ad_closed;
  Event<>& on_ad_leaving_application;

 private:
  std::string unit_id_;
  std::shared_ptr<detail::AdState> state_;
};

class InterstitialAd : private detail::EventsHolder {
 public:
  explicit InterstitialAd(std::string unit_id);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;
  void load_ad(const AdRequest& request);
  bool is_loaded() const;  // ready to show (an ad shows once)
  void show();             // nothing unless loaded
  void destroy();          // no events after this; a card on screen goes away
  const std::string& unit_id() const { return unit_id_; }

  Event<>& on_ad_loaded;
  Event<std::string>& on_ad_failed_to_load;
  Event<>& on_ad_opening;
  Event<>& on_ad_closed;
  Event<>& on_ad_leaving_application;

 private:
  std::string unit_id_;
  std::shared_ptr<detail::AdState> state_;
};

class RewardedAd : private detail::EventsHolder {
 public:
  explicit RewardedAd(std::string unit_id);
  ~RewardedAd();
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;
  void load_ad(const AdRequest& request);
  bool is_loaded() const;
  void show();  // not loaded or another ad on screen: on_ad_failed_to_show
  const std::string& unit_id() const { return unit_id_; }

  Event<>& on_ad_loaded;
  Event<std::string>& on_ad_failed_to_load;
  Event<>& on_ad_opening;
  Event<std::string>& on_ad_failed_to_show;
  Event<Reward>& on_user_earned_reward;
  Event<>& on_ad_closed;

 private:
  std::string unit_id_;
  std::shared_ptr<detail::AdState> state_;
};

}  // namespace hh::sdk::ads
