// The house interior, the last scene of the house: the child furnishes a room with clicks alone. A
// button on the left opens the panel of designs for one piece of furniture; a design clicked there
// goes onto its piece at once, with stars and a cheer. Once four pieces have had their first design
// the Done button comes in; Done closes the house with the completion bar, the interstitial, and
// Home, Reload and the puzzle button. Some designs are locked until a rewarded video opens them.
//
// The scene file binds every button to an operation here, with its argument: a panel button passes
// its panel to ShowPanelForItems (bound as "ShowPanelforItemsChangning"), a design button passes the
// piece it furnishes to ChangeItem. A piece (a UI image in the room) counts as unfurnished while
// its colour's alpha is not 1. Canvas holds the six design panels as its children 0 to 5; a paged
// panel holds its two pages as children 0 and 1, its Up and Down buttons after them. Canvas2's
// children bounce in the intro.
#pragma once
#include <vector>
#include "game/shell/HintHand.h"

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "game/shell/LockedItems.h"
#include "game/shell/SceneFlow.h"

namespace game {

inline constexpr int kPiecesForDone = 4;     // Done comes in when this many pieces are furnished
inline constexpr size_t kDesignPanels = 6;   // children 0 to 5 of Canvas
inline constexpr float kHandPulseTo = 0.8f;  // the hand's pulse: 0.8 over 0.2 s, ping-pong
inline constexpr float kHandPulseLeg = 0.2f;
inline constexpr float kPuzzlePulseTo = 1.1f;  // the puzzle button's pulse after the reveal

class HouseInteriorManager : public SceneFlow, public LockedItems {
 public:
  HouseInteriorManager() : LockedItems(*this, LockedItems::Scene::Interior, &LockNumber) {}

  // ---- the scene's objects (scene file) -------------------------------------------------------
  hh::Ref<hh::Object> Canvas;   // the six design panels, children 0 to 5
  hh::Ref<hh::Object> Canvas2;  // the panel buttons, which bounce in the intro
  hh::Ref<hh::Object> Done;
  hh::Ref<hh::Object> Hand;
  hh::Ref<hh::Object> Home, Reload, PuzzleButton;
  hh::Ref<hh::Object> MaskImage;    // over the room and its buttons once the house is finished
  hh::Ref<hh::Object> LoadingAd;    // the completion bar's panel
  hh::Ref<hh::ParticleSystem> PS;   // stars on a piece that gets a design
  hh::Ref<hh::ParticleSystem> PS2;  // the finish

  // ---- class-wide ------------------------------------------------------------------------------
  static int SelectedLockNo;  // the last lock clicked through LockClicked (never reset here)
  static int& LockNumber(hh::Component&) { return SelectedLockNo; }
  static int ItemsPlacingCounter;  // pieces that have had their first design; 0 at scene start

  // ---- operations (buttons, tweens) --------------------------------------------------------------
  void ShowPanelForItems(hh::Object* Panel);    // a panel button: its panel alone, and the hand
  void ChangeItem(hh::Object* Item);            // a design button: its design onto the piece Item
  void UpButton();                              // the first page of the clicked button's panel
  void DownButton();                            // the second page
  void InternalChangingDone();                  // Done: the completion bar starts
  void tweenOnUpdateCallBack1(float newValue);  // the completion bar's width
  void ShowAdInt();                             // the bar is full: the ad and the way on

  // The intro: Canvas2's children bounce twice between 1.0 and 1.8 s. Not started: hand it to the
  // scheduler (the scene start does).
  hh::Sequence InitialAnimation();

  bool Completing() const { return completing_; }  // Done has been pressed in this visit

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<HouseInteriorManager>& r);

 private:
  void ScaleCanvas2Children(float k);
  void HideAllPanels();
  void PutAwayPanelButtons();
  // Of a paged panel's Up and Down only the one that turns to the other page shows.
  static void ShowPagingButtons(hh::Object* panel);
  // Puts the hand on the first design of `panel` that can be chosen now, if there is one.
  void PointHandAt(hh::Object* panel);
  void RemindNextStep();
  float idle_ = 0;  // seconds without a touch
  bool reminding_ = false;

  bool completing_ = false;  // Done pressed: one bar per visit
  bool revealed_ = false;    // ShowAdInt has run: one reveal per visit
};

}  // namespace game
