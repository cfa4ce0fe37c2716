/*
 * Runs the demo scene from the engine's clock. update() works out the comet, line and bar values
 * afresh from the current time, so they don't drift with the frame rate. start() has to come
 * first, because it saves the resting line that update() offsets.
 */
#include "game/demo/FeatureDemo.h"

#include <cmath>

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/time/tween.h"

namespace game {

void FeatureDemo::reflect(hh::Reflect<FeatureDemo>& r) {
  r.field("PulseTarget", &FeatureDemo::PulseTarget)
      .field("Comet", &FeatureDemo::Comet)
      .field("CometSize", &FeatureDemo::CometSize)
      .field("CometPeriod", &FeatureDemo::CometPeriod)
      .field("Wave", &FeatureDemo::Wave)
      .field("WaveHeight", &FeatureDemo::WaveHeight)
      .field("Bar", &FeatureDemo::Bar)
      .field("Dial", &FeatureDemo::Dial)
      .field("Stars", &FeatureDemo::Stars)
      .field("Sound", &FeatureDemo::Sound)
      .field("ClickClip", &FeatureDemo::ClickClip);
  r.op("Celebrate", &FeatureDemo::Celebrate);
}

void FeatureDemo::start() {
  // Reached from the boot scene, the demo takes the loading overlay over like any scene: it hides it.
  if (hh::Object* overlay = engine_of(*this).find_with_tag("Loading")) overlay->set_active(false);
  // The goal is relative to the scale found here: an object at 2 pulses between 2 and 2.2.
  if (hh::Object* b = PulseTarget.get())
    engine_of(*this).tweens().scale(b, b->transform().local_scale() * 1.1f, 0.3f).ease(hh::Ease::Linear).ping_pong();
  if (hh::LineRenderer* w = Wave.get()) wave_base_ = w->points;
}

void FeatureDemo::update() {
  const float t = static_cast<float>(engine_of(*this).time());
  if (hh::Object* c = Comet.get()) {
    // A period of zero or less holds the angle at 0, which parks the comet at its local x and y
    // origin.
    float a = CometPeriod > 0 ? t / CometPeriod * 6.2831853f : 0.0f;
    hh::Vec3 p = c->transform().local_position();
    // Doubling the angle for y makes the path cross itself; at a quarter period x is 2.5 and y is
    // 0.
    c->transform().set_local_position({CometSize.x * 0.5f * std::sin(a), CometSize.y * 0.5f * std::sin(2 * a), p.z});
  }
  // A line whose point count changed since start() is left alone, as the saved points no longer
  // match.
  if (hh::LineRenderer* w = Wave.get(); w && w->points.size() == wave_base_.size()) {
    for (size_t i = 0; i < wave_base_.size(); ++i) {
      hh::Vec3 p = wave_base_[i];
      p.y += WaveHeight * std::sin(t * 2.0f + static_cast<float>(i) * 0.9f);
      w->points[i] = p;
    }
  }
  // Both bars fill over three seconds, then start again.
  float f = std::fmod(t / 3.0f, 1.0f);
  if (hh::Image* b = Bar.get()) b->fill_amount = f;
  if (hh::Image* d = Dial.get()) d->fill_amount = f;
}

void FeatureDemo::Celebrate() {
  // Counts calls, even with no stars or sound set.
  ++celebrations_;
  if (hh::ParticleSystem* s = Stars.get()) s->play();
  if (hh::AudioSource* a = Sound.get(); a && ClickClip) a->play_one_shot(ClickClip);
  hh::log::info("demo: celebrate " + std::to_string(celebrations_));
}

}  // namespace game
