// The house frame from the selection screen to the Next button: twelve parts dragged from their trays
// along a path onto their places, six nails struck in a shuffled order, the zoom out, the bar, the
// interstitial and the reveal, all through the pointer.
#include <algorithm>
#include <random>

#include "game/ads/MobAdsNetwork.h"
#include "game/build/BuildHouseManager.h"
#include "game/build/HammerController.h"
#include "game/demo/DemoDriver.h"
#include "game/game.h"
#include "tests/game/build/frame_helpers.h"

namespace {

using namespace frame_test;
using game::BuildHouseManager;

hh::Object* ActiveNamed(Harness& h, const std::string& name) {
  hh::Object* found = nullptr;
  h->for_each_object([&](Object* o) {
    if (!found && o->name() == name && o->active_in_hierarchy()) found = o;
  });
  return found;
}

TEST(FramePlaythrough, FromTheSelectionScreenToTheFinishedFrame) {
  Harness h;
  h->store().set_int("ConsentSet", 1);  // a returning player: no consent dialog
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  h.click(h.button_for("LoadSelectionScene"));
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), "SelectionScene");
  h.seconds(1.8f);
  Object* house_button = h.button_for("LoadSelectedLevel", "BuildHouse");
  ASSERT_NE(house_button, nullptr);
  auto* ads = game::MobAdsNetwork::instance.get();
  ASSERT_NE(ads, nullptr);
  int interstitial_before = ads->interstitialCounter;
  h.click(house_button);
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), "BuildHouse");

  // The overlay found, emptied and hidden; the next interstitial asked for.
  game::BuildHouseManager* m = Manager(h);
  ASSERT_NE(m->LoadingPanel.get(), nullptr);
  EXPECT_FALSE(m->LoadingPanel->active_self());
  EXPECT_EQ(m->FillImage->fill_amount, 0.0f);
  EXPECT_NE(ads->interstitialCounter, interstitial_before);

  // Twelve parts, tray by tray, each taken in mid-drag with a cheer and stars in the same frame.
  h.seconds(3.0f);
  auto* stars = m->StarPS.get();
  int placed = 0;
  for (int panel = 1; panel <= 3; ++panel) {
    ASSERT_TRUE(Panel(h, panel)->active_self()) << panel;
    h.seconds(0.8f);
    for (Object* part : Parts(h, panel)) {
      Object* place = FreePlaceOf(h, part);
      ASSERT_NE(place, nullptr);
      size_t cheers = h.sounds("congrats");
      int bursts = stars->play_count();
      ASSERT_TRUE(DropPart(h, part, place)) << "part " << placed;
      ++placed;
      EXPECT_EQ(BuildHouseManager::HousePartsCounter, placed);
      EXPECT_EQ(h.sounds("congrats"), cheers + 1);
      EXPECT_EQ(stars->play_count(), bursts + 1);
      EXPECT_EQ(Renderer(place)->color, (hh::Color{1, 1, 1, 1}));
      EXPECT_FALSE(Box(place)->enabled());
    }
    EXPECT_FALSE(Panel(h, panel)->active_self());
  }
  ASSERT_EQ(placed, 12);
  for (int panel = 1; panel <= 3; ++panel) EXPECT_FALSE(Panel(h, panel)->active_self());

  // Six nails in a shuffled order; each gives the hammer back, pulsing, after its 1.4 s.
  h.seconds(1.5f);
  std::vector<size_t> order{0, 1, 2, 3, 4, 5};
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  Object* hammer = Hammer(h);
  for (size_t k = 0; k < order.size(); ++k) {
    Object* nail = Nail(h, order[k]);
    size_t knocks = h.sounds("hammer");
    ASSERT_TRUE(StrikeNail(h, nail)) << "nail " << order[k];
    EXPECT_EQ(BuildHouseManager::HouseNailsCounter, static_cast<int>(k + 1));
    EXPECT_FALSE(Box(nail)->enabled());
    h.seconds(1.5f);
    EXPECT_EQ(h.sounds("hammer"), knocks + 4);
    EXPECT_TRUE(nail->child(0)->active_self());
    EXPECT_EQ(Alpha(nail), 0.0f);
    bool last = k + 1 == order.size();
    EXPECT_EQ(hammer->get_component<hh::Button>()->interactable, !last);
    if (!last) h.seconds(0.6f);  // the hammer comes back
  }

  // The closing zoom and the bar: 0 wide when it shows, exactly full at the end of its 3 seconds.
  Object* bar_panel = h.find("LoadingAd");
  auto* bar = bar_panel->child(2)->get_component<hh::SpriteRenderer>();
  EXPECT_TRUE(bar_panel->active_self());
  EXPECT_EQ(h.sounds("completion"), 1u);
  EXPECT_GT(bar->size.x, 0.0f);
  EXPECT_LT(bar->size.x, 0.2f);
  float left = bar_panel->child(2)->transform().local_position().x - bar->size.x * bar->pivot.x;
  h.seconds(1.0f);  // the zoom out to the finished frame in its garden
  EXPECT_EQ(House(h)->transform().local_scale(), Vec3(0.5f));
  EXPECT_EQ(House(h)->transform().position(), Vec3(0, 0.65f, 0));
  EXPECT_EQ(h.find("BG")->transform().local_scale(), Vec3(1.0f));
  EXPECT_EQ(h.find("Tree")->transform().position(), Vec3(0, 0, 0));
  EXPECT_TRUE(h.find("House/Hedge")->active_self());
  EXPECT_TRUE(h.find("House/Hill")->active_self());
  auto* ps1 = m->PS1.get();
  EXPECT_EQ(ps1->play_count(), 0);
  while (bar_panel->active_self()) {
    float last_width = bar->size.x;
    h.frame();
    if (bar_panel->active_self()) {
      EXPECT_GE(bar->size.x, last_width);
      EXPECT_NEAR(bar_panel->child(2)->transform().local_position().x - bar->size.x * bar->pivot.x, left, 1e-4f)
          << "the bar grows from its left end";
    }
  }
  EXPECT_EQ(bar->size, (hh::Vec2{1.809581f, 0.2859682f}));
  EXPECT_EQ(ps1->play_count(), 1);

  // The interstitial shows over the reveal; a parent closes it. Home, Reload and Next come in.
  h.seconds(1.2f);
  EXPECT_TRUE(h.logged("HandleInterstitialOpened event received"));
  if (Object* close = ActiveNamed(h, "Close")) h.click(close);
  h.seconds(0.5f);
  for (auto [name, scene] :
       {std::pair{"Canvas/Home", "Main"}, {"Canvas/Reload", "BuildHouse"}, {"Canvas/Next", "HouseExterior"}}) {
    Object* b = h.find(name);
    EXPECT_NEAR(b->transform().position().y, -3.55f, 0.01f) << name;
    EXPECT_EQ(h.button_for("LoadSelectedLevel", scene), b) << name;
  }

  // Next: a click, the overlay, and after its 3 seconds the exterior.
  size_t clicks = h.sounds("click");
  h.click(h.find("Canvas/Next"));
  EXPECT_EQ(h.sounds("click"), clicks + 1);
  EXPECT_EQ(m->SceneName, "HouseExterior");
  EXPECT_TRUE(m->LoadingPanel->active_self());
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "HouseExterior");
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
}

// The demo's scripted child gets from the boot scene to the frame on its own and finishes it.
TEST(FramePlaythrough, TheDemoPlaysTheFrameFromBootToTheEnd) {
  Harness h;
  ASSERT_TRUE(h.boot());
  game::autoplay::Demo demo;
  testing::internal::CaptureStdout();
  bool finished = false;
  bool reached_frame = false;
  for (int i = 0; i < 60 * 400 && !finished; ++i) {
    finished = !demo.step(h.engine());
    if (!finished) h.frame();
    reached_frame = reached_frame || h->scene_name() == "BuildHouse";
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(reached_frame);
  EXPECT_EQ(demo.result(), 0);
  EXPECT_NE(out.find("demo: BuildHouse done\n"), std::string::npos) << out;
  EXPECT_EQ(BuildHouseManager::HousePartsCounter, 12);
  EXPECT_EQ(BuildHouseManager::HouseNailsCounter, 6);
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
}

}  // namespace
