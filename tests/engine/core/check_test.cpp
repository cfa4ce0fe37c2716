// Misused engine calls: each names what was wrong and what to do, and the call falls back to its
// safe result (here with the test's handler in place of a debug build's stop).
#include <string>
#include <vector>

#include "engine/core/check.h"
#include "tests/engine/probe.h"

namespace hh::test {
namespace {

std::vector<std::string> g_reports;

struct CatchMisuse {
  CatchMisuse() {
    g_reports.clear();
    set_check_handler([](std::string_view m, const char*, int) { g_reports.emplace_back(m); });
  }
  ~CatchMisuse() { set_check_handler(nullptr); }
};

Sequence Forever() {
  for (;;) co_await wait(1.0f);
}

TEST(Misuse, EachCallSaysWhatToDoAndFallsBackSafely) {
  EngineHarness h;
  CatchMisuse catcher;
  Object* a = h->create_object("A");
  Object* b = h->create_object("B", a);
  Probe* probe = a->add_component<Probe>();

  EXPECT_FALSE(h->scheduler().start(nullptr, Forever())) << "no handle";
  EXPECT_EQ(h->scheduler().running_count(), 0u);

  Sequence used = Forever();
  EXPECT_TRUE(h->scheduler().start(probe, std::move(used)));
  EXPECT_FALSE(h->scheduler().start(probe, std::move(used))) << "a moved-from sequence runs nothing";
  EXPECT_EQ(h->scheduler().running_count(), 1u);

  EXPECT_FALSE(h->scheduler().invoke(nullptr, "Anything", 0.5f));

  a->set_parent(b);  // under its own child
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
  a->set_parent(a);
  EXPECT_EQ(a->parent(), nullptr);

  h->tweens().move(nullptr, Vec3(1), 1.0f);
  h.frames(70);  // the tween of nothing ran out without touching anything

  ASSERT_EQ(g_reports.size(), 6u);
  for (const std::string& r : g_reports) SCOPED_TRACE(r);
  EXPECT_NE(g_reports[0].find("pass the component it belongs to"), std::string::npos);
  EXPECT_NE(g_reports[1].find("already started or moved from"), std::string::npos);
  EXPECT_NE(g_reports[2].find("'Anything' asked of no component"), std::string::npos);
  EXPECT_NE(g_reports[3].find("'A' cannot be put under 'A/B'"), std::string::npos) << g_reports[3];
  EXPECT_NE(g_reports[4].find("'A' cannot be put under 'A'"), std::string::npos) << g_reports[4];
  EXPECT_NE(g_reports[5].find("pass the object to animate"), std::string::npos);
  EXPECT_TRUE(h.logged("misuse: " + g_reports[0])) << "also an error line in the log";
}

}  // namespace
}  // namespace hh::test
