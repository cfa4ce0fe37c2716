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
  for (const hh::Ref<hh::Object>& p : points)
    if (hh::Object* o = p.get(); o && !o->destroyed()) positionsOfPoints.push_back(o->transform().position());
  if (!lineRenderer) lineRenderer = get_component<hh::LineRenderer>();
  hh::LineRenderer* lr = lineRenderer.get();
  if (!lr) return;
  lr->use_world_space = true;
  lr->points = positionsOfPoints;
}

}  // namespace game
