// The consent dialog starts the ads by itself: on a later run from its own start, and on a first
// run from either answer. The home screen starts them too, so these run on a copy of the game's
// content whose home screen manager is switched off: only the dialog can start them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/loop/engine.h"
#include "game/ads/MobAdsNetwork.h"
#include "sdk/ads/simulation.h"
#include "tests/support/harness.h"

namespace {

using hh::test::Harness;
namespace ads = hh::sdk::ads;
namespace fs = std::filesystem;

// The game's content with the home screen's "Manager" object inactive.
struct ContentWithoutHomeManager {
  hh::test::TempDir dir;
  ContentWithoutHomeManager() {
    fs::copy(HH_CONTENT_DIR, dir.path(), fs::copy_options::recursive);
    const std::string file = dir.path() + "/home/Main.scene.json";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    hh::Json scene = hh::Json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
    bool found = false;
    for (auto& o : scene["objects"])
      if (o.value("name", "") == "Manager") {
        o["active"] = false;
        found = true;
      }
    EXPECT_TRUE(found) << "the home screen has a Manager object";
    std::ofstream(file, std::ios::trunc) << scene.dump(1);
  }
  hh::test::HarnessOptions options(const std::string& data_dir) const {
    hh::test::HarnessOptions o;
    o.content_dir = dir.path();
    o.data_dir = data_dir;
    return o;
  }
};

void BootToHome(Harness& h) {
  ASSERT_TRUE(h->load_scene_now("Boot"));
  for (int i = 0; i < 10 && h->scene_name() != "Main"; ++i) h.frame();
  ASSERT_EQ(h->scene_name(), "Main");
  h.frame();
}

TEST(ConsentAds, ALaterRunsDialogStartsTheAdsFromItsOwnStart) {
  ContentWithoutHomeManager content;
  hh::test::TempDir data;
  Harness h(content.options(data.path()));
  h->store().set_int("ConsentSet", 1);  // answered on an earlier run
  BootToHome(h);
  EXPECT_FALSE(h.find("Consent/ConsentPanel")->active_self()) << "no question on a later run";
  EXPECT_EQ(ads::Simulation::initialize_calls(), 1);
  h.seconds(1.5f);
  ASSERT_TRUE(game::MobAdsNetwork::instance);
  EXPECT_TRUE(game::MobAdsNetwork::instance->initialized);
}

TEST(ConsentAds, EitherAnswerOnAFirstRunStartsTheAdsThatAreNotUpYet) {
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accept" : "decline");
    ContentWithoutHomeManager content;
    Harness h(content.options(":memory:"));
    BootToHome(h);
    ASSERT_TRUE(h.find("Consent/ConsentPanel")->active_self());
    h.seconds(1.5f);
    ASSERT_TRUE(game::MobAdsNetwork::instance);
    ASSERT_FALSE(game::MobAdsNetwork::instance->initialized) << "nothing started the ads before the answer";
    EXPECT_EQ(ads::Simulation::initialize_calls(), 0);
    h.click(h.find(accept ? "Consent/ConsentPanel/Dialog/Accept" : "Consent/ConsentPanel/Dialog/Decline"));
    EXPECT_EQ(ads::Simulation::initialize_calls(), 1);
    h.seconds(1.5f);
    EXPECT_TRUE(game::MobAdsNetwork::instance->initialized);
    EXPECT_EQ(h->store().get_int("ConsentSet", -1), accept ? 1 : 0);
  }
}

}  // namespace
