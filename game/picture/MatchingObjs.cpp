#include "game/picture/MatchingObjs.h"

#include <string>
#include <utility>

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/picture/NextMark.h"
#include "game/picture/ShapeMakerManager.h"
#include "game/shell/DragAndDrop.h"

namespace game {

hh::Ref<hh::Object> MatchingObjs::FinalObject;
hh::Ref<hh::Object> MatchingObjs::FinalObjectSecond;

void MatchingObjs::reflect(hh::Reflect<MatchingObjs>& r) {
  r.field("Mat", &MatchingObjs::Mat).field("LineStart", &MatchingObjs::LineStart);
  r.op("setNewLinePosition", &MatchingObjs::setNewLinePosition).op("EnterCalled", &MatchingObjs::EnterCalled);
  r.on_reset([] {
    FinalObject.reset();
    FinalObjectSecond.reset();
  });
}

void MatchingObjs::start() {
  // The dot to press first is marked from the start.
  if (auto* box = get_component<hh::BoxCollider>(); box && box->enabled()) MarkNext(&object());
}

void MatchingObjs::on_pointer_down(const hh::PointerEvent&) {
  StartLine(&object());
  if (!LineStart) return;
  // The line is on its way: the dot to reach is marked now.
  Unmark(&object());
  if (hh::Object* figure = object().parent())
    MarkNext(figure->child(static_cast<size_t>(object().sibling_index()) + 1));
}

void MatchingObjs::setNewLinePosition(hh::Object* NextObj) { StartLine(NextObj); }

void MatchingObjs::StartLine(hh::Object* from) {
  hh::log::info(std::string("Yes ") + (ShapeMakerManager::LinesAllowed ? "True" : "False"));
  if (!ShapeMakerManager::LinesAllowed || !from) return;
  hh::log::info("IN Mouse Down");
  // A second press while the line is still being drawn starts it again: the first one goes, so
  // that no loose line is left on the screen.
  if (hh::Object* old = MyLine.get()) engine_of(*this).destroy(old);
  hh::Object* lines = engine_of(*this).find("Lines");
  if (!lines) hh::log::warning("dot drawing: no object named 'Lines' in the scene; the line is put at the top");
  hh::Object* line = engine_of(*this).create_object("Line", lines);
  auto* lr = line->add_component<hh::LineRenderer>();
  lr->color = Mat;
  lr->width = kDotLineWidth;
  lr->sorting_order = kDotLineOrder;
  lr->cap = hh::LineCap::Round;
  lr->use_world_space = true;
  Line = line->ref();
  startingPointPart1 = from->ref();
  const hh::Vec3 at = from->transform().position();
  lr->points = {at, at};  // the free end starts on the dot and follows the finger from the next frame
  MyLine = line->ref();
  LineStart = true;
}

void MatchingObjs::update() {
  hh::Input& in = engine_of(*this).input();
  if (hh::Camera* cam = engine_of(*this).main_camera()) {
    pos = cam->screen_to_world(in.pointer_position());
    pos.z = 0;
  }
  if (!ShapeMakerManager::LinesAllowed || !in.pointer_held() || !LineStart) return;
  hh::Vec3 end = pos;
  if (hh::Object* marker = Marker()) {
    end = SweptEnd(marker, pos);
    marker->transform().set_position(end);
  }
  if (hh::Object* line = Line.get())
    if (auto* lr = line->get_component<hh::LineRenderer>()) lr->set_position(1, end);
  hh::log::info(object().name());
}

// A quick stroke may carry the marker past the next dot's marker between two frames: it then stops
// on that marker for this frame, so that the two touch, and follows the finger again from the dot
// reached.
hh::Vec3 MatchingObjs::SweptEnd(hh::Object* marker, hh::Vec3 to) const {
  auto* own = marker->get_component<hh::BoxCollider2D>();
  hh::Object* figure = object().parent();
  if (!own || !own->active_and_enabled() || !figure) return to;
  hh::Vec3 from = marker->transform().position();
  hh::Vec3 mn, mx;
  own->world_bounds(mn, mx);
  const hh::Vec2 half = hh::Vec2(mx - mn) * 0.5f;
  const hh::Vec3 centre = (mn + mx) * 0.5f - from;
  std::optional<float> best;
  for (hh::Object* dot : figure->children()) {
    hh::Object* other = dot == &object() ? nullptr : dot->child(0);
    auto* box = other ? other->get_component<hh::BoxCollider2D>() : nullptr;
    if (!box || !box->active_and_enabled() || other->tag() != marker->tag()) continue;
    hh::Vec3 omn, omx;
    box->world_bounds(omn, omx);
    std::optional<float> t = SweptOver(from + centre, hh::Vec3(to.x, to.y, from.z) + centre, half, omn, omx);
    if (t && (!best || *t < *best)) best = t;
  }
  if (!best) return to;
  hh::Vec3 at = from + (to - from) * *best;
  return {at.x, at.y, to.z};
}

void MatchingObjs::EnterCalled() {
  if (!ShapeMakerManager::LinesAllowed || !LineStart) return;
  hh::Object* marker = Marker();
  hh::Object* entered = FinalObjectSecond.get();
  if (FinalObject && entered) {
    hh::Object* drawing_dot = FinalObject->parent();
    hh::Object* reached_dot = entered->parent();
    hh::log::info(FinalObject->name() + " " + entered->name());
    if (hh::Object* line = Line.get()) {
      if (auto* lr = line->get_component<hh::LineRenderer>(); lr && drawing_dot && reached_dot) {
        lr->set_position_count(2);
        lr->set_position(0, reached_dot->transform().position());
        lr->set_position(1, drawing_dot->transform().position());
      }
      MyLine.reset();
      std::string name = "L";  // appended, not "L" + ...: GCC 12 at -O3 warns falsely on that form
      name += std::to_string(ShapeMakerManager::LinesCounter);
      line->set_name(std::move(name));
    }
    ++ShapeMakerManager::LinesCounter;
    hh::log::info((drawing_dot ? drawing_dot->name() : std::string("?")) + " " +
                  (reached_dot ? reached_dot->name() : std::string("?")));
    object().destroy_component(this);  // this dot never draws again
    if (marker) marker->transform().set_local_position(kMarkerHome);
    entered->transform().set_local_position(kMarkerHome);
    hh::log::info(std::to_string(ShapeMakerManager::LinesCounter));
    if (ShapeMakerManager::LinesCounter == kLinesForFigure) {
      hh::log::info("IN IF Condition");
      MatchingObjsCompleted();
    }
    FinalObject.reset();
    FinalObjectSecond.reset();
    return;
  }
  // No contact: the line in progress goes.
  startingPointPart1.reset();
  LineStart = false;
  if (hh::Object* line = Line.get()) {
    if (auto* lr = line->get_component<hh::LineRenderer>()) {
      lr->set_position(0, hh::Vec3(0));
      lr->set_position(1, hh::Vec3(0));
    }
    engine_of(*this).destroy(line);
  }
  Line.reset();
  MyLine.reset();
  if (marker) marker->transform().set_local_position(kMarkerCancelled);
}

void MatchingObjs::MatchingObjsCompleted() {
  hh::log::info("in co");
  hh::log::info("Completed");
}

}  // namespace game
