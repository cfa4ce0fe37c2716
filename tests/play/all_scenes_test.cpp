// Every scene the game ships loads without an error line and runs for a while without a fault,
// both straight away and after the boot scene has made the persistent objects.
#include "tests/support/harness.h"

namespace {

std::vector<std::string> shipped_scenes() {
  hh::test::Harness h;
  return h->assets().scene_names();
}

}  // namespace

TEST(ShippedScenes, EveryOneLoadsCleanAndRuns) {
  auto names = shipped_scenes();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    hh::test::Harness h;
    ASSERT_TRUE(h.load(name));
    h.seconds(5.0f);
    EXPECT_EQ(h.errors(), std::vector<std::string>{});
  }
}

TEST(ShippedScenes, EveryOneRunsAfterBoot) {
  for (const auto& name : shipped_scenes()) {
    SCOPED_TRACE(name);
    hh::test::Harness h;
    if (!h->scene_exists("Boot")) GTEST_SKIP() << "no boot scene yet";
    ASSERT_TRUE(h.boot());
    ASSERT_TRUE(h->load_scene_now(name));
    h.seconds(5.0f);
    EXPECT_EQ(h.errors(), std::vector<std::string>{});
  }
}
