// The back key taken by modal layers: only the top one sees a press, everyone else reads nothing,
// and the press that closed a layer stays unseen until the key is let go.
#include "engine/input/input.h"

#include <gtest/gtest.h>

namespace {

void Frame(hh::Input& in, bool back) {
  in.set_back(back);
  in.begin_frame();
}

TEST(BackKey, TakenByLayersOnlyTheTopSeesItAndItsClosingPressIsSpent) {
  hh::Input in;
  Frame(in, true);
  EXPECT_TRUE(in.back_pressed());
  Frame(in, false);

  int lower = in.take_back();
  int upper = in.take_back();
  Frame(in, true);
  EXPECT_FALSE(in.back_held()) << "taken: no one else sees it";
  EXPECT_FALSE(in.back_pressed());
  EXPECT_TRUE(in.back_pressed_by(upper));
  EXPECT_FALSE(in.back_pressed_by(lower)) << "only the top layer";

  in.release_back(upper);  // the upper layer closes on that press
  EXPECT_FALSE(in.back_pressed_by(lower)) << "the press is spent";
  Frame(in, true);  // still held
  EXPECT_FALSE(in.back_pressed_by(lower));
  in.release_back(lower);
  Frame(in, true);
  EXPECT_FALSE(in.back_held()) << "held through the closing: unseen until let go";
  Frame(in, false);
  Frame(in, true);
  EXPECT_TRUE(in.back_pressed()) << "a new press belongs to the scene again";
  EXPECT_TRUE(in.back_held());

  in.release_back(12345);  // unknown tokens are ignored
  EXPECT_TRUE(in.back_held());
  in.take_back();
  EXPECT_FALSE(in.back_held()) << "taken at once, for the rest of this frame too";
}

}  // namespace
