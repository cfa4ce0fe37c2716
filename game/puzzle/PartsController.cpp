/*
 * A hit counts only when the cell and the dragged image show sprites of the same name. OnHit then
 * settles the cell, puts the slot back in its starting state and raises the shared count, which
 * decides between new pieces, the ending and nothing more. PuzzleManager::start sets that count to
 * zero.
 */
#include "game/puzzle/PartsController.h"

#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

namespace {
constexpr float kToCentreSeconds = 1.0f;  // the finished picture comes to the middle of the screen
}

void PartsController::reflect(hh::Reflect<PartsController>& r) { reflect_tool(r); }

void PartsController::OnHit(hh::Object* dragged, const hh::RaycastHit& h) {
  PuzzleManager* m = Manager.get();
  hh::Object* cell = h.object.get();
  auto* sr = cell->get_component<hh::SpriteRenderer>();
  auto* img = dragged->get_component<hh::Image>();
  if (!m || !sr || !sr->sprite || !img || !img->sprite || sr->sprite->name != img->sprite->name) return;
  if (m->Filled(cell)) return;  // one piece per cell, whatever its collider says

  SoundManager::Effect(&SoundManager::CongratsSound);
  // White lifts the dark half-transparent tint the manager's preview uses, so the sprite shows its
  // own colours.
  sr->color = {1, 1, 1, 1};
  sr->sprite = img->sprite;
  h.collider->set_enabled(false);
  m->MarkFilled(cell);
  if (hh::ParticleSystem* stars = m->PS.get()) {
    stars->transform().set_position(cell->transform().position());
    stars->play();
  }
  engine_of(*this).tweens().cancel_all(dragged);  // its lift: the slot shows the next piece at its own size
  dragged->transform().set_local_scale({1, 1, 1});
  dragged->transform().set_position(m->initialPos);
  // Hidden before the count is raised, because GetRandomImages may show this same slot again with
  // a new piece.
  dragged->set_active(false);
  m->SelectedReference.reset();

  // Counts 3, 6 and 9 refill the slots; 12 completes the picture, and 4 or 5, for example, changes
  // nothing here.
  switch (++PuzzleManager::PuzzlePartsCounter) {
    case kPuzzleBatch:
    case 2 * kPuzzleBatch:
    case 3 * kPuzzleBatch: m->GetRandomImages(); break;
    case kPuzzlePieces: Complete(m); break;
    default: break;
  }
}

void PartsController::Complete(PuzzleManager* m) {
  if (hh::Object* side = m->SidePanel.get()) side->set_active(false);
  if (hh::ParticleSystem* ps2 = m->PS2.get()) ps2->play();
  UIAnimator::PlayOn(m->Home.get(), 0);
  UIAnimator::PlayOn(m->Reload.get(), 0);
  // The board's parent is moved, so the cells keep their places within it.
  if (hh::Object* board = m->PuzzlePanel.get())
    if (hh::Object* holder = board->parent())
      engine_of(*this).tweens().move(holder, {0, 0, 0}, kToCentreSeconds).ease(hh::Ease::Linear);
  SoundManager::Effect(&SoundManager::CompletionSound);
}

}  // namespace game
