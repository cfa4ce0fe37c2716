#include "game/shell/CompletionBar.h"

#include "engine/loop/engine.h"
#include "engine/render/render.h"

namespace game {

hh::TweenId CompletionBar::Start(hh::Component& host, hh::Object* panel, const char* update_op,
                                 const char* complete_op) {
  if (panel) panel->set_active(true);
  return engine_of(host)
      .tweens()
      .value(&host.object(), 0.0f, kBarFullWidth, kBarSeconds)
      .ease(hh::Ease::Linear)
      .on_update(update_op)
      .on_complete(complete_op);
}

void CompletionBar::Size(hh::Object* panel, float width) {
  hh::Object* bar = panel ? panel->child(kBarChild) : nullptr;
  auto* sr = bar ? bar->get_component<hh::SpriteRenderer>() : nullptr;
  if (!sr) return;
  // The left end stays where it is: with the bar's pivot on its left end (as the shared template has
  // it) nothing moves; a bar pivoted elsewhere moves by that share of what the width grows.
  hh::Vec3 p = bar->transform().local_position();
  float sx = bar->transform().local_scale().x;
  float left = p.x - sr->size.x * sr->pivot.x * sx;
  sr->size = {width, kBarHeight};
  bar->transform().set_local_position({left + width * sr->pivot.x * sx, p.y, p.z});
}

}  // namespace game
