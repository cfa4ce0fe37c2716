#include "game/picture/ShapeMakerManager.h"

#include <algorithm>
#include <string>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/time/tween.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/picture/Line.h"
#include "game/picture/MatchingObjs.h"
#include "game/picture/Rope.h"
#include "game/picture/miniGameCollision.h"
#include "game/shell/DragAndDrop.h"
#include "game/shell/Pulse.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

bool ShapeMakerManager::LinesAllowed = false;
int ShapeMakerManager::LinesCounter = 0;

void ShapeMakerManager::reflect(hh::Reflect<ShapeMakerManager>& r) {
  r.field("SelectedShape", &ShapeMakerManager::SelectedShape)
      .field("Path", &ShapeMakerManager::Path)
      .field("TapDrag", &ShapeMakerManager::TapDrag)
      .field("BG", &ShapeMakerManager::BG)
      .field("Telescope", &ShapeMakerManager::Telescope)
      .field("Hand", &ShapeMakerManager::Hand)
      .field("Home", &ShapeMakerManager::Home)
      .field("Reload", &ShapeMakerManager::Reload)
      .field("SmallPs", &ShapeMakerManager::SmallPs)
      .field("FinalPs", &ShapeMakerManager::FinalPs)
      .field("AllShapes", &ShapeMakerManager::AllShapes)
      .field("AllShpesSps", &ShapeMakerManager::AllShapesSps)
      .field("AllShpesOutlineSps", &ShapeMakerManager::AllShapesOutlineSps)
      .field("DrawingHand", &ShapeMakerManager::DrawingHand);
  reflect_flow(r);
  r.op("ShowImage", &ShapeMakerManager::ShowImage)
      .op("ChangeAlpha", &ShapeMakerManager::ChangeAlpha)
      .op("ChangeImage", &ShapeMakerManager::ChangeImage)
      .op("StopAnim", &ShapeMakerManager::StopAnim)
      .op("FinishDrawing", &ShapeMakerManager::FinishDrawing)
      .op("ShowDrawingHint", &ShapeMakerManager::ShowDrawingHint);
  r.on_reset([] {
    LinesAllowed = false;
    LinesCounter = 0;
  });
}

// Null when nothing carries the tag or the tagged object has no ShapeMakerManager, so callers must
// test the result.
ShapeMakerManager* ShapeMakerManager::Find(hh::Engine& e) {
  hh::Object* m = e.find_with_tag(kManagerTag);
  return m ? m->get_component<ShapeMakerManager>() : nullptr;
}

hh::Object* ShapeMakerManager::WorkingShape() const { return AllShapes.empty() ? nullptr : AllShapes[0].get(); }

void ShapeMakerManager::start() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->HideBanner();
  BindLoadingOverlay();
  started_at_ = engine_of(*this).time();
  LinesAllowed = true;
  RandomShapeNo = engine_of(*this).random().range(0, kShapeCount);
  LayOutShape();
  Pulse(Hand.get(), 0.9f);
  Anim1 = engine_of(*this).scheduler().start(this, telescopeAnimation());
}

void ShapeMakerManager::LayOutShape() {
  // A scene with fewer shapes, outlines or pictures than the number drawn (say, a single dot
  // figure) has only its own layout: it keeps shape 0 rather than reading past its lists.
  if (RandomShapeNo < 0 || RandomShapeNo >= kShapeCount ||
      (RandomShapeNo != 0 &&
       (static_cast<size_t>(RandomShapeNo) >= AllShapes.size() || !AllShapes[static_cast<size_t>(RandomShapeNo)] ||
        static_cast<size_t>(RandomShapeNo) >= AllShapesOutlineSps.size() ||
        static_cast<size_t>(RandomShapeNo) >= AllShapesSps.size()))) {
    hh::log::info("ShapeMakerManager: no shape " + std::to_string(RandomShapeNo) + " in '" + object().path() +
                  "'; shape 0 is drawn");
    RandomShapeNo = 0;
  }
  const size_t n = static_cast<size_t>(RandomShapeNo);
  hh::Object* shape = WorkingShape();
  if (RandomShapeNo != 0 && shape) {
    SelectedShapeTemp = AllShapes[n];
    hh::Object* temp = SelectedShapeTemp.get();
    // A template with more places than the working shape has checkpoints gives only as many.
    const size_t count = std::min(temp->child_count(), shape->child_count());
    for (size_t i = 0; i < count; ++i) {
      shape->child(i)->transform().set_position(temp->child(i)->transform().position());
      PlaceCorners(shape->child(i), temp->child(i));
    }
    if (auto* sr = shape->get_component<hh::SpriteRenderer>()) sr->sprite = AllShapesOutlineSps[n];
    if (hh::Object* handle = TapDrag.get(); handle && temp->child_count() > 0)
      handle->transform().set_position(temp->child(0)->transform().position());
  }
  SelectedSpriteTemp = n < AllShapesSps.size() ? AllShapesSps[n] : nullptr;
}

hh::Sequence ShapeMakerManager::telescopeAnimation() {
  for (;;) {
    co_await hh::wait(kTelescopeRest);
    if (hh::Object* t = Telescope.get())
      engine_of(*this).tweens().scale(t, hh::Vec3(1.1f), kTelescopeSwell).ease(hh::Ease::Linear);
    co_await hh::wait(kTelescopeSwell);
    // The next rest starts while the telescope shrinks back.
    if (hh::Object* t = Telescope.get())
      engine_of(*this).tweens().scale(t, hh::Vec3(1.0f), kTelescopeSwell).ease(hh::Ease::Linear);
  }
}

// The outline's corners that the drawn line passes on its way to a checkpoint (its children "Via"):
// the working checkpoint takes the template's, so that the line keeps this shape's corners.
void ShapeMakerManager::PlaceCorners(hh::Object* checkpoint, const hh::Object* place) {
  std::vector<hh::Object*> have, want;
  for (hh::Object* c : checkpoint->children())
    if (c->name() == kCornerName) have.push_back(c);
  for (hh::Object* c : place->children())
    if (c->name() == kCornerName) want.push_back(c);
  for (size_t j = 0; j < std::max(have.size(), want.size()); ++j) {
    hh::Object* v = j < have.size() ? have[j] : engine_of(*this).create_object(kCornerName, checkpoint);
    if (j < want.size()) v->transform().set_position(want[j]->transform().position());
    v->set_active(j < want.size());
  }
}

void ShapeMakerManager::ShowImage() {
  SoundManager::Effect(&SoundManager::buttonClick);
  engine_of(*this).scheduler().stop(Anim1);
  for (hh::Object* o : {BG.get(), Telescope.get(), Hand.get()})
    if (o) o->set_active(false);
  // The first stroke is shown once it can be made: the crayon wakes 5 s after the scene starts.
  if (DrawingHand && !DrawingHint && !engine_of(*this).scheduler().invoke_pending(this, "ShowDrawingHint")) {
    const double awake_in = TapDrag ? started_at_ + kHandleHeldBack - engine_of(*this).time() : 0.0;
    engine_of(*this).scheduler().invoke(this, "ShowDrawingHint", static_cast<float>(std::max(0.0, awake_in)));
  }
}

void ShapeMakerManager::ShowDrawingHint() {
  hh::Ref<hh::Object> from, to;
  // Path tracing is tried first: the crayon starts on the first checkpoint, so the stroke leads to
  // child 1, the second. Dot drawing uses its first two dots. If neither has two children, both
  // refs stay null and no hint starts.
  if (hh::Object* shape = WorkingShape(); TapDrag && shape && shape->child_count() > 1) {
    from = TapDrag;
    to = shape->child(1);
  } else if (hh::Object* dots = SelectedShape.get(); dots && dots->child_count() > 1) {
    from = dots->child(0);
    to = dots->child(1);
  }
  if (from && to) DrawingHint = hints_.Start(this, DrawingHand, HintHand::Round(DrawingHand, from, to));
}

void ShapeMakerManager::FinishDrawing() {
  // A second call would queue the reveal again and replay the burst and the buttons.
  if (finished_) return;
  finished_ = true;
  if (hh::ParticleSystem* ps = FinalPs.get()) ps->play();
  ChangeAlpha();
  UIAnimator::PlayOn(Home.get(), 0);
  UIAnimator::PlayOn(Reload.get(), 0);
}

void ShapeMakerManager::ChangeAlpha() { engine_of(*this).scheduler().invoke(this, "ChangeImage", kRevealAfter); }

void ShapeMakerManager::ChangeImage() {
  hh::Object* shape = WorkingShape();
  if (shape) {
    for (hh::Object* c : shape->children()) c->set_active(false);
    if (auto* sr = shape->get_component<hh::SpriteRenderer>()) {
      sr->color = hh::Color(1, 1, 1, 0);
      if (SelectedSpriteTemp) sr->sprite = SelectedSpriteTemp;  // no picture: the outline stays
    }
  }
  if (hh::Object* p = Path.get()) p->set_active(false);
  // The crayon has done its work and would hide part of the picture: it shrinks away where it stands.
  // Its own stroke goes with the drawn outline.
  if (hh::Object* crayon = TapDrag.get()) {
    engine_of(*this).tweens().scale(crayon, hh::Vec3(0), kCrayonAway).ease(hh::Ease::InBack);
    if (auto* stroke = crayon->get_component<hh::LineRenderer>()) stroke->set_enabled(false);
  }
  if (shape)
    if (auto* anim = shape->get_component<hh::Animator>()) anim->set_enabled(true);
  engine_of(*this).scheduler().invoke(this, "StopAnim", kRevealAnimation);
}

void ShapeMakerManager::StopAnim() {
  hh::Object* shape = WorkingShape();
  if (!shape) return;
  // The end state is set by hand, so the picture ends fully opaque wherever the animation had got
  // to; the animator is then turned off so that it cannot write over it.
  if (auto* sr = shape->get_component<hh::SpriteRenderer>()) sr->color = hh::Color(1, 1, 1, 1);
  if (auto* anim = shape->get_component<hh::Animator>()) anim->set_enabled(false);
}

void ShapeMakerManager::update() {
  HandleBackKey("Main", true);
  // The first press, wherever it is, is the child taking over: the first hint goes for good.
  if (DrawingHint && engine_of(*this).input().pointer_pressed()) hints_.Stop(DrawingHint);
  RemindNextStroke();
}

// A child who stops drawing for a while is shown the next stroke again: the crayon to the checkpoint
// it can reach now, or the dot drawn from to the dot to reach.
void ShapeMakerManager::RemindNextStroke() {
  hh::Object* from = nullptr;
  hh::Object* to = nullptr;
  const bool intro = BG && BG->active_self();
  hh::Object* crayon = TapDrag.get();
  auto* crayon_box = crayon ? crayon->get_component<hh::BoxCollider>() : nullptr;
  if (!finished_ && !intro && crayon_box && crayon_box->enabled()) {
    if (hh::Object* shape = WorkingShape())
      for (hh::Object* c : shape->children())
        if (auto* box = c->get_component<hh::BoxCollider>();
            box && box->enabled() && c->get_component<miniGameCollision>()) {
          from = crayon;
          to = c;
          break;
        }
  } else if (hh::Object* dots = SelectedShape.get(); !finished_ && !intro && dots) {
    // The dot that draws now (or, before the first press, the one to press) and the one after it.
    for (size_t i = 0; i + 1 < dots->child_count(); ++i) {
      auto* m = dots->child(i)->get_component<MatchingObjs>();
      auto* box = dots->child(i)->get_component<hh::BoxCollider>();
      if (m && (m->LineStart || (box && box->enabled()))) {
        from = dots->child(i);
        to = dots->child(i + 1);
        break;
      }
    }
  }
  hints_.Remind(this, DrawingHand, from, to);
}

}  // namespace game
