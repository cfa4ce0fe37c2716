// The house frame scene: twelve parts dragged from three panels onto their silhouettes on the frame,
// then six nails driven with the hammer. The manager owns the scene's objects and the two counters,
// zooms the scene in at the start and out at the end, shows the hint hand, and turns the pointer into
// drags of the selected part or of the hammer. Placement and nailing are decided by the controllers
// on the dragged objects (HousePartsController, HammerController) while their StartWorking is on.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "game/shell/SceneFlow.h"

namespace game {

inline constexpr const char* kManagerTag = "Manager";
inline constexpr const char* kSelectableTag = "SelectAble";
inline constexpr float kSilhouetteAlpha = 0.6f;  // a place offered to the dragged part
inline constexpr size_t kFirstNailChild = 13;    // the nails are children 13 to 18 of House
inline constexpr size_t kNailCount = 6;
inline constexpr int kPartsPerPanel = 4;
inline constexpr int kPartCount = 12;

class BuildHouseManager : public SceneFlow {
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
  hh::SequenceHandle HandAnim1;           // the hint from the hammer to the nail, while it runs
  hh::Ref<hh::Object> SelectedReference;  // what the finger drags; a controller clears it on acceptance

  void MoveItems();  // the opening zoom
  void ShowPanel();  // the first panel and its hint
  // A hint that moves Hand from one object to the other, again and again; start it on this manager.
  hh::Sequence HandAnimation(hh::Ref<hh::Object> IntitialPos, hh::Ref<hh::Object> FinalPos);
  void DoneFencing();  // the closing zoom

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<BuildHouseManager>& r);

  // The hammer's pulse: what to pick up next (also started by the controllers).
  static void PulseHammer(hh::Object* hammer);
  // Whether a child of House shows the same sprite as the part's image.
  static bool SameSprite(const hh::Object* place, hh::SpriteRef part_sprite);

 private:
  void Press();
  void Hold();
  void Release();
  void StopHints(bool hammer_hint_too);  // and hides the hand
  // Offered places get the silhouette and a live collider; withdrawn ones neither. A place that
  // already holds its part is never touched again, so a part that shares its sprite with another
  // cannot undo or take the other's finished place.
  void OfferPlaces(hh::SpriteRef part_sprite, bool offer);
  // A part or the hammer let go away from a target glides back to where it was pressed.
  void SendBack(hh::Object* o, hh::Vec3 to);
  hh::Vec3 InView(hh::Object* o, hh::Vec3 to, float grows_to) const;  // grows_to: its pulse's scale
  void FinishGlide(hh::Object* o);
  float GrowToPlace(const hh::Object* part, hh::SpriteRef sprite) const;

  hh::Vec3 initialPos{0, 0, 0};
  hh::SequenceHandle HandAnim;
  struct Glide {
    hh::Ref<hh::Object> object;
    hh::Vec3 to;
    hh::TweenId tween;
  };
  std::vector<Glide> gliding_;
};

}  // namespace game
