// The platform package stand-ins: the ads SDK (sdk/ads) and the rate-this-app prompt (sdk/rating).
#pragma once

namespace hh::sdk {

// Registers the stand-ins' own component types (their overlays); the game calls it with its own.
void register_types();

}  // namespace hh::sdk
