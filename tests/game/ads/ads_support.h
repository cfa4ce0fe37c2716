// Shared by the ad manager's tests: a harness on the ad test scene with the simulated network
// set from the same globals as the command line.
#pragma once
#include <string>
#include <vector>

#include "game/ads/AdsCallingScript.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/game.h"
#include "sdk/ads/simulation.h"
#include "tests/support/harness.h"

namespace adtest {

namespace sim = hh::sdk::ads;

inline std::vector<std::string> units(sim::AdKind kind) {
  std::vector<std::string> out;
  for (auto& r : sim::Simulation::requests())
    if (r.kind == kind) out.push_back(r.unit_id);
  return out;
}

class AdsFixture : public ::testing::Test {
 protected:
  // The network's mode and latency are read when the ad manager wakes: tests set h.launch() first.
  game::MobAdsNetwork* ads() { return game::MobAdsNetwork::instance.get(); }
  // The ad test scene, with its own ad manager.
  void open_panel() { ASSERT_TRUE(h.load("AdTest")); }
  // Initialisation (0.5 s) and then the first loads (0.5 s more) have come back.
  void initialise() {
    ads()->InitializeAds();
    h.seconds(1.5f);
  }
  hh::Object* overlay(const std::string& path) { return h.find("TestAds/" + path); }
  bool card_showing() {
    hh::Object* c = overlay("FullScreenAd");
    return c && c->active_self();
  }
  void close_card() { h.click(overlay("FullScreenAd/Panel/Close")); }

  hh::test::Harness h;
};

}  // namespace adtest
