/*
 * Registers the ad components by name, after the SDK's own types, so that they can be found under
 * these strings.
 */
#include "engine/core/reflect.h"
#include "game/ads/AdsCallingScript.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/ads/TestScript.h"
#include "sdk/sdk.h"

namespace game {

void register_ads_types() {
  hh::sdk::register_types();
  hh::register_type<MobAdsNetwork>("MobAdsNetwork");
  hh::register_type<AdsCallingScript>("AdsCallingScript");
  hh::register_type<TestScript>("TestScript");
}

}  // namespace game
