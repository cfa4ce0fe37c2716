/*
 * Steps a harness three frames and expects the engine's frame counter to read three.
 */
#include "tests/support/harness.h"

TEST(Smoke, EngineSteps) {
  hh::test::Harness h;
  h.frames(3);
  EXPECT_EQ(h->frame(), 3u);
}
