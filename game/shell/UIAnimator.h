// Plays tweens described in the scene file on a UI object: moves, turns and scale changes from a
// start value to an end value after a delay. Descriptions marked OnStartPlay run at every enable.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/time/easing.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"

namespace game {

enum class TweenType : int { position = 0, rotation = 1, scale = 2 };

struct TweenProperties {
  TweenType tweenType = TweenType::position;
  hh::Vec3 initialVector{0, 0, 0};
  hh::Vec3 finalVector{0, 0, 0};
  float waitInStart = 0;
  float time = 1;
  hh::Ease animationType = hh::Ease::InOutBack;
  bool OnStartPlay = false;
  bool SuddenMove = false;
  static void reflect(hh::RecordReflect<TweenProperties>& r);
};

class UIAnimator : public hh::Component {
 public:
  std::vector<TweenProperties> tweenProperties;

  void PlayTween(int i);
  // Plays description i of o's animator; nothing if o is gone or has none.
  static void PlayOn(hh::Object* o, int i);
  void on_enable() override;
  static void reflect(hh::Reflect<UIAnimator>& r);

 private:
  hh::Sequence TweenPosition(TweenProperties p);
  hh::Sequence TweenRotation(TweenProperties p);
  hh::Sequence TweenScale(TweenProperties p);
  // A new move, turn or scale takes over from this animator's own earlier one of the same kind, so
  // that two tweens never write the same property (a pop played again starts again from the top).
  enum Channel { kMoveX, kMoveY, kMoveZ, kTurn, kScale, kChannels };
  void Take(Channel c, hh::TweenId id);
  hh::Ref<hh::RectTransform> rectTransform;
  hh::TweenId running_[kChannels]{};
};

}  // namespace game

template <>
struct hh::EnumNames<game::TweenType> {
  static const std::vector<std::pair<std::string, int>>& get() {
    static const std::vector<std::pair<std::string, int>> v{{"position", 0}, {"rotation", 1}, {"scale", 2}};
    return v;
  }
};
