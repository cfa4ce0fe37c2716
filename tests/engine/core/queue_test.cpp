// The main-thread queue: other threads post work, the main thread runs it at the start of the
// next frame, in order for each thread.
#include <atomic>
#include <thread>

#include "engine/backends/null/null_platform.h"
#include "tests/engine/probe.h"

namespace hh::test {
namespace {

TEST(MainThreadQueue, PostsFromSeveralThreadsRunNextFrameInOrderPerThread) {
  EngineHarness h;
  constexpr int kThreads = 4, kPosts = 500;
  std::vector<std::pair<int, int>> ran;  // (thread, sequence number), touched on the main thread only
  const auto main_id = std::this_thread::get_id();
  std::atomic<bool> off_main{false};
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready < kThreads) std::this_thread::yield();  // all threads post at once
      for (int i = 0; i < kPosts; ++i)
        h->queue().post([&, t, i] {
          if (std::this_thread::get_id() != main_id) off_main = true;
          ran.emplace_back(t, i);
        });
    });
  for (auto& th : threads) th.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before a frame";
  EXPECT_EQ(h->queue().pending(), static_cast<size_t>(kThreads * kPosts));
  h.frame();
  EXPECT_FALSE(off_main);
  ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPosts));
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : ran) {
    ASSERT_EQ(i, next[static_cast<size_t>(t)]) << "thread " << t << " out of order";
    ++next[static_cast<size_t>(t)];
  }
}

TEST(MainThreadQueue, WorkPostedWhileTheQueueRunsWaitsForTheNextFrameAndRunsBeforeUpdates) {
  EngineHarness h;
  Probe* p = h->create_object("A")->add_component<Probe>();
  h.frame();
  Probe::clear();
  h->queue().post([&] {
    Probe::events.push_back("first job");
    h->queue().post([&] { Probe::events.push_back("second job"); });
  });
  h.frame();
  EXPECT_EQ(Probe::events, (std::vector<std::string>{"first job", "A.update"}));
  h.frame();
  EXPECT_EQ(Probe::events.back(), "A.update");
  EXPECT_EQ(Probe::events[2], "second job");

  // Jobs still waiting when the engine goes are dropped, not run on a world that is gone.
  bool ran = false;
  {
    EngineConfig cfg;
    cfg.data_dir = ":memory:";
    cfg.content_dir = engine_test_content();
    Engine other(cfg, null::create_platform(cfg.screen_width, cfg.screen_height));
    other.create_object("B")->add_component<Probe>();
    other.queue().post([&] { ran = true; });
  }
  EXPECT_FALSE(ran);
  EXPECT_EQ(Engine::current(), &h.engine()) << "the older engine is current again";
  EXPECT_GT(p->updates, 0);
}

}  // namespace
}  // namespace hh::test
