// On every draggable part of the house frame. While the manager drags this part it looks through the
// part's place on the screen into the scene; the moment that line meets one of the part's silhouettes
// the part is taken at once, finger still down: the silhouette becomes the finished part, the dragged
// copy goes, stars and a cheer play and the parts counter goes up. Every fourth part brings the next
// panel; the twelfth opens the hammer phase.
#pragma once
#include "engine/core/reflect.h"
#include "game/build/BuildHouseManager.h"
#include "game/shell/DragAndDrop.h"

namespace game {

class HousePartsController : public ToolController<BuildHouseManager> {
 public:
  static void reflect(hh::Reflect<HousePartsController>& r);

 protected:
  void Probing(hh::Object* dragged) override;
  void OnHit(hh::Object* dragged, const hh::RaycastHit& h) override;
  bool TakesOnRelease(const hh::Object* dragged) const override;

 private:
  void StartHammerPhase();
};

}  // namespace game
