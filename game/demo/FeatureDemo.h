// The demo scene's conductor: it pulses the button, flies the comet along a figure eight (its trail
// follows), waves the line, runs the bars and, when the button is clicked, bursts stars and ticks.
#pragma once
#include "engine/audio/audio.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace game {

class FeatureDemo : public hh::Component {
 public:
  hh::Ref<hh::Object> PulseTarget;  // pulsed 1.1 over 0.3 s, linear, back and forth
  hh::Ref<hh::Object> Comet;        // flies a figure eight of CometSize
  hh::Vec2 CometSize{5.0f, 1.6f};
  float CometPeriod = 6.0f;        // seconds per figure eight
  hh::Ref<hh::LineRenderer> Wave;  // its points ripple
  float WaveHeight = 0.25f;
  hh::Ref<hh::Image> Bar;             // fills and empties
  hh::Ref<hh::Image> Dial;            // radial fill
  hh::Ref<hh::ParticleSystem> Stars;  // the burst on a click
  hh::Ref<hh::AudioSource> Sound;     // the click
  hh::ClipRef ClickClip = nullptr;

  void Celebrate();  // the button's click
  int Celebrations() const { return celebrations_; }
  void start() override;
  void update() override;
  static void reflect(hh::Reflect<FeatureDemo>& r);

 private:
  std::vector<hh::Vec3> wave_base_;
  int celebrations_ = 0;
};

}  // namespace game
