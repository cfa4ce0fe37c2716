/*
 * Registers both overlay components under the names the type registry knows them by.
 */
#include "sdk/sdk.h"

#include "sdk/ads/runtime.h"
#include "sdk/rating/rating_dialog.h"

namespace hh::sdk {

void register_types() {
  register_type<ads::detail::AdOverlay>("TestAdsOverlay");
  register_type<rating::detail::RateDialog>("RatePromptDialog");
}

}  // namespace hh::sdk
