/*
 * Handles the touch of two dot markers and hands the drawing on from one dot to the next. The
 * entered marker's side does the work: it records both markers in the shared MatchingObjs fields,
 * has the drawing dot fix its line, then starts a line from the dot reached. Colliders and the
 * pulse then move one dot along, or the figure is finished if no dot follows.
 */
#include "game/picture/GameCol.h"

#include <string>

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "game/picture/MatchingObjs.h"
#include "game/picture/NextMark.h"
#include "game/picture/ShapeMakerManager.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

// Dots are pressed through a 3D collider and their markers touch through 2D ones, so is_2d picks
// which of the two changes.
void Switch(hh::Object* o, bool is_2d, bool on) {
  if (!o) return;
  for (const auto& c : o->components())
    if (hh::Collider* col = c->as_collider(); col && !c->destroyed() && col->is_2d() == is_2d) c->set_enabled(on);
}

hh::Object* MarkerOf(hh::Object* dot) { return dot ? dot->child(0) : nullptr; }

}  // namespace

void GameCol::reflect(hh::Reflect<GameCol>&) {}

void GameCol::on_trigger_enter_2d(hh::Collider& other) {
  hh::Object& other_marker = other.object();
  if (other_marker.tag() != object().tag()) return;
  hh::Object* my_dot = object().parent();
  auto* mine = my_dot ? my_dot->get_component<MatchingObjs>() : nullptr;
  // A dot that is drawing, or has drawn (its component is gone then), ignores the contact: it is
  // handled from the side of the marker that is entered.
  if (!mine || mine->LineStart) return;
  hh::Object* drawing_dot = other_marker.parent();
  auto* drawing = drawing_dot ? drawing_dot->get_component<MatchingObjs>() : nullptr;
  if (!drawing) {
    hh::log::info("dot drawing: '" + other_marker.path() + "' touched a dot but its dot draws no line");
    return;
  }
  MatchingObjs::FinalObject = other_marker.ref();
  MatchingObjs::FinalObjectSecond = object().ref();
  // Both markers must be recorded first: without them EnterCalled takes the call as a cancel and
  // destroys the line.
  drawing->EnterCalled();

  const int index = my_dot->sibling_index();
  std::string line = "Index";
  line += std::to_string(index);
  hh::log::info(line);
  ShapeMakerManager* manager = ShapeMakerManager::Find(engine_of(*this));
  hh::Object* shape = manager && manager->SelectedShape ? manager->SelectedShape.get() : my_dot->parent();
  hh::Object* reached = shape ? shape->child(static_cast<size_t>(index)) : nullptr;
  if (!reached) return;
  Unmark(drawing_dot);
  Unmark(reached);
  hh::Object* following = shape->child(static_cast<size_t>(index) + 1);
  // With five dots, reaching index 4 looks for child 5 and finds none.
  if (!following) {
    // The last dot: the figure is drawn. It ends as the traced outline does, with the picture.
    SoundManager::Effect(&SoundManager::CompletionSound);
    if (manager) manager->FinishDrawing();
    return;
  }
  hh::log::info(reached->name());
  // This sets LineStart on the dot reached, so later contacts entering its marker are ignored
  // above.
  if (auto* next = reached->get_component<MatchingObjs>()) next->setNewLinePosition(reached);
  hh::Object* previous = index > 0 ? shape->child(static_cast<size_t>(index) - 1) : nullptr;
  Switch(MarkerOf(reached), true, true);
  Switch(MarkerOf(following), true, true);
  Switch(reached, false, true);
  if (previous) {
    // Reaching index 3 turns off dot 2 and its marker, leaving markers 3 and 4 able to touch.
    Switch(previous, false, false);
    Switch(MarkerOf(previous), true, false);
  }
  Switch(reached, false, false);
  SoundManager::Effect(&SoundManager::CongratsSound);
  if (manager && manager->SmallPs) {
    manager->SmallPs->transform().set_position(reached->transform().position());
    manager->SmallPs->play();
  }
  MarkNext(following);
  hh::log::info("TriggerStay");
}

void GameCol::on_trigger_exit_2d(hh::Collider&) {
  hh::log::info("TriggerExit");
  MatchingObjs::FinalObject.reset();
  MatchingObjs::FinalObjectSecond.reset();
}

}  // namespace game
