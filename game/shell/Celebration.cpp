#include "game/shell/Celebration.h"

#include "engine/core/assets.h"
#include "engine/loop/engine.h"
#include "engine/ui/ui.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/DragAndDrop.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

constexpr int kWorldSortingOrder = 150;  // over the scenes' own bursts

// The nearest canvas above o (o's own included), or null for a world object.
const hh::Canvas* CanvasAbove(const hh::Object* o) {
  for (; o; o = o->parent())
    if (const auto* c = o->get_component<hh::Canvas>()) return c;
  return nullptr;
}

// The middle of what o shows: its rectangle's centre for a UI object, else its position.
hh::Vec3 Middle(const hh::Object* o) {
  if (const auto* rt = o->get_component<hh::RectTransform>()) {
    hh::Vec2 min, size;
    rt->local_rect(min, size);
    return o->transform().transform_point(hh::Vec3(min + size * 0.5f, 0));
  }
  return o->transform().position();
}

}  // namespace

Celebration* Celebration::Start(hh::Object* on, float delay, bool quiet) {
  if (!on) return nullptr;
  hh::Engine& e = engine_of(*on);
  // Its own object at the root, so that the stars fly over the neighbours of `on` too, drawn just
  // over the canvas that shows it (and under whatever lies over that canvas).
  hh::Object* o = e.create_object("Celebration");
  auto* stars = o->add_component<hh::ParticleSystem>();
  stars->sprite = e.assets().sprite("star");
  stars->burst_count = kStars;
  stars->lifetime = kLifetime;
  stars->speed = 3.2f;
  stars->size = 0.5f;
  stars->gravity = -3.0f;
  if (const hh::Canvas* c = CanvasAbove(on)) o->add_component<hh::Canvas>()->sort_order = c->sort_order;
  else stars->sorting_order = kWorldSortingOrder;
  auto* cheer = o->add_component<Celebration>();
  cheer->on_ = hh::Ref<hh::Object>(on);
  cheer->stars_ = hh::Ref<hh::ParticleSystem>(stars);
  cheer->wait_ = delay;
  cheer->quiet_ = quiet;
  return cheer;
}

bool Celebration::Covered() const {
  if (MobAdsNetwork::FullScreenAdShowing()) return true;
  const hh::Object* overlay = LoadingOverlayUser::FindLoadingOverlay(engine_of(*this));
  if (overlay && overlay->active_in_hierarchy()) return true;
  // On its way out the scene no longer counts, overlay or not.
  if (const hh::Object* manager = engine_of(*this).find_with_tag(kManagerTag))
    for (const auto& c : manager->components())
      if (const auto* flow = dynamic_cast<const LoadingOverlayUser*>(c.get()); flow && flow->Leaving()) return true;
  return false;
}

void Celebration::update() {
  if (played_) {
    if (hh::ParticleSystem* s = stars_.get(); !s || !s->is_playing()) engine_of(*this).destroy(&object());
    return;
  }
  if (Covered()) return;
  wait_ -= engine_of(*this).delta_time();
  if (wait_ > 0) return;
  hh::Object* on = on_.get();
  if (!on || !on->active_in_hierarchy()) {
    engine_of(*this).destroy(&object());  // nothing left to cheer at
    return;
  }
  Play(on);
}

void Celebration::Play(hh::Object* on) {
  played_ = true;
  transform().set_position(Middle(on));
  if (hh::ParticleSystem* s = stars_.get()) s->play();
  if (!quiet_) SoundManager::Effect(&SoundManager::CongratsSound);
  if (auto done = std::move(OnPlay)) done();
}

}  // namespace game
