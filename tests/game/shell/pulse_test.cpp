// The pulse: an endless ping-pong of the local scale to a factor, on the curve a scene asks for.
#include <algorithm>

#include "game/shell/Pulse.h"
#include "tests/support/harness.h"

namespace {

TEST(Pulse, GoesToItsFactorAndBackForeverOnTheCurveItIsGiven) {
  struct Case {
    hh::Ease ease;
    float half_way;  // the scale a quarter of a leg in, as the curve gives it
  };
  for (Case c :
       {Case{hh::Ease::Linear, 1.05f}, Case{hh::Ease::Spring, 1.0f + 0.2f * hh::ease(hh::Ease::Spring, 0.25f)}}) {
    hh::test::Harness h;
    hh::Object* o = h->create_object("CuttingMachine2");
    game::Pulse(o, 1.2f, 0.4f, c.ease);
    h.frame(0.0f);
    h.seconds(0.1f, 0.05f);
    EXPECT_NEAR(o->transform().local_scale().x, c.half_way, 0.02f);
    float lo = 10, hi = 0;
    for (int i = 0; i < 200; ++i) {  // ten round trips
      h.frame(0.02f);
      lo = std::min(lo, o->transform().local_scale().y);
      hi = std::max(hi, o->transform().local_scale().y);
    }
    EXPECT_NEAR(lo, 1.0f, 0.02f);
    EXPECT_GE(hi, 1.19f);
    EXPECT_TRUE(h->tweens().any_on(o)) << "still pulsing";
  }
}

}  // namespace
