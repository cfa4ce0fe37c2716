// A whole run through the shell: boot, the home screen, the selection screen, an activity, and back
// home with the back key, checking the overlay, its bar and the clicks on the way.
#include "engine/loop/engine.h"
#include "game/shell/HomeManager.h"
#include "game/shell/SoundManager.h"
#include "tests/support/harness.h"

namespace {

using hh::test::Harness;

hh::Image* Bar(hh::Object* overlay) { return overlay->child(2)->child(0)->get_component<hh::Image>(); }

// The overlay made by the home screen: there is exactly one in the world, kept across loads.
hh::Object* TheOverlay(Harness& h) {
  hh::Object* found = nullptr;
  int count = 0;
  h->for_each_object([&](hh::Object* o) {
    if (o->tag() == "Loading" && !o->destroyed()) {
      found = o;
      ++count;
    }
  });
  EXPECT_EQ(count, 1) << "one loading overlay per run";
  return found;
}

// Runs a scene change that has just been asked for: the overlay shows with an empty bar, the bar
// fills evenly, and once it is full the next scene starts with the overlay hidden and the bar empty.
// `elapsed` is the time that has passed since the change was asked for.
void ExpectSceneChange(Harness& h, const std::string& from, const std::string& to, float elapsed = 0) {
  hh::Object* overlay = TheOverlay(h);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->active_self());
  EXPECT_EQ(h->scene_name(), from);
  h.seconds(1.5f - elapsed);
  EXPECT_NEAR(Bar(overlay)->fill_amount, 0.5f, 0.03f);
  EXPECT_EQ(h->scene_name(), from);
  h.seconds(1.45f);
  EXPECT_EQ(h->scene_name(), from) << "the bar takes 3 seconds";
  EXPECT_GT(Bar(overlay)->fill_amount, 0.95f);
  // The frame in which the bar is full loads the next scene; the bar still reads exactly 1 then,
  // until the next scene's manager starts in the frame after.
  for (int i = 0; i < 10 && h->scene_name() == from; ++i) h.frame();
  ASSERT_EQ(h->scene_name(), to);
  EXPECT_EQ(Bar(overlay)->fill_amount, 1.0f);
  EXPECT_TRUE(overlay->active_self()) << "the overlay still shows while the next scene loads";
  h.frame();
  EXPECT_EQ(TheOverlay(h), overlay);
  EXPECT_FALSE(overlay->active_self());
  EXPECT_EQ(Bar(overlay)->fill_amount, 0.0f);
}

TEST(ShellFlow, BootHomeSelectionActivityAndBackHome) {
  Harness h;
  h->store().set_int("ConsentSet", 1);  // a returning player: no consent dialog in the way
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);  // the home screen's entrances

  // Home: the music plays, the overlay exists, hidden and empty.
  EXPECT_EQ(h.sounds("music"), 1u);
  hh::Object* overlay = TheOverlay(h);
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->active_self());
  EXPECT_EQ(Bar(overlay)->fill_amount, 0.0f);
  EXPECT_TRUE(overlay->kept_across_loads());

  // Play: one click, then the overlay's bar fills over 3 seconds, filled exactly at the end.
  size_t clicks = h.sounds("click");
  h.click(h.find("Canvas/Play"));
  EXPECT_EQ(h.sounds("click"), clicks + 1);
  EXPECT_TRUE(overlay->active_self());
  EXPECT_LE(Bar(overlay)->fill_amount, 0.02f);
  ExpectSceneChange(h, "Main", "SelectionScene");

  // The overlay blocks presses while it shows: a second press on an activity does nothing.
  h.seconds(1.5f);
  clicks = h.sounds("click");
  h.click(h.find("Canvas/Activities/Exterior"));
  EXPECT_EQ(h.sounds("click"), clicks + 1);
  h.click(h.find("Canvas/Activities/Interior"));
  EXPECT_EQ(h.sounds("click"), clicks + 1) << "the overlay took the press";
  ExpectSceneChange(h, "SelectionScene", "HouseExterior");

  // The activity's back key: two clicks in one frame, then back to the selection screen.
  clicks = h.sounds("click");
  h.back(20);  // held for a third of a second: still one change
  EXPECT_EQ(h.sounds("click"), clicks + 2);
  ExpectSceneChange(h, "HouseExterior", "SelectionScene", 20 / 60.0f);

  // The selection screen's back key: one click, then home, where the existing overlay is found.
  clicks = h.sounds("click");
  h.back();
  EXPECT_EQ(h.sounds("click"), clicks + 1);
  EXPECT_FALSE(h.logged("Here"));
  ExpectSceneChange(h, "SelectionScene", "Main");
  EXPECT_EQ(h.logged_count("Here"), 1u);
  EXPECT_EQ(h.sounds("music"), 2u) << "the music starts again at every home visit";
}

}  // namespace
