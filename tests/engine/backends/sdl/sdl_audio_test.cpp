// Sound through SDL2_mixer on SDL's dummy audio driver (it mixes in real time with no sound card):
// sources, one-shots over them, stopping, looping, and the silent fallback without a device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/backends/sdl/sdl_audio.h"
#include "tests/engine/render/render_fixture.h"

using namespace hh;
using hh::test::RenderWorld;

namespace {

// A front end with nothing but sound.
class SoundOnly : public Platform {
 public:
  void poll(Engine&) override {}
  void present(Engine&) override {}
  int width() const override { return 1920; }
  int height() const override { return 1080; }
  std::unique_ptr<AudioDevice> make_audio(Engine& e) override { return sdl::create_audio(e); }
  bool wall_clock() const override { return false; }
  bool has_window() const override { return false; }
};

std::unique_ptr<Platform> sound_only(const char* driver) {
  setenv("SDL_AUDIODRIVER", driver, 1);
  return std::make_unique<SoundOnly>();
}

struct MixerWorld : RenderWorld {
  explicit MixerWorld(const char* driver = "dummy") : RenderWorld(sound_only(driver)) {}
  AudioSource* source(const char* name) {
    Object* o = e->create_object(name);
    auto* s = o->add_component<AudioSource>();
    s->clip = e->assets().clip("t_tone");  // a quarter of a second
    return s;
  }
};

// Waits (up to a generous limit) for a condition the mixer thread brings about.
template <class F>
bool eventually(F done) {
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace

TEST(MixerAudio, SourcesPlayAndStopAndTheHistoryIsKept) {
  MixerWorld w;
  ASSERT_FALSE(log::contains("audio: no sound device")) << "the dummy driver should open";
  AudioSource* a = w.source("A");
  AudioSource* b = w.source("B");
  a->play();
  b->play();
  EXPECT_TRUE(a->is_playing());
  EXPECT_TRUE(b->is_playing());
  a->stop();
  EXPECT_FALSE(a->is_playing());
  EXPECT_TRUE(b->is_playing()) << "each source has a channel of its own";
  EXPECT_EQ(w->audio().count("t_tone"), 2u);
  EXPECT_TRUE(eventually([&] { return !b->is_playing(); })) << "a clip that does not loop ends";
}

TEST(MixerAudio, OneShotsMixOverTheSourceAndStopWithIt) {
  MixerWorld w;
  AudioSource* a = w.source("A");
  AudioSource* b = w.source("B");
  a->play();
  for (int i = 0; i < 40; ++i) a->play_one_shot(a->clip);  // more than the first channels
  b->play_one_shot(b->clip);
  EXPECT_EQ(w->audio().history().size(), 42u);
  a->stop();
  EXPECT_FALSE(a->is_playing()) << "stop silences the source's one-shots too";
  EXPECT_TRUE(b->is_playing()) << "another source's one-shot goes on";
}

TEST(MixerAudio, ALoopGoesOnPastTheClipUntilItsLoopIsSwitchedOff) {
  MixerWorld w;
  AudioSource* a = w.source("A");
  a->loop = true;
  a->play();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // more than two passes
  EXPECT_TRUE(a->is_playing());
  a->set_loop(false);
  EXPECT_TRUE(a->is_playing()) << "the pass that plays now finishes";
  EXPECT_TRUE(eventually([&] { return !a->is_playing(); }));
  // Looping switched on while a clip plays keeps it going.
  a->play();
  a->set_loop(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(a->is_playing());
}

TEST(MixerAudio, ALongClipIsPlayedFromItsFileAndStopsAndGivesWayAsAnyOther) {
  MixerWorld w;
  AudioSource* music = w.source("Music");
  music->clip = w->assets().clip("t_song");  // nine seconds: the music's way
  ASSERT_TRUE(music->clip);
  ASSERT_GT(music->clip->length, 8.0f);
  AudioSource* fx = w.source("Fx");
  music->loop = true;
  music->play();
  fx->play();
  EXPECT_TRUE(music->is_playing());
  EXPECT_TRUE(fx->is_playing());
  fx->stop();
  EXPECT_TRUE(music->is_playing()) << "another source's stop leaves it";
  // The same long clip on a second source at the same time plays too, decoded whole.
  AudioSource* other = w.source("Other");
  other->clip = music->clip;
  other->play();
  EXPECT_TRUE(other->is_playing());
  other->stop();
  EXPECT_TRUE(music->is_playing());
  music->set_loop(false);
  EXPECT_TRUE(music->is_playing()) << "the pass that plays now goes on";
  music->stop();
  EXPECT_FALSE(music->is_playing());
  // A short clip on the source replaces the long one: once it has ended, nothing plays.
  music->play();
  music->clip = w->assets().clip("t_tone");
  music->loop = false;
  music->play();
  EXPECT_TRUE(eventually([&] { return !music->is_playing(); })) << "the long clip went on under the short one";
  EXPECT_EQ(w->audio().count("t_song"), 3u);
}

TEST(MixerAudio, WithoutASoundDeviceTheGameRunsSilentlyAndStillRecords) {
  MixerWorld w("no-such-driver");
  size_t lines = 0;
  for (const std::string& t : log::texts())
    if (t.rfind("audio:", 0) == 0) ++lines;
  EXPECT_EQ(lines, 1u);
  AudioSource* a = w.source("A");
  a->play();
  w.frames(2);
  EXPECT_EQ(w->audio().count("t_tone"), 1u);
  EXPECT_TRUE(a->is_playing()) << "the recording model";
}
