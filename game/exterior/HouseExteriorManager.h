// The house exterior: the child dresses the house built in the frame scene, in a fixed order of steps.
// Paint the walls and cover the roof by dragging swatches onto the house; cut three windows, a round
// window and a door with the cutting machine; put in windows, a door and a door design; put up the
// fence. The manager owns the scene's objects, zooms the scene in at the start and out at the end,
// shows the hint hand for every step, moves the Done button from step to step (one table of steps,
// HouseExteriorManager.cpp) and turns the pointer into drags of the pressed swatch or icon. Where a
// dragged object may land is decided by the tool controllers on the objects (ExteriorTools.h). The
// run's counters are the world's (ExteriorProgress).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "game/shell/DragAndDrop.h"
#include "game/shell/HintHand.h"
#include "game/shell/LockedItems.h"

namespace game {

inline constexpr float kPreviewAlpha = 0.6f;        // a wall or roof shown dark while a swatch is held
inline constexpr float kDesignPreviewAlpha = 0.5f;  // a door design's overlay, and the fence
inline constexpr int kCutsToMake = 5;
inline constexpr int kDesignOverlays = 5;  // children 0 to 4 of DoorDesignParent

// The run's progress through the activity. The world keeps it, so it lasts from scene to scene as
// long as the run does; the scene start sets it all back to 0.
struct ExteriorProgress {
  int WallsCounter = 0;    // accepted walls, then (from 0 again) accepted roofs
  int SelectedLockNo = 0;  // the last lock clicked through LockClicked
  float MaxScale = 0;      // full length of the edge line being cut
  int LineCounter = 0;     // side of the rectangular cut in progress, 0 to 3
  int MachineCounter = 0;  // cuts started
  int DesignsCounter = 0;  // accepted door designs
  int WindowsPlaced = 0;   // accepted window styles (the reminder points at Done once there is one)
  int DoorsPlaced = 0;     // accepted doors
};

class HouseExteriorManager : public DragAndDropManager, public LockedItems {
 public:
  HouseExteriorManager() : LockedItems(*this, LockedItems::Scene::Exterior, &LockNumber) {}

  // ---- the scene's objects (scene file) -------------------------------------------------------
  hh::Ref<hh::Object> HouseWall;
  hh::Ref<hh::Object> DoneButton;
  hh::Ref<hh::Object> WallUpButton, WallDownButton;
  hh::Ref<hh::Object> WallsSelectionPanel;
  hh::Ref<hh::Object> RoofSelectionPanel;
  hh::Ref<hh::Object> RoofUpButton, RoofDownButton;
  hh::Ref<hh::Object> HouseRoof;
  hh::Ref<hh::Object> HouseRoofBackLayer;
  hh::Ref<hh::Object> CuttingMachine;
  hh::Ref<hh::Object> Door, Window1, Window2, Window3, Circle;
  hh::Ref<hh::Object> Window1New, Window2New, Window3New, CircleNew, DoorNew;
  hh::Ref<hh::Object> Hand;
  hh::Ref<hh::Object> Hand2;
  hh::Ref<hh::Object> CuttingMachine2;
  hh::Ref<hh::Object> WindowSelectionPanel;
  hh::Ref<hh::Object> SmallWindowSelectionPanel;
  hh::Ref<hh::Object> DoorsSelectionPanel;
  hh::Ref<hh::Object> DoorDesignPanel;
  hh::Ref<hh::Object> DoorDesignParent;
  hh::Ref<hh::Object> BG;
  hh::Ref<hh::Object> House;
  hh::Ref<hh::Object> Fence;
  hh::Ref<hh::Object> FenceIcon;
  hh::Ref<hh::Object> Home, Next, Reload, MakePictureButton;
  hh::Ref<hh::Object> LoadingAd;
  hh::SpriteRef FilledCircle = nullptr;
  std::vector<hh::SpriteRef> HouseBackLayer;
  std::vector<hh::Color> WallsCuttingColors;
  hh::Ref<hh::ParticleSystem> StarPs;
  hh::Ref<hh::ParticleSystem> PS2;
  hh::Ref<hh::ParticleSystem> PS3;

  // ---- the run's progress (the world's) ----------------------------------------------------------
  static ExteriorProgress& Progress(hh::World& w) { return w.context<ExteriorProgress>(); }
  ExteriorProgress& Progress() const;

  hh::Ref<hh::Object> SelectedWindow;  // the outline being cut along its sides
  bool DoneForWindowsCalled = false;   // Done's listener has become DoneWindowChanging

  // ---- operations -----------------------------------------------------------------------------
  void MoveItems();  // the opening zoom, 1 s after the start
  void ShowPanel();  // the walls step, 2 s after the start
  // A hint from one object to the other, not yet started: hand it to StartHint.
  hh::Sequence HandAnimation(hh::Ref<hh::Object> InitialPosition, hh::Ref<hh::Object> FinalPos);
  // The head waits on its side of the outline being cut (the machine has just turned into it, or the
  // finger was lifted half way): the hand shows the way along the side to its corner.
  void StartHeadHint();
  void StopHeadHint();
  // The machine icon is back in its place with outlines still to cut: it swells gently until it is
  // pressed, so that the child knows to take it to the next one.
  void MachineBack();

  // The Done operations: each leaves its own step for the next (the table of steps), and does
  // nothing in any other step.
  void WallsChangingDone();
  void RoofChangingDone();
  void UpButton();
  void DownButton();
  void ShowSelectedWindow(int WindowNo);
  void DoneWindowChanging();
  void DoneDoorsChanging();
  void DoneDesignChanging();
  void StopAnimation1();  // the round cut ends 3 s later
  void StopAnimation();
  void DoneFencing();  // the closing zoom
  // The opening zoom's blend from the frame built in the last scene to this scene's own (0 to 1),
  // and its end.
  void BlendFrames(float v);
  void BuiltFrameGone();

  // The Done button in (tween 0, pressable) or out (tween 1, not pressable until it comes in again).
  void DoneIn();
  void DoneOut();
  // Done's click runs `op` (one of the Done operations) from now on.
  void SetDoneListener(void (HouseExteriorManager::*op)());

  // The end of the cutting step: the outlines give way to the openings and the windows panel shows.
  // `after_path`: the last cut was along a path (it cheers and destroys the machine last).
  void EndCuttingStep(bool after_path);
  // The machine's buzz on the run's effect source, looping from the start of a cut to its end.
  void StartCuttingSound();
  void StopCuttingSound();

  // The number that a sprite's name spells, checked against a list of `size` entries; -1 with one
  // log line naming `what` when it is not a decimal number or has no entry.
  static int IndexFromSpriteName(hh::SpriteRef s, size_t size, const char* what);
  // The overlay that a door design icon names by the tag of its child 0 ("0" to "4"), or -1.
  static int DesignIndex(const hh::Object* icon);

  void start() override;
  void update() override;
  void on_disable() override;
  static void reflect(hh::Reflect<HouseExteriorManager>& r);

 protected:
  void OnPress(hh::Object* o) override;
  hh::Vec3 HoldTarget(hh::Object* o, hh::Vec3 finger) const override;
  void OnRelease(hh::Object* o) override;
  hh::Color WithdrawnColour(hh::Object* o) const override;

 private:
  // The steps in their order; each one's hint has its place in hints_.
  enum class Step { Opening, Walls, Roof, Cutting, Windows, Doors, Designs, Fence, Completion, Count };
  using Field = hh::Ref<hh::Object> HouseExteriorManager::*;
  using Operation = void (HouseExteriorManager::*)();
  // How one step gives way to the next: what hides, what shows, which hint, which Done comes next.
  struct StepChange {
    Step from;
    bool by_done;  // Done was pressed: the click, PS2, and Done goes out
    std::vector<Field> stop_pulses, hide, show;
    Operation also;            // the rest of the next step's start, after the panels (or null)
    Operation next_done;       // Done's listener from now on (null: the one it has)
    Field hint_from, hint_to;  // the next step's hint
  };
  static const std::vector<StepChange>& Steps();
  // Leaves `from` for the step after it by its row of the table; nothing in any other step.
  void Advance(Step from);
  hh::SequenceHandle& HintOf(Step s) { return hints_[static_cast<size_t>(s)]; }
  hh::SequenceHandle StartHint(hh::Ref<hh::Object> from, hh::Ref<hh::Object> to);
  void StopHint(hh::SequenceHandle& h);         // the round, the hand's move, and the hand hidden
  static int& LockNumber(hh::Component& self);  // the run's SelectedLockNo, for the locks
  void StartRoofStep();
  void StartCuttingStep();
  void StartPulses();
  void KeepPhoto();
  void StopPulse(hh::Object* o);
  void ColourOutlines();
  // The hints of the windows, doors and designs, stopped by a press on any of their icons.
  void StopPlacingHints();
  static void SetColour(hh::Object* o, hh::Color c);
  static void Show(hh::Object* o, bool on);
  static void SetCollider(hh::Object* o, bool on);
  // Of each panel's two paging buttons only the one that leads to the other page shows.
  void ShowPagingButtons();
  void RemindNextStep();

  HintHand hand_;
  std::array<hh::SequenceHandle, static_cast<size_t>(Step::Count)> hints_{};
  // The hand from the cutting head along its side of the outline, until the head is pressed.
  hh::SequenceHandle headHint_;
  Step step_ = Step::Opening;
  int doneListener_ = 0;
  bool WindowsClicked = false;
  bool cutting_sound_ = false;  // the looping cut sound is playing on the run's sound manager
  std::vector<hh::TweenId> pulses_;
  hh::TweenId machinePulse_;  // the machine icon's, while it waits for the next cut
};

}  // namespace game
