// The exterior's tool controllers, one on each thing the child drags. While the manager drags its
// object, a controller looks through the object's place on the screen into the scene; the moment the
// line meets a target on its layers, the drop is taken at once, finger still down.
//
//   WallController, RoofController   a swatch: the wall or the roof takes its picture
//   CuttingMachineController         the machine icon: an outline starts to be cut
//   WindowPlacingController          a window style, a door or a door design: its opening takes it
//   FenceController                  the fence icon: the fence goes up and the activity completes
#pragma once
#include "game/exterior/HouseExteriorManager.h"
#include "game/shell/DragAndDrop.h"

namespace game {

class WallController : public ToolController<HouseExteriorManager> {
 public:
  static void reflect(hh::Reflect<WallController>& r);

 protected:
  void OnHit(hh::Object* dragged, const hh::RaycastHit& h) override;
};

class RoofController : public ToolController<HouseExteriorManager> {
 public:
  static void reflect(hh::Reflect<RoofController>& r);

 protected:
  void OnHit(hh::Object* dragged, const hh::RaycastHit& h) override;
};

class CuttingMachineController : public ToolController<HouseExteriorManager> {
 public:
  static void reflect(hh::Reflect<CuttingMachineController>& r);

 protected:
  void OnHit(hh::Object* dragged, const hh::RaycastHit& h) override;
  // The machine cuts the outline it is let go over, not the first one it passes on the way there.
  bool TakesOnRelease(const hh::Object*) const override { return true; }

 private:
  void StartRoundCut(HouseExteriorManager& m, hh::Object* icon);
  void StartPathCut(HouseExteriorManager& m, hh::Object* icon, hh::Object* outline);
};

class WindowPlacingController : public ToolController<HouseExteriorManager> {
 public:
  static void reflect(hh::Reflect<WindowPlacingController>& r);

 protected:
  void OnHit(hh::Object* dragged, const hh::RaycastHit& h) override;
};

class FenceController : public ToolController<HouseExteriorManager> {
 public:
  void tweenOnUpdateCallBack(float newValue);  // the completion bar's width
  void ShowAdInt();                            // the bar is full: the ad, then the way on
  static void reflect(hh::Reflect<FenceController>& r);

 protected:
  void OnHit(hh::Object* dragged, const hh::RaycastHit& h) override;
};

// The rules of the cutting head along a rectangular outline, run after the head has followed the
// finger in each drag frame: the end of each side (the head turns a quarter, the finished side is
// drawn as a solid line, the next side begins) and the end of the cut.
class CutPath : public hh::Component {
 public:
  void start() override;
  static void reflect(hh::Reflect<CutPath>& r);

  // Sets the head on the outline's first side (the start of a path cut).
  static void Begin(hh::Object* head, hh::Object* outline);

 private:
  void AfterMove();
  void EndSide(int side);
  void EndCut();
  hh::Ref<HouseExteriorManager> Manager;
};

}  // namespace game
