// On every draggable part of the house frame. While the manager drags this part it looks through the
// part's place on the screen into the scene; the moment that line meets one of the part's silhouettes
// the part is taken at once, finger still down: the silhouette becomes the finished part, the dragged
// copy goes, stars and a cheer play and the parts counter goes up. Every fourth part brings the next
// panel; the twelfth opens the hammer phase.
#pragma once
#include <optional>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"

namespace game {

class BuildHouseManager;

class HousePartsController : public hh::Component {
 public:
  hh::LayerMask CurrentlySelectedLayer;  // the layer of the part places
  bool StartWorking = false;             // this part is being dragged

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<HousePartsController>& r);

 private:
  void Accept(hh::Object* place, hh::Collider* collider);
  void StartHammerPhase();

  std::optional<hh::RaycastHit> hit;
  hh::Ref<BuildHouseManager> Manager;
};

}  // namespace game
