// The houses the child has finished, on the home screen: the newest in a small wooden frame beside
// the house, and, when the frame is tapped, a gallery of every kept picture (HousePhotos) that the
// child goes through with two big arrows or a swipe, the dots below saying which one shows. The
// back key, or the close button, closes the gallery, and that press does nothing else.
#pragma once
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"

namespace game {

class HouseGallery : public hh::Component {
 public:
  hh::Ref<hh::Object> Frame;        // the small frame (a button calling OpenGallery); hidden with no picture
  hh::Ref<hh::Image> FramePicture;  // the newest picture, inside it
  hh::Ref<hh::Object> Gallery;      // the whole gallery, hidden until opened
  hh::Ref<hh::Object> Board;        // the board that comes in
  hh::Ref<hh::Image> Shown;         // the picture shown large
  hh::Ref<hh::Object> Dots;         // filled with one dot per picture
  hh::Ref<hh::Object> CoveredBy;    // a panel drawn under this canvas (the privacy text): while it
                                    // shows, the frame hides and cannot be tapped
  hh::SpriteRef DotSprite = nullptr;
  hh::SpriteRef DotOnSprite = nullptr;
  float DotSpacing = 0.5f;
  float DotSize = 0.32f;
  float SwipeDistance = 1.2f;  // world units across before a slide counts as a swipe

  // The number of the newest picture the frame has greeted (HousePhotos::Entry::number): a newer
  // one is the child's new house, and the frame cheers as it lands.
  static constexpr const char* kNewestSeenKey = "NewestPictureSeen";

  void OpenGallery();
  void CloseGallery();
  void ShowNext();      // the newer picture (after the newest, the oldest again)
  void ShowPrevious();  // the older picture (before the oldest, the newest again)
  bool IsOpen() const;
  int Current() const { return current_; }
  size_t Count() const { return pictures_.size(); }
  hh::SpriteRef CurrentSprite() const;

  void start() override;
  void update() override;
  void on_disable() override;
  static void reflect(hh::Reflect<HouseGallery>& r);

 private:
  void Refresh(bool all);               // the newest picture (or all of them), the frame with the newest
  void GreetNewPicture();               // stars and the cheer on the frame, if its picture is new here
  void Show(int index, int from_side);  // from_side: -1 slides in from the left, 1 from the right, 0 pops
  void MakeDots();
  void GiveBackKey();

  std::vector<hh::SpriteRef> pictures_;  // oldest first
  int current_ = -1;
  int backToken_ = 0;
  bool swiping_ = false;
  bool frameHidden_ = false;  // the frame hidden under CoveredBy, shown again when it goes
  hh::Vec3 swipeFrom_{0};
};

}  // namespace game
