/*
 * Checks the sound manager that the boot scene creates: its two sources and clips, its survival
 * across scene loads, and what happens with two managers or none. Effects and loops go through
 * separate sources, and the tests read the outcome from the audio history and the state of the
 * loop source. All but the last test boot first, because that is what fills
 * SoundManager::instance.
 */
#include "engine/loop/engine.h"
#include "game/shell/SoundManager.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using game::SoundManager;
using hh::test::Harness;

// Matches the source's object name as well as the clip, so the same clip played through another
// source is not counted. The history covers the whole run, which is why callers compare with an
// earlier count when a clip may already have played.
size_t Played(Harness& h, const std::string& clip, const std::string& source) {
  size_t n = 0;
  for (auto& p : h->audio().history()) n += (p.clip == clip && p.source == source) ? 1 : 0;
  return n;
}

TEST(SoundManager, BootMakesOneWithBothSourcesAndAllClips) {
  Harness h;
  shell_test::Boot(h);
  SoundManager* s = SoundManager::instance.get();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->object().kept_across_loads());
  ASSERT_TRUE(s->effectSource && s->loopSource);
  EXPECT_NE(s->effectSource.get(), s->loopSource.get());
  EXPECT_TRUE(s->loopSource->loop);
  for (auto clip :
       {s->buttonClick, s->CongratsSound, s->CompletionSound, s->BGSound, s->HammerSound, s->CuttingMachineSound})
    EXPECT_NE(clip, nullptr);
  EXPECT_EQ(s->buttonClick->name, "click");
  EXPECT_EQ(s->BGSound->name, "music");
  EXPECT_EQ(s->CuttingMachineSound->name, "cutting_machine");
  EXPECT_TRUE(s->loopSource->is_playing()) << "the home screen started the music";
}

TEST(SoundManager, ASecondBootVisitMakesNoSecondCopy) {
  Harness h;
  shell_test::Boot(h);
  SoundManager* first = SoundManager::instance.get();
  // Boot leads on to Main by itself within these five frames. The count below walks the whole
  // world, so a second manager on any object would show up.
  ASSERT_TRUE(h->load_scene_now("Boot"));
  h.frames(5);
  EXPECT_EQ(h->scene_name(), "Main");
  int managers = 0;
  h->for_each_object([&](hh::Object* o) { managers += o->get_component<SoundManager>() ? 1 : 0; });
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(SoundManager::instance.get(), first);
}

TEST(SoundManager, EffectsOverlapAndTheLoopRestarts) {
  Harness h;
  shell_test::Boot(h);
  SoundManager* s = SoundManager::instance.get();
  ASSERT_NE(s, nullptr);
  const std::string fx = s->effectSource->object().name();
  const std::string music = s->loopSource->object().name();

  // Two effects in one frame both sound.
  s->PlayEffect(s->buttonClick);
  // The static form takes a pointer to a member, so the caller needs no manager in hand; the clip
  // is looked up on the current instance.
  SoundManager::Effect(&SoundManager::buttonClick);
  EXPECT_EQ(Played(h, "click", fx), 2u);
  // Equal frame numbers on the last two entries show that neither effect was put off to a later
  // frame.
  EXPECT_EQ(h->audio().history().back().frame, h->audio().history()[h->audio().history().size() - 2].frame);

  // The same loop asked for again starts again from its beginning.
  size_t before = Played(h, "music", music);
  s->PlayLoop(s->BGSound);
  EXPECT_EQ(Played(h, "music", music), before + 1);
  EXPECT_TRUE(s->loopSource->is_playing());

  // StopLoop leaves the loop silent with no clip; a later PlayLoop starts what it is given.
  s->StopLoop();
  EXPECT_FALSE(s->loopSource->is_playing());
  EXPECT_EQ(s->loopSource->clip, nullptr);
  s->PlayLoop(s->HammerSound);
  EXPECT_EQ(s->loopSource->clip, s->HammerSound);
  EXPECT_TRUE(s->loopSource->is_playing());
  // Here music is the name of the loop source's object, not the clip: the hammer must have played
  // there, once.
  EXPECT_EQ(Played(h, "hammer", music), 1u);
}

TEST(SoundManager, ALaterManagerTakesOverAndTheFirstPlaysOn) {
  Harness h;
  shell_test::Boot(h);
  SoundManager* first = SoundManager::instance.get();
  ASSERT_NE(first, nullptr);
  // Made from the boot template while the first manager is still alive, so both exist at once and
  // only the instance pointer changes hands.
  hh::Object* second = h->instantiate_file(*h->assets().template_file("boot/SoundManager"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(SoundManager::instance.get(), second->get_component<SoundManager>());
  EXPECT_TRUE(first->loopSource->is_playing());
}

TEST(SoundManager, NoManagerMeansSilenceNotACrash) {
  // The harness is never booted, so no manager exists when the effect is asked for.
  Harness h;
  EXPECT_EQ(SoundManager::instance.get(), nullptr);
  SoundManager::Effect(&SoundManager::buttonClick);
  EXPECT_TRUE(h->audio().history().empty());
}

}  // namespace
