// A short cheer for something the child has just been given (an item a video opened, a new house
// picture in the frame): stars burst from it and the congratulations sound plays, in one frame.
//
// The child must see it, so it waits while a full-screen ad or the loading overlay covers the
// scene, and is dropped if its object has gone or is hidden by then. It lives in the scene it was
// started in: a cheer due when the child has already left plays nothing.
#pragma once
#include <functional>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"

namespace game {

class Celebration : public hh::Component {
 public:
  // The stars: like the scenes' own bursts for an accepted drop.
  static constexpr int kStars = 22;
  static constexpr float kLifetime = 1.1f;

  // Cheers over `on` once `delay` seconds of the scene showing have passed; quiet, with the stars
  // alone (a second item opened in the same moment). Null when on is null.
  static Celebration* Start(hh::Object* on, float delay = 0, bool quiet = false);

  std::function<void()> OnPlay;  // runs as it plays; not when it is dropped

  bool Played() const { return played_; }
  hh::ParticleSystem* Stars() const { return stars_.get(); }
  hh::Object* On() const { return on_.get(); }

  void update() override;
  static void reflect(hh::Reflect<Celebration>&) {}

 private:
  bool Covered() const;
  void Play(hh::Object* on);

  hh::Ref<hh::Object> on_;
  hh::Ref<hh::ParticleSystem> stars_;
  float wait_ = 0;
  bool quiet_ = false;
  bool played_ = false;
};

}  // namespace game
