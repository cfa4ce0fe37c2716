// Audio sources on the recording device: one-shots that overlap, loops, stop.
#include "tests/engine/probe.h"

namespace hh::test {
namespace {

TEST(Audio, OneShotsOverlapLoopsRunOnAndStopSilencesAll) {
  EngineHarness h;
  ClipRef tick = h->assets().clip("tick");  // 0.1 s
  ASSERT_NE(tick, nullptr);
  Object* o = h->create_object("Speaker");
  auto* src = o->add_component<AudioSource>();
  AudioDevice& dev = h->audio();

  src->play_one_shot(tick);
  h.frame(0.02f);
  src->play_one_shot(tick);
  EXPECT_EQ(dev.count("tick"), 2u) << "a second one-shot does not cut the first";
  EXPECT_TRUE(src->is_playing());
  h.seconds(0.2f);
  EXPECT_FALSE(src->is_playing()) << "both have ended";

  src->clip = tick;
  src->loop = true;
  src->play();
  src->play_one_shot(tick);
  h.seconds(1.0f);
  EXPECT_TRUE(src->is_playing()) << "a loop plays on";
  ASSERT_FALSE(dev.history().empty());
  EXPECT_TRUE(dev.history()[dev.history().size() - 2].loop);
  EXPECT_TRUE(dev.history().back().one_shot);
  EXPECT_EQ(dev.history().back().source, "Speaker");

  // Loop switched off: the round that plays now is the last.
  src->set_loop(false);
  EXPECT_FALSE(src->loop);
  EXPECT_TRUE(src->is_playing());
  h.seconds(0.11f);
  EXPECT_FALSE(src->is_playing());

  src->set_loop(true);
  src->play();
  src->play_one_shot(tick);
  src->stop();
  EXPECT_FALSE(src->is_playing()) << "stop silences the clip and the one-shots";

  // A source whose object is switched off goes quiet; play_on_awake plays when it is on again.
  src->play_on_awake = true;
  src->play();
  o->set_active(false);
  EXPECT_FALSE(src->is_playing());
  size_t before = dev.count("tick");
  o->set_active(true);
  EXPECT_TRUE(src->is_playing());
  EXPECT_EQ(dev.count("tick"), before + 1);

  // Nothing to play is a warning, not a sound.
  src->clip = nullptr;
  log::clear();
  src->play();
  src->play_one_shot(nullptr);
  EXPECT_EQ(dev.count(""), 0u);
  EXPECT_EQ(log::lines().size(), 2u);
}

}  // namespace
}  // namespace hh::test
