// The make-a-picture scene: one of six shapes is chosen at random and laid out as an outline with its
// checkpoints; an intro (background, a telescope that swells every few seconds, a pulsing hand) covers
// it until the child taps; when the drawing is complete the outline gives way to the full-colour
// picture, which an animation brings in. The manager also holds the two class-wide values that dot
// drawing shares across its dots.
#pragma once
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "game/shell/HintHand.h"
#include "game/shell/SceneFlow.h"

namespace game {

inline constexpr int kShapeCount = 6;
inline constexpr float kTelescopeRest = 4.0f;    // seconds between two swells of the telescope
inline constexpr float kTelescopeSwell = 0.3f;   // one way of a swell
inline constexpr float kRevealAfter = 1.0f;      // from the last checkpoint to the picture
inline constexpr float kRevealAnimation = 3.0f;  // from the picture to its full opacity
inline constexpr float kCrayonAway = 0.4f;       // the crayon shrinks away as the picture comes

class ShapeMakerManager : public SceneFlow {
 public:
  hh::Ref<hh::Object> SelectedShape;           // dot drawing: its children are the dots, in drawing order
  hh::Ref<hh::Object> Path;                    // the drawn outline; hidden at the reveal
  hh::Ref<hh::Object> TapDrag;                 // the drag handle, put on the first checkpoint
  hh::Ref<hh::Object> BG, Telescope, Hand;     // the intro
  hh::Ref<hh::Object> Home, Reload;            // UIAnimator 0 brings them in
  hh::Ref<hh::ParticleSystem> SmallPs;         // at every checkpoint reached
  hh::Ref<hh::ParticleSystem> FinalPs;         // at completion
  hh::Ref<hh::Object> SelectedShapeTemp;       // the chosen shape's template (shapes 1 to 5)
  hh::SpriteRef SelectedSpriteTemp = nullptr;  // the chosen shape's picture
  // Entry 0 is the working shape (outline sprite, checkpoints as children, the reveal's animator);
  // entries 1 to 5 are templates whose children give the checkpoints' places.
  std::vector<hh::Ref<hh::Object>> AllShapes;
  std::vector<hh::SpriteRef> AllShapesSps;         // the pictures, by shape number
  std::vector<hh::SpriteRef> AllShapesOutlineSps;  // the outlines, by shape number
  static bool LinesAllowed;                        // line drawing is allowed (once a picture scene has started)
  static int LinesCounter;                         // lines fixed in dot drawing since the program started
  int RandomShapeNo = 0;
  hh::SequenceHandle Anim1;  // the telescope's swelling
  // Not one of the intro's objects: a hand that shows, once the drawing can begin, the first stroke
  // (the crayon to checkpoint "2", or the first dot to the second) until the child's first press.
  hh::Ref<hh::Object> DrawingHand;
  hh::SequenceHandle DrawingHint;

  void ShowImage();    // the start tap: the intro goes away
  void ChangeAlpha();  // the drawing is complete: the reveal starts in 1 s
  // The end of a drawing, either way: the big burst, the reveal and Home and Reload brought in.
  // Only the first call of a scene visit does anything.
  void FinishDrawing();

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<ShapeMakerManager>& r);

  // The manager of the current scene, or null.
  static ShapeMakerManager* Find(hh::Engine& e);
  // The working shape (entry 0 of AllShapes), or null.
  hh::Object* WorkingShape() const;
  void RemindNextStroke();
  void PlaceCorners(hh::Object* checkpoint, const hh::Object* place);

 private:
  void ChangeImage();
  void StopAnim();
  void ShowDrawingHint();
  hh::Sequence telescopeAnimation();
  void LayOutShape();
  bool finished_ = false;
  double started_at_ = 0;
  HintHand hints_;
};

}  // namespace game
