// The drawn outline of path tracing: a line through the checkpoints reached, in the order reached.
// On its way to a checkpoint it also passes the outline's corners that stand between it and the one
// before (the checkpoint's active children named "Via"), so that it never cuts a corner off.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"

namespace game {

inline constexpr const char* kCornerName = "Via";

class Rope : public hh::Component {
 public:
  hh::Ref<hh::LineRenderer> lineRenderer;   // the object's own, found at the start
  std::vector<hh::Ref<hh::Object>> points;  // in drawing order
  std::vector<hh::Vec3> positionsOfPoints;  // their places when the line was last drawn

  void addingNewPoint(hh::Object* point);  // appends and redraws
  void start() override;
  static void reflect(hh::Reflect<Rope>& r);

 private:
  void UpdateLine();
};

}  // namespace game
