#include "game/picture/Rope.h"

namespace game {

void Rope::reflect(hh::Reflect<Rope>& r) {
  r.field("points", &Rope::points);
  r.op("addingNewPoint", &Rope::addingNewPoint).op("UpdateLine", &Rope::UpdateLine);
}

void Rope::start() {
  lineRenderer = get_component<hh::LineRenderer>();
  UpdateLine();
}

void Rope::addingNewPoint(hh::Object* point) {
  if (!point) return;
  points.push_back(point->ref());
  UpdateLine();
}

void Rope::UpdateLine() {
  // A point whose object has gone is left out rather than drawn at a stale place.
  positionsOfPoints.clear();
  std::vector<hh::Vec3> drawn;
  for (const hh::Ref<hh::Object>& p : points) {
    hh::Object* o = p.get();
    if (!o || o->destroyed()) continue;
    if (!drawn.empty())  // the first point has no way to it
      for (hh::Object* c : o->children())
        if (c->name() == kCornerName && c->active_self()) drawn.push_back(c->transform().position());
    positionsOfPoints.push_back(o->transform().position());
    drawn.push_back(positionsOfPoints.back());
  }
  if (!lineRenderer) lineRenderer = get_component<hh::LineRenderer>();
  hh::LineRenderer* lr = lineRenderer.get();
  if (!lr) return;
  lr->use_world_space = true;
  lr->points = std::move(drawn);
}

}  // namespace game
