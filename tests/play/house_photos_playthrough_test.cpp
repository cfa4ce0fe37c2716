// The pictures of finished houses in play: the exterior finished by the demo's child leaves one
// picture of the house as it stood, with its walls and without the screen's buttons; the home
// screen shows the newest in its frame, and the gallery opens, goes through the pictures with the
// arrows and a swipe, and closes with the back key without the exit dialog.
#include <filesystem>

#include "engine/backends/sdl/sdl_platform.h"
#include "game/demo/DemoScript.h"
#include "game/demo/ExteriorDemo.h"
#include "game/demo/InteriorDemo.h"
#include "game/exterior/HouseExteriorManager.h"
#include "game/shell/Celebration.h"
#include "game/shell/ExitPopUp.h"
#include "game/shell/HouseGallery.h"
#include "game/shell/HousePhotos.h"
#include "tests/play/play_script.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using game::HouseGallery;
using game::HousePhotos;
using hh::Object;
using hh::Picture;
using hh::Vec3;
using hh::test::Harness;
using hh::test::TempDir;

hh::test::HarnessOptions KeepingIn(const std::string& dir) {
  hh::test::HarnessOptions o;
  o.data_dir = dir;
  return o;
}

// A returning player's game that draws pictures as the real one does.
void Boot(Harness& h) {
  h->renderer().set_pictures(hh::sdl::make_picture_backend());
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
}

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s : {0, 8, 16})
    d = std::max(d, std::abs(static_cast<int>((a >> s) & 255u) - static_cast<int>((b >> s) & 255u)));
  return d;
}

// The pixel of a picture of width x height where the world point shows.
uint32_t PixelAt(Harness& h, const Picture& p, Vec3 world) {
  hh::ViewMapping v = hh::ViewMapping::of(h->main_camera(), p.width, p.height);
  hh::Vec2 px = v.to_pixels(world);
  return p.at(std::clamp(static_cast<int>(px.x), 0, p.width - 1), std::clamp(static_cast<int>(px.y), 0, p.height - 1));
}

// Every object of the scene but `keep` and what is above or under it: the scene with only it.
std::vector<const Object*> AllBut(Harness& h, const Object* keep) {
  std::vector<const Object*> out;
  h->for_each_object([&](Object* o) {
    bool related = false;
    for (const Object* a = keep; a && !related; a = a->parent()) related = a == o;
    for (const Object* a = o; a && !related; a = a->parent()) related = a == keep;
    if (!related) out.push_back(o);
  });
  return out;
}

void FinishTheExterior(Harness& h) {
  ASSERT_TRUE(h.load("HouseExterior"));
  h.seconds(2.7f);
  ASSERT_TRUE(play_test::PlayScript(h, game::autoplay::PlanExterior, 200, play_test::Lift::Finger));
  h.seconds(2.0f);
}

TEST(HousePhotosPlay, AFinishedExteriorLeavesOnePictureOfItsWallsWithoutTheButtons) {
  TempDir dir;
  Harness h(KeepingIn(dir.path()));
  Boot(h);
  FinishTheExterior(h);
  auto* m = h->find_component<game::HouseExteriorManager>();
  ASSERT_NE(m, nullptr);
  const std::string folder = HousePhotos::Folder(h.engine());
  const auto kept = HousePhotos::List(folder);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
  Picture photo;
  ASSERT_TRUE(hh::sdl::read_png(kept[0].file, photo));
  EXPECT_EQ(photo.width, HousePhotos::kMaxWidth);

  // The house's wall as the scene draws it, alone at the zoomed-out place it has now: the picture
  // was taken as the zoom began, so the wall's pixels there are compared against the wall drawn
  // where it was, from the same scene put back.
  Object* wall = m->HouseWall.get();
  Object* house = m->House.get();
  const Vec3 now_pos = house->transform().position(), now_scale = house->transform().local_scale();
  house->transform().set_position({0, 0, now_pos.z});  // where the zoom began (zoomed in)
  house->transform().set_local_scale({1, 1, 1});
  Picture alone;
  ASSERT_TRUE(h->renderer().picture(photo.width, photo.height, AllBut(h, wall), alone));
  house->transform().set_position(now_pos);
  house->transform().set_local_scale(now_scale);
  const uint32_t sky = alone.at(2, 2);
  int wall_pixels = 0, same = 0;
  for (int y = 0; y < alone.height; y += 3)
    for (int x = 0; x < alone.width; x += 3) {
      if (Distance(alone.at(x, y), sky) < 8) continue;
      ++wall_pixels;
      same += Distance(alone.at(x, y), photo.at(x, y)) < 12;
    }
  ASSERT_GT(wall_pixels, 1000);
  EXPECT_GT(same, wall_pixels / 2) << "the wall shows in the picture, where the windows and door leave it";

  // A picture taken now, with Home, Next, Reload and the picture button in their places: where the
  // screen shows them, the picture shows what is behind them.
  m->DoneFencing();
  h.frame();
  const auto now = HousePhotos::List(folder);
  ASSERT_EQ(now.size(), 2u);
  Picture later, screen;
  ASSERT_TRUE(hh::sdl::read_png(now.back().file, later));
  ASSERT_TRUE(h->renderer().picture(later.width, later.height, {}, screen));
  for (Object* b : {m->Home.get(), m->Next.get(), m->Reload.get(), m->MakePictureButton.get()}) {
    ASSERT_TRUE(b->active_in_hierarchy()) << b->name();
    const Vec3 c = b->transform().position();
    for (Vec3 off : {Vec3(0, 0, 0), Vec3(-0.3f, 0.1f, 0), Vec3(0.3f, -0.1f, 0)})
      EXPECT_GT(Distance(PixelAt(h, screen, c + off), PixelAt(h, later, c + off)), 30) << b->name();
  }
}

TEST(HousePhotosPlay, AFurnishedRoomIsKeptBesideTheHousesWithoutItsPanelsAndShowsAtHome) {
  TempDir dir;
  Harness h(KeepingIn(dir.path()));
  Boot(h);
  h.seconds(1.5f);
  ASSERT_TRUE(h.load("HouseInterior"));
  ASSERT_TRUE(play_test::PlayScript(h, game::autoplay::PlanInterior, 200));
  const auto kept = HousePhotos::List(HousePhotos::Folder(h.engine()));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].kind, HousePhotos::Kind::Room);
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
  Picture room;
  ASSERT_TRUE(hh::sdl::read_png(kept[0].file, room));
  // Where the piece buttons and the Done button are on the screen, the picture shows the room. The
  // piece buttons have shrunk away by now: one is put back for the comparison.
  Object* done = h.find("Top/Done");
  Object* sofa_button = h.find("Canvas2/SofaButton");
  ASSERT_TRUE(done && sofa_button);
  h->tweens().cancel_all(sofa_button);
  sofa_button->transform().set_local_scale({1, 1, 1});
  Picture screen;
  ASSERT_TRUE(h->renderer().picture(room.width, room.height, {}, screen));
  for (Object* b : {done, sofa_button})
    EXPECT_GT(Distance(PixelAt(h, screen, b->transform().position()), PixelAt(h, room, b->transform().position())), 30)
        << b->name();
  // Home shows it as the newest.
  h->load_scene_now("Main");
  h.seconds(1.0f);
  auto* g = h->find_component<HouseGallery>();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(g->Frame->active_in_hierarchy());
  ASSERT_NE(g->FramePicture->sprite, nullptr);
  EXPECT_EQ(g->FramePicture->sprite->pixels->width, HousePhotos::kMaxWidth);
}

// A picture of one plain colour in the folder, as the house numbered `number`.
void PlainPicture(Harness& h, int number, uint32_t colour) {
  const std::string folder = HousePhotos::Folder(h.engine());
  fs::create_directories(folder);
  Picture p;
  p.width = 64;
  p.height = 36;
  p.argb.assign(64 * 36, colour);
  ASSERT_TRUE(
      hh::sdl::write_png((fs::path(folder) / HousePhotos::FileName(HousePhotos::Kind::House, number)).string(), p));
}

// Three pictures of plain colours in the folder, oldest first: red, green, blue.
void ThreePictures(Harness& h) {
  const uint32_t colours[] = {0xffe0664au, 0xff4caf50u, 0xff3d8bffu};
  for (int i = 0; i < 3; ++i) PlainPicture(h, i + 1, colours[i]);
}

uint32_t Colour(hh::SpriteRef s) { return s && s->pixels ? s->pixels->at(5, 5) : 0; }

// The home screen of a player with three houses kept in `dir`; its gallery, the frame showing.
HouseGallery* HomeWithThreeHouses(Harness& h) {
  h->renderer().set_pictures(hh::sdl::make_picture_backend());
  ThreePictures(h);
  Boot(h);
  h.seconds(1.5f);
  auto* g = h->find_component<HouseGallery>();
  EXPECT_NE(g, nullptr);
  if (g) {
    EXPECT_TRUE(g->Frame->active_in_hierarchy());
  }
  return g;
}

TEST(HousePhotosPlay, TheHomeScreenShowsTheNewestAndTheGalleryGoesThroughThemAndCloses) {
  TempDir dir;
  Harness h(KeepingIn(dir.path()));
  HouseGallery* g = HomeWithThreeHouses(h);
  ASSERT_NE(g, nullptr);
  Object* frame = g->Frame.get();
  EXPECT_EQ(Colour(g->FramePicture->sprite), 0xff3d8bffu) << "the newest in the frame";
  EXPECT_FALSE(g->IsOpen());

  h.click(frame);
  ASSERT_TRUE(g->IsOpen());
  EXPECT_EQ(Colour(g->Shown->sprite), 0xff3d8bffu);
  EXPECT_EQ(g->Dots->child_count(), 3u);
  Object* gallery = g->Gallery.get();
  Object* previous = h.find("Photos/Gallery/Previous");
  Object* next = h.find("Photos/Gallery/Next");
  h.seconds(0.5f);
  h.click(previous);
  EXPECT_EQ(Colour(g->Shown->sprite), 0xff4caf50u);
  h.seconds(0.5f);
  // The finger pulls the newer one in from the right, the older from the left; it wraps round.
  struct Swipe {
    float dx;
    uint32_t shows;
  };
  for (Swipe s : {Swipe{-3, 0xff3d8bffu}, Swipe{-3, 0xffe0664au}, Swipe{3, 0xff3d8bffu}}) {
    h.drag({1.5f - s.dx / 2, -0.5f, 0}, {1.5f + s.dx / 2, -0.5f, 0}, 10);
    h.release();
    EXPECT_EQ(Colour(g->Shown->sprite), s.shows) << s.dx;
    h.seconds(0.4f);
  }
  // A short slide or one up and down is no swipe.
  h.drag({0, -2.5f, 0}, {0.5f, 0.5f, 0}, 10);
  h.release();
  EXPECT_EQ(Colour(g->Shown->sprite), 0xff3d8bffu);
  h.click(next);
  EXPECT_EQ(Colour(g->Shown->sprite), 0xffe0664au) << "after the newest, the oldest";
  h.tap({0, -1.05f, 0});  // where the Play button is, under the gallery
  h.seconds(3.3f);
  EXPECT_EQ(h->scene_name(), "Main") << "presses in the gallery reach nothing under it";
  EXPECT_TRUE(g->IsOpen());

  // The back key closes it, and that press does nothing else; the next one is the screen's own.
  auto* exit = h->find_component<game::ExitPopUp>();
  ASSERT_NE(exit, nullptr);
  h.back();
  h.frames(2);
  EXPECT_FALSE(g->IsOpen());
  EXPECT_FALSE(gallery->active_self());
  EXPECT_FALSE(exit->ExitPopBg->active_in_hierarchy());
  h.back();
  h.frames(2);
  EXPECT_TRUE(exit->ExitPopBg->active_in_hierarchy()) << "the back key is the screen's again";
  exit->NoButton();
  h.frames(2);

  // The close button closes it too.
  h.click(frame);
  ASSERT_TRUE(g->IsOpen());
  h.click(h.find("Photos/Gallery/Close"));
  EXPECT_FALSE(g->IsOpen());
}

// A house the home screen has not shown yet is greeted as its frame lands: stars from the frame and
// the cheer, once. A child who leaves before it lands is greeted on the next visit.
TEST(HousePhotosPlay, ANewPictureIsGreetedWithStarsAndTheCheerOnceAsTheFrameLands) {
  TempDir dir;
  Harness h(KeepingIn(dir.path()));
  h->renderer().set_pictures(hh::sdl::make_picture_backend());
  ThreePictures(h);
  Boot(h);
  const size_t before = h.sounds("congrats");
  auto cheer_on = [&](Object* o) -> game::Celebration* {
    game::Celebration* found = nullptr;
    h->for_each_object([&](Object* x) {
      if (auto* c = x->get_component<game::Celebration>(); c && !x->destroyed() && c->On() == o) found = c;
    });
    return found;
  };
  auto* g = h->find_component<HouseGallery>();
  ASSERT_NE(g, nullptr);
  h.seconds(0.8f);
  EXPECT_EQ(h.sounds("congrats"), before) << "the frame is still coming in";
  h.seconds(0.6f);
  EXPECT_EQ(h.sounds("congrats"), before + 1);
  game::Celebration* cheer = cheer_on(g->Frame.get());
  ASSERT_NE(cheer, nullptr);
  EXPECT_TRUE(cheer->Played());
  EXPECT_TRUE(cheer->Stars()->is_playing());
  EXPECT_EQ(h->store().get_int(HouseGallery::kNewestSeenKey), 3);

  struct Visit {
    int new_picture;  // 0: none
    float stay;       // seconds on the home screen
    bool cheers;
  };
  const Visit visits[] = {{0, 2.0f, false}, {4, 2.0f, true}, {5, 0.5f, false}, {0, 2.0f, true}, {0, 2.0f, false}};
  for (size_t i = 0; i < std::size(visits); ++i) {
    SCOPED_TRACE(testing::Message() << "visit " << i + 2);
    const Visit& v = visits[i];
    if (v.new_picture) PlainPicture(h, v.new_picture, 0xffffd23fu);
    const size_t cheers = h.sounds("congrats");
    ASSERT_TRUE(h.load("Main"));
    h.seconds(v.stay);
    EXPECT_EQ(h.sounds("congrats"), cheers + (v.cheers ? 1 : 0));
    ASSERT_TRUE(h.load("SelectionScene"));
    h.seconds(1.5f);
    EXPECT_EQ(h.sounds("congrats"), cheers + (v.cheers ? 1 : 0)) << "nothing follows the child out";
  }
  EXPECT_EQ(h->store().get_int(HouseGallery::kNewestSeenKey), 5);
}

// The privacy text is read with nothing of the child's over it: the frame hides while it shows, a
// tap where it was opens no gallery on top of the text, and it is back once the text is closed.
TEST(HousePhotosPlay, ThePrivacyTextHidesTheFrameUntilItIsClosed) {
  TempDir dir;
  Harness h(KeepingIn(dir.path()));
  HouseGallery* g = HomeWithThreeHouses(h);
  ASSERT_NE(g, nullptr);
  Object* frame = g->Frame.get();
  const hh::Vec3 at = frame->transform().position();
  h.click(h.button_for("PrivacyBtn"));
  h.frame();
  EXPECT_FALSE(frame->active_self());
  h.tap({at.x, at.y, 0});
  EXPECT_FALSE(g->IsOpen());
  g->OpenGallery();
  EXPECT_FALSE(g->IsOpen()) << "not even when asked";
  h.click(h.button_for("PrivacyOkBtn"));
  h.frame();
  EXPECT_TRUE(frame->active_self());
}

TEST(HousePhotosPlay, WithNoPictureTheFrameIsNotThere) {
  TempDir dir;
  Harness h(KeepingIn(dir.path()));
  Boot(h);
  h.seconds(1.0f);
  auto* g = h->find_component<HouseGallery>();
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->Frame->active_in_hierarchy());
  g->OpenGallery();
  EXPECT_FALSE(g->IsOpen());
}

}  // namespace
