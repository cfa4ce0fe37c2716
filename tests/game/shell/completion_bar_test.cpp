// The completion bar: 0 wide when shown, 1.809581 wide and 0.2859682 high after 3 s, growing from its
// left end, with its host's update and completion operations called by name.
#include "engine/render/render.h"
#include "game/shell/CompletionBar.h"
#include "tests/support/harness.h"

namespace {

using hh::Object;
using hh::test::Harness;

class BarHost : public hh::Component {
 public:
  hh::Ref<Object> LoadingAd;
  int completions = 0;
  float last = -1;
  void tweenOnUpdateCallBack1(float v) {
    last = v;
    game::CompletionBar::Size(LoadingAd.get(), v);
  }
  void ShowAdInt() { ++completions; }
  static void reflect(hh::Reflect<BarHost>& r) {
    r.op("tweenOnUpdateCallBack1", &BarHost::tweenOnUpdateCallBack1).op("ShowAdInt", &BarHost::ShowAdInt);
  }
};

struct Bar {
  Harness h;
  BarHost* host = nullptr;
  Object* panel = nullptr;
  hh::SpriteRenderer* fill = nullptr;
  static constexpr float kLeft = -0.9f;
  explicit Bar(bool with_panel = true, hh::Vec2 pivot = {0.5f, 0.5f}) {
    host = h->create_object("Hammer")->add_component<BarHost>();
    if (!with_panel) return;
    panel = h->create_object("LoadingAd");
    panel->set_active(false);
    h->create_object("Frame", panel);
    h->create_object("Goal", panel);
    Object* bar = h->create_object("Bar", panel);
    bar->transform().set_local_position({kLeft, 0.1f, 0});
    fill = bar->add_component<hh::SpriteRenderer>();
    fill->draw_mode = hh::DrawMode::Sliced;
    fill->size = {0, game::kBarHeight};
    fill->pivot = pivot;
    host->LoadingAd = panel;
  }
  // Where the drawn bar begins, in the panel's space.
  float left() const { return panel->child(2)->transform().local_position().x - fill->size.x * fill->pivot.x; }
};

// Pivoted on its left end (the shared template) or on its centre (a bar drawn the plain way).
TEST(CompletionBar, FillsFromItsLeftEndOverThreeSecondsAndThenCallsItsHostOnce) {
  for (hh::Vec2 pivot : {hh::Vec2{0, 0.5f}, hh::Vec2{0.5f, 0.5f}}) {
    Bar b(true, pivot);
    game::CompletionBar::Start(*b.host, b.panel, "tweenOnUpdateCallBack1");
    EXPECT_TRUE(b.panel->active_self());
    b.h.frame();
    EXPECT_NEAR(b.fill->size.x, 0.0f, 0.02f);
    b.h.seconds(1.5f);
    EXPECT_NEAR(b.fill->size.x, game::kBarFullWidth * 0.5f, 0.02f) << "linear";
    EXPECT_NEAR(b.left(), Bar::kLeft, 1e-5f) << pivot.x;
    EXPECT_EQ(b.host->completions, 0);
    b.h.seconds(1.6f);
    EXPECT_EQ(b.fill->size, (hh::Vec2{1.809581f, 0.2859682f}));
    EXPECT_NEAR(b.left(), Bar::kLeft, 1e-5f) << pivot.x;
    EXPECT_FLOAT_EQ(b.panel->child(2)->transform().local_position().y, 0.1f);
    EXPECT_EQ(b.host->completions, 1);
    b.h.seconds(3.0f);
    EXPECT_EQ(b.host->completions, 1);
  }
}

TEST(CompletionBar, WithoutItsPanelTheWayOnStillComes) {
  Bar b(false);
  game::CompletionBar::Start(*b.host, nullptr, "tweenOnUpdateCallBack1");
  b.h.seconds(3.1f);
  EXPECT_FLOAT_EQ(b.host->last, game::kBarFullWidth);
  EXPECT_EQ(b.host->completions, 1);
}

}  // namespace
