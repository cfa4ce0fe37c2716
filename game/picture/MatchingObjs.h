// Dot drawing, on every dot: a press on the dot starts a line there whose free end and the dot's
// marker follow the finger anywhere on the screen; when the marker touches the next dot's marker
// (GameCol) the line is fixed between the two dots and a new one starts at once from the dot reached,
// so the child goes on without lifting the finger.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/types.h"

namespace game {

inline constexpr float kDotLineWidth = 0.1f;
inline constexpr int kDotLineOrder = 100;
inline constexpr int kLinesForFigure = 16;
inline constexpr hh::Vec3 kMarkerHome{0, 0, -2};  // a marker at rest on its dot
inline constexpr hh::Vec3 kMarkerCancelled{0, 0, 0.1f};

class MatchingObjs : public hh::Component {
 public:
  hh::Vec3 pos{0, 0, 0};                         // the pointer on the screen plane, every frame
  hh::Ref<hh::Object> startingPointPart1;        // the dot where the line in progress starts
  bool LineStart = false;                        // a line from this dot is in progress (stays on once fixed)
  hh::Ref<hh::Object> Line;                      // this dot's line object
  hh::Color Mat{0.231f, 0.165f, 0.102f, 1};      // the lines' colour
  static hh::Ref<hh::Object> FinalObject;        // during a contact: the marker that entered
  static hh::Ref<hh::Object> FinalObjectSecond;  // during a contact: the marker that was entered
  hh::Ref<hh::Object> MyLine;                    // the line while it is in progress

  void setNewLinePosition(hh::Object* NextObj);  // a line starts from NextObj
  void EnterCalled();                            // fixes the line at a contact, cancels it otherwise

  void start() override;
  void update() override;
  void on_pointer_down(const hh::PointerEvent&) override;
  static void reflect(hh::Reflect<MatchingObjs>& r);

 private:
  void StartLine(hh::Object* from);
  void MatchingObjsCompleted();
  hh::Object* Marker() const { return object().child(0); }
  hh::Vec3 SweptEnd(hh::Object* marker, hh::Vec3 to) const;
};

}  // namespace game
