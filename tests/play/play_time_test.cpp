// The play-time limit in a real activity: the time runs out while the child drags a part of the
// frame; the part is taken with its cheer, and only then, once its stars have flown, the game
// rests. The part stays where it went, and after a grown-up's answer the child goes on.
#include "game/build/BuildHouseManager.h"
#include "game/shell/PlayClock.h"
#include "tests/game/build/frame_helpers.h"
#include "tests/game/shell/gate_fixture.h"

namespace {

using namespace frame_test;
using game::PlayClock;

TEST(PlayTime, TheTimeRunsOutMidDragAndTheRestComesAfterThePartIsTaken) {
  Harness h;
  PlayClock::SetDayForTests([] { return 20270102; });
  h->store().set_int("ConsentSet", 1);
  h->store().set_int(PlayClock::kLimitKey, 10);
  h->store().set_int(PlayClock::kDayKey, 20270102);
  h->store().set_int(PlayClock::kSecondsKey, 10 * 60 - 8);
  ASSERT_TRUE(h.boot());
  h->load_scene("BuildHouse");
  h.seconds(3.0f);
  ASSERT_EQ(h->scene_name(), "BuildHouse");
  ASSERT_TRUE(Panel(h, 1)->active_in_hierarchy());
  PlayClock* clock = PlayClock::instance.get();
  ASSERT_NE(clock, nullptr);
  h.seconds(6.0f);
  ASSERT_TRUE(clock->TimeUp());
  ASSERT_FALSE(clock->Resting()) << "the step in hand goes on";

  Object* part = Parts(h, 1)[0];
  Object* place = FreePlaceOf(h, part);
  ASSERT_NE(place, nullptr);
  ASSERT_TRUE(DropPart(h, part, place));
  EXPECT_EQ(game::BuildHouseManager::HousePartsCounter, 1);
  EXPECT_FALSE(clock->Resting()) << "the stars fly first";
  h.seconds(PlayClock::kAfterCheerSeconds + 0.1f);
  ASSERT_TRUE(clock->Resting());
  EXPECT_TRUE(h.find("RestScreen/Screen")->active_in_hierarchy());
  EXPECT_EQ(h->scene_name(), "BuildHouse");

  // Presses on the night sky reach nothing under it.
  Object* next = Parts(h, 1)[1];
  EXPECT_FALSE(DropPart(h, next, FreePlaceOf(h, next)));
  EXPECT_EQ(game::BuildHouseManager::HousePartsCounter, 1);

  h.click(h.find("RestScreen/Screen/GrownUpsButton"));
  ASSERT_TRUE(gate_test::AnswerGate(h));
  EXPECT_FALSE(clock->Resting());
  h.seconds(0.5f);
  EXPECT_TRUE(DropPart(h, next, FreePlaceOf(h, next))) << "back to play where it stopped";
  EXPECT_EQ(game::BuildHouseManager::HousePartsCounter, 2);
}

}  // namespace
