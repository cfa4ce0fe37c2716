// The house frame scene: twelve parts dragged from three panels onto their silhouettes on the frame,
// then six nails driven with the hammer. The manager owns the scene's objects and the two counters,
// zooms the scene in at the start and out at the end, shows the hint hand, and turns the pointer into
// drags of the selected part or of the hammer (the shell's drag and drop). Placement and nailing are
// decided by the controllers on the dragged objects (HousePartsController, HammerController) while
// their StartWorking is on.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "game/shell/DragAndDrop.h"
#include "game/shell/HintHand.h"

namespace game {

inline constexpr float kSilhouetteAlpha = 0.6f;  // a place offered to the dragged part
inline constexpr size_t kFirstNailChild = 13;    // the nails are children 13 to 18 of House
inline constexpr size_t kNailCount = 6;
inline constexpr int kPartsPerPanel = 4;
inline constexpr int kPartCount = 12;
inline constexpr float kFlatPartThickness = 0.75f;  // a flat part's thickness in its tray

class BuildHouseManager : public DragAndDropManager {
 public:
  hh::Ref<hh::Object> House;
  hh::Ref<hh::Object> HouseParts1, HouseParts2, HouseParts3;
  hh::Ref<hh::Object> Hammer;
  hh::Ref<hh::Object> Hand;
  hh::Ref<hh::Object> Nail;
  hh::Ref<hh::Object> BG;
  hh::Ref<hh::Object> HouseBackLayer1, HouseBackLayer2;
  hh::Ref<hh::Object> Tree;
  hh::Ref<hh::Object> Home, Next, Reload;
  hh::Ref<hh::Object> LoadingAd;
  static int HousePartsCounter;
  static int HouseNailsCounter;
  hh::Ref<hh::ParticleSystem> StarPS;
  hh::Ref<hh::ParticleSystem> PS1;
  hh::SequenceHandle HandAnim1;  // the hint from the hammer to the nail, while it runs

  void MoveItems();  // the opening zoom
  void ShowPanel();  // the first panel and its hint
  // A hint that moves Hand from one object to the other, again and again; start it with StartHint.
  hh::Sequence HandAnimation(hh::Ref<hh::Object> InitialPosition, hh::Ref<hh::Object> FinalPos);
  // Runs a hint made by HandAnimation on this manager (any earlier hint stops first).
  hh::SequenceHandle StartHint(hh::Sequence hint);
  void DoneFencing();  // the closing zoom

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<BuildHouseManager>& r);

  // The hammer's pulse: what to pick up next (also started by the controllers).
  static void PulseHammer(hh::Object* hammer);
  // Whether a child of House shows the same sprite as the part's image.
  static bool SameSprite(const hh::Object* place, hh::SpriteRef part_sprite);
  // The places on the frame that still wait for this part's picture.
  std::vector<hh::Object*> FreePlaces(hh::SpriteRef part_sprite) const;
  // The first nail that can still be struck (Nail if none is found): where the hammer hint points.
  hh::Object* NailToStrike() const;

 protected:
  ToolControllerBase* ControllerFor(hh::Object* o) const override;
  bool ClickOnPress() const override { return true; }
  void OnPress(hh::Object* o) override;
  void OnRelease(hh::Object* o) override;
  hh::Vec3 HoldTarget(hh::Object* o, hh::Vec3 finger) const override;
  float PulseScaleOf(hh::Object* o) const override;
  float HomeScaleOf(hh::Object* o) const override;

 private:
  void StopHints(bool hammer_hint_too);  // and hides the hand
  // Offers the part's places: the silhouette and a live collider, withdrawn by an unaccepted release.
  // A place that already holds its part is never touched again, so a part that shares its sprite
  // with another cannot undo or take the other's finished place.
  void OfferPlaces(hh::SpriteRef part_sprite);
  float GrowToPlace(const hh::Object* part, hh::SpriteRef sprite) const;
  // What the hand shows a child who has stopped for a while: the next part to its place, or the
  // hammer to the next nail.
  void RemindNextStep();
  void ThickenFlatParts();
  bool IsFlat(const hh::Object* part) const;
  std::vector<hh::Ref<hh::Object>> flat_;  // the parts drawn thicker in their tray

  hh::SequenceHandle HandAnim;
  HintHand hints_;
};

}  // namespace game
