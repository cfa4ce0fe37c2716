// Locked items and their rewarded unlock, in a small scene with a host manager for each of the
// two scenes' rules: online, offline and with no fill, across restarts on one data folder, with the
// child leaving under the video, and with the game killed right after the reward.
#include "game/shell/Celebration.h"
#include "game/shell/DragAndDrop.h"
#include "game/shell/LockedItems.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SoundManager.h"
#include "tests/game/ads/ads_support.h"
#include "tests/support/engine/kill.h"

namespace {

namespace sim = hh::sdk::ads;
using Scene = game::LockedItems::Scene;

// A manager as the exterior and interior ones take the locks on; the exterior's drags.
template <Scene S>
class LockHost : public std::conditional_t<S == Scene::Exterior, game::DragAndDropManager, game::SceneFlow>,
                 public game::LockedItems {
 public:
  static inline int SelectedLockNo = 0;
  static int& LockNumber(hh::Component&) { return SelectedLockNo; }
  LockHost() : LockedItems(*this, S, &LockNumber) {}
  void start() override {
    this->BindLoadingOverlay();
    if (S == Scene::Exterior) SelectedLockNo = 0;
    RestoreLocks();
  }
  void update() override {
    this->HandleBackKey("SelectionScene", true);
    if constexpr (S == Scene::Exterior) this->PointerStep();
  }
  static void reflect(hh::Reflect<LockHost>& r) {
    LockHost::reflect_flow(r);
    reflect_locks(r);
    r.on_reset([] { SelectedLockNo = 0; });
  }
};
using ExteriorHost = LockHost<Scene::Exterior>;
using InteriorHost = LockHost<Scene::Interior>;

hh::test::HarnessOptions Options(const std::string& data_dir, const std::string& network) {
  hh::test::HarnessOptions o;
  o.data_dir = data_dir;
  o.launch.ad_network = network;
  return o;
}

// One run of the game on the lock scene: made, optionally with the ads initialised.
class LockRun {
 public:
  explicit LockRun(const std::string& data_dir = ":memory:", Scene scene = Scene::Exterior,
                   const std::string& network = "online")
      : h(Options(data_dir, network)),
        file_(std::string(HH_TEST_DATA_DIR) +
              (scene == Scene::Exterior ? "/locks/LockTest.scene.json" : "/locks/LockTestInterior.scene.json")) {
    hh::register_type<ExteriorHost>("LockTestExterior");
    hh::register_type<InteriorHost>("LockTestInterior");
    EXPECT_TRUE(h->add_scene_file(file_));
    h.frames(2);
  }
  // The scene goes (all but what is kept across loads) and a new visit of it starts.
  void Revisit() {
    for (hh::Object* root : std::vector<hh::Object*>(h->roots()))
      if (!root->kept_across_loads()) h->destroy(root);
    h.frame();
    EXPECT_TRUE(h->add_scene_file(file_));
    h.frames(2);
  }
  void InitialiseAds() {
    game::MobAdsNetwork::instance->InitializeAds();
    h.seconds(1.5f);
  }
  game::LockedItems* locks() {
    hh::Object* m = h.find("Manager");
    for (auto& c : m->components())
      if (auto* l = dynamic_cast<game::LockedItems*>(c.get())) return l;
    return nullptr;
  }
  hh::Object* lock(const std::string& item) {
    hh::Object* i = h.find("Canvas/" + item);
    return i ? i->child(0) : nullptr;
  }
  hh::Object* item(const std::string& name) { return h.find("Canvas/" + name); }
  bool shown(const std::string& path) {
    hh::Object* o = h.find(path);
    return o && o->active_self();
  }
  // Usable by the scene's rule, with its lock hidden; or unusable, with its lock showing.
  bool usable(const std::string& item_name, Scene scene) {
    hh::Object* i = item(item_name);
    return scene == Scene::Exterior ? i->tag() == "SelectAble" : i->get_component<hh::Button>()->interactable;
  }
  bool unlocked(const std::string& item_name, Scene scene = Scene::Exterior) {
    return usable(item_name, scene) && !lock(item_name)->active_self();
  }
  bool locked(const std::string& item_name, Scene scene = Scene::Exterior) {
    return !usable(item_name, scene) && lock(item_name)->active_self();
  }
  bool card() {
    hh::Object* c = h.find("TestAds/FullScreenAd");
    return c && c->active_self();
  }
  void CloseCard() { h.click(h.find("TestAds/FullScreenAd/Panel/Close")); }
  // The cheers that have started in the scene, played or waiting.
  std::vector<game::Celebration*> cheers() {
    std::vector<game::Celebration*> out;
    h->for_each_object([&](hh::Object* o) {
      if (auto* c = o->get_component<game::Celebration>(); c && !o->destroyed()) out.push_back(c);
    });
    return out;
  }
  // Presses the lock on item, then the watch button of the offer.
  void Watch(const std::string& item_name) {
    h.click(lock(item_name));
    h.click(h.find("VideoAdPanel/Panel/Watch"));
  }

  hh::test::Harness h;

 private:
  std::string file_;
};

class Locks : public adtest::AdsFixture {};

TEST_F(Locks, WatchingTheVideoUnlocksTheItemForGoodAndAcrossRestarts) {
  hh::test::TempDir data;
  {
    LockRun run(data.path());
    run.InitialiseAds();
    for (const char* s : {"Swatch1", "Swatch2", "Swatch3", "Swatch4", "Swatch5"}) EXPECT_TRUE(run.locked(s)) << s;

    size_t clicks = run.h.sounds("click");
    run.h.click(run.lock("Swatch2"));
    EXPECT_TRUE(run.shown("VideoAdPanel"));
    EXPECT_EQ(run.locks()->selected_lock(), run.lock("Swatch2"));
    EXPECT_EQ(run.h.sounds("click"), clicks + 1);

    // The watch button hides the offer at once, before the video is up.
    run.h.click(run.h.find("VideoAdPanel/Panel/Watch"));
    EXPECT_FALSE(run.shown("VideoAdPanel"));
    run.h.frames(2);
    EXPECT_TRUE(run.card());
    EXPECT_TRUE(run.locked("Swatch2"));
    EXPECT_FALSE(run.h->store().has("5"));

    run.h.seconds(5.5f);  // the reward is earned
    EXPECT_EQ(run.h->store().get_int("5"), 1);
    EXPECT_TRUE(run.unlocked("Swatch2"));
    // Exactly one entry: the other locks are untouched.
    for (const char* key : {"3", "4", "Star", ""}) EXPECT_FALSE(run.h->store().has(key)) << key;
    for (const char* s : {"Swatch1", "Swatch3", "Swatch4", "Swatch5"}) EXPECT_TRUE(run.locked(s)) << s;
    run.CloseCard();
    run.h.frames(2);
    EXPECT_FALSE(run.card());
    EXPECT_TRUE(run.unlocked("Swatch2"));
  }
  {
    LockRun again(data.path());  // a later start of the program
    EXPECT_TRUE(again.unlocked("Swatch2"));
    for (const char* s : {"Swatch1", "Swatch3", "Swatch4", "Swatch5"}) EXPECT_TRUE(again.locked(s)) << s;
  }
}

// Only the value the reward writes opens a lock on the next visit: anything else found under its
// name (a store from another version, a value changed by hand) leaves the item locked.
TEST_F(Locks, OnlyAStoredOneOpensTheLockOnTheNextVisit) {
  const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {100, false}};
  for (auto [stored, opens] : cases) {
    SCOPED_TRACE(stored);
    LockRun run;
    ASSERT_TRUE(run.locked("Swatch2"));
    run.h->store().set_int("5", stored);
    run.Revisit();
    EXPECT_EQ(run.unlocked("Swatch2"), opens);
    EXPECT_EQ(run.locked("Swatch2"), !opens);
    EXPECT_TRUE(run.locked("Swatch1")) << "the other locks stay";
  }
}

TEST_F(Locks, AnUnlockedSwatchCanBeDraggedAtOnceAndALockedOneCannot) {
  LockRun run;
  run.InitialiseAds();
  auto* host = run.h.find("Manager")->get_component<ExteriorHost>();
  hh::Vec3 body = run.item("Swatch1")->transform().position() + hh::Vec3(-0.4f, -0.4f, 0);
  run.h.drag(body, body + hh::Vec3(0, 2, 0), 5);
  EXPECT_EQ(host->SelectedReference.get(), nullptr);
  run.h.release();
  run.Watch("Swatch1");
  run.h.seconds(5.6f);
  run.CloseCard();
  run.h.frames(2);
  run.h.drag(body, body + hh::Vec3(0, 2, 0), 5);
  EXPECT_EQ(host->SelectedReference.get(), run.item("Swatch1"));
  run.h.release();
}

TEST_F(Locks, TwoLocksOfOneNameOpenTogether) {
  LockRun run;
  run.InitialiseAds();
  run.Watch("Swatch1");
  run.h.seconds(5.6f);
  EXPECT_EQ(run.h->store().get_int("3"), 1);
  EXPECT_TRUE(run.unlocked("Swatch1"));
  EXPECT_TRUE(run.unlocked("Swatch3"));
  EXPECT_TRUE(run.locked("Swatch2"));
  // Both items cheer when the child is back, with one sound.
  run.CloseCard();
  run.h.frames(2);
  std::vector<game::Celebration*> cheers = run.cheers();
  ASSERT_EQ(cheers.size(), 2u);
  for (game::Celebration* c : cheers) EXPECT_TRUE(c->Played() && c->Stars()->is_playing());
  EXPECT_EQ(run.h.sounds("congrats"), 1u);
}

// The item a video opened cheers, stars from its middle and the congratulations sound together,
// as soon as the child is back from the video: not under the video, where no one would see it.
TEST_F(Locks, TheOpenedItemCheersOnceTheChildIsBackFromTheVideo) {
  for (Scene scene : {Scene::Exterior, Scene::Interior}) {
    SCOPED_TRACE(scene == Scene::Exterior ? "exterior" : "interior");
    LockRun run(":memory:", scene);
    run.InitialiseAds();
    run.Watch("Swatch2");
    run.h.seconds(5.5f);
    ASSERT_TRUE(run.unlocked("Swatch2", scene));
    ASSERT_TRUE(run.card());
    run.h.seconds(1.0f);
    EXPECT_EQ(run.h.sounds("congrats"), 0u) << "not under the video";
    ASSERT_EQ(run.cheers().size(), 1u);
    EXPECT_FALSE(run.cheers()[0]->Played());

    run.CloseCard();
    run.h.frames(2);
    EXPECT_EQ(run.h.sounds("congrats"), 1u);
    game::Celebration* cheer = run.cheers()[0];
    EXPECT_TRUE(cheer->Played());
    EXPECT_EQ(cheer->On(), run.item("Swatch2"));
    ASSERT_TRUE(cheer->Stars()->is_playing());
    const hh::Vec3 from = cheer->transform().position();
    hh::Object* item = run.item("Swatch2");
    EXPECT_TRUE(item->get_component<hh::RectTransform>()->contains_world(from)) << "from the item itself";
    EXPECT_GE(cheer->Stars()->particles().size(), 10u);

    run.h.seconds(2.0f);
    EXPECT_TRUE(run.cheers().empty()) << "gone once the stars have faded";
    EXPECT_EQ(run.h.sounds("congrats"), 1u);
  }
}

TEST_F(Locks, AVideoClosedBeforeTheRewardLeavesTheLockAndTheOfferOpensAgain) {
  LockRun run;
  run.InitialiseAds();
  run.Watch("Swatch2");
  run.h.seconds(2.0f);
  ASSERT_TRUE(run.card());
  run.CloseCard();
  run.h.seconds(6.0f);
  EXPECT_TRUE(run.locked("Swatch2"));
  EXPECT_FALSE(run.h->store().has("5"));
  EXPECT_FALSE(run.shown("NoInternetPanel"));
  run.h.click(run.lock("Swatch2"));
  EXPECT_TRUE(run.shown("VideoAdPanel"));
  // Closed without a video, by the cross or by the dimmed backdrop, once it has popped up.
  run.h.seconds(0.5f);
  run.h.click(run.h.find("VideoAdPanel/Panel/Close"));
  EXPECT_FALSE(run.shown("VideoAdPanel"));
  run.h.click(run.lock("Swatch2"));
  run.h.tap({-7.0f, -4.0f, 0});
  EXPECT_FALSE(run.shown("VideoAdPanel"));
  EXPECT_FALSE(run.card());
}

TEST_F(Locks, NoVideoFlashesTheNoInternetPanelAndTheItemStaysLocked) {
  struct Case {
    const char* mode;
    bool fail_show;  // loaded, but showing it fails
  };
  for (Case c : {Case{"offline", false}, Case{"no-fill", false}, Case{"online", true}}) {
    SCOPED_TRACE(c.mode);
    LockRun run(":memory:", Scene::Exterior, c.mode);
    run.InitialiseAds();
    sim::Simulation::set_fail_shows(c.fail_show);
    run.Watch("Swatch2");
    run.h.frames(2);  // a failed show comes back through the SDK's thread
    EXPECT_TRUE(run.shown("NoInternetPanel"));
    EXPECT_FALSE(run.card());
    run.h.seconds(0.35f);
    EXPECT_FALSE(run.shown("NoInternetPanel"));
    EXPECT_TRUE(run.locked("Swatch2"));
    EXPECT_FALSE(run.h->store().has("5"));
    sim::Simulation::set_fail_shows(false);
  }
}

TEST_F(Locks, ASecondFailureKeepsOnePendingHide) {
  // The interior's hide clicks, so the number of hides that ran can be heard.
  LockRun run(":memory:", Scene::Interior, "offline");
  run.InitialiseAds();
  run.Watch("Swatch2");
  run.h.seconds(0.2f);
  run.Watch("Swatch2");
  EXPECT_TRUE(run.shown("NoInternetPanel"));
  size_t clicks = run.h.sounds("click");
  run.h.seconds(0.2f);  // 0.4 s after the first failure, 0.2 s after the second
  EXPECT_TRUE(run.shown("NoInternetPanel"));
  EXPECT_EQ(run.h.sounds("click"), clicks);
  run.h.seconds(0.15f);
  EXPECT_FALSE(run.shown("NoInternetPanel"));
  run.h.seconds(1.0f);
  EXPECT_EQ(run.h.sounds("click"), clicks + 1) << "one hide, with its click";
}

TEST_F(Locks, TheInteriorRuleMakesTheButtonInteractableAndClosesItsOwnPanels) {
  hh::test::TempDir data;
  {
    LockRun run(data.path(), Scene::Interior);
    run.InitialiseAds();
    EXPECT_TRUE(run.locked("Swatch1", Scene::Interior));
    run.Watch("Swatch1");
    run.h.seconds(5.6f);
    EXPECT_TRUE(run.unlocked("Swatch1", Scene::Interior));
    EXPECT_TRUE(run.unlocked("Swatch3", Scene::Interior));
    run.CloseCard();
    run.h.frames(2);
    // The unlocked design can be clicked at once.
    int clicked = 0;
    run.item("Swatch1")->get_component<hh::Button>()->add_listener([&] { ++clicked; });
    run.h.click(run.item("Swatch1"));
    EXPECT_EQ(clicked, 1);

    // CloseVideoPanel closes the offer here, CloseNewVideoPanel the second panel.
    run.h.click(run.lock("Swatch2"));
    ASSERT_TRUE(run.shown("VideoAdPanel"));
    run.h->call(run.h.find("Manager"), "CloseVideoPanel");
    EXPECT_FALSE(run.shown("VideoAdPanel"));
    run.h->call(run.h.find("Manager"), "LockClicked");
    EXPECT_TRUE(run.shown("Canvas/VideoPanel"));
    run.h->call(run.h.find("Manager"), "CloseNewVideoPanel");
    EXPECT_FALSE(run.shown("Canvas/VideoPanel"));
  }
  LockRun again(data.path(), Scene::Interior);
  EXPECT_TRUE(again.unlocked("Swatch1", Scene::Interior));
  EXPECT_TRUE(again.locked("Swatch2", Scene::Interior));
}

TEST_F(Locks, TheExteriorsCloseVideoPanelClosesTheSecondPanel) {
  LockRun run;
  run.h->call(run.h.find("Manager"), "LockClicked");
  EXPECT_TRUE(run.shown("Canvas/VideoPanel"));
  run.h->call(run.h.find("Manager"), "CloseVideoPanel");
  EXPECT_FALSE(run.shown("Canvas/VideoPanel"));
}

TEST_F(Locks, LockClickedReadsTheNumberInTheLocksName) {
  LockRun run;
  hh::Object* manager = run.h.find("Manager");
  struct Case {
    const char* item;  // nullptr: nothing selected
    int expected;
    bool line;
  };
  ExteriorHost::SelectedLockNo = 7;
  for (Case c :
       {Case{"Swatch2", 5, false}, Case{"Swatch4", 5, true}, Case{nullptr, 5, false}, Case{"Swatch1", 3, false}}) {
    SCOPED_TRACE(c.item ? c.item : "nothing");
    hh::log::clear();
    run.h->events().set_selected(c.item ? run.lock(c.item) : nullptr);
    size_t clicks = run.h.sounds("click");
    run.h->call(manager, "LockClicked");
    EXPECT_EQ(ExteriorHost::SelectedLockNo, c.expected);
    EXPECT_EQ(run.h.sounds("click"), clicks + 1);
    EXPECT_TRUE(run.shown("Canvas/VideoPanel"));
    size_t lines = 0;
    for (auto& l : run.h.log()) lines += l.find("locks:") == 0 ? 1 : 0;
    EXPECT_EQ(lines, c.line ? 1u : 0u);
    if (c.line) {
      EXPECT_TRUE(run.h.logged("locks: lock 'Star' is not named by a number; SelectedLockNo stays 5"));
    }
  }
  // WatchVideo only clicks.
  size_t clicks = run.h.sounds("click");
  run.h->call(manager, "WatchVideo");
  EXPECT_EQ(run.h.sounds("click"), clicks + 1);
  EXPECT_FALSE(run.card());
}

TEST_F(Locks, AnOfferWithNoLockChosenShowsNoVideoAndStoresNothing) {
  LockRun run;
  run.InitialiseAds();
  hh::Object* manager = run.h.find("Manager");
  run.h->events().set_selected(nullptr);
  run.h->call(manager, "ShowVideoAdPanel");
  EXPECT_TRUE(run.shown("VideoAdPanel"));
  run.h.click(run.h.find("VideoAdPanel/Panel/Watch"));
  run.h.seconds(6.0f);
  EXPECT_FALSE(run.card());
  EXPECT_FALSE(run.h->store().has(""));
  EXPECT_TRUE(run.locked("Swatch2"));
}

TEST_F(Locks, TheRewardIsStoredAfterTheChildLeftTheSceneUnderTheVideo) {
  hh::test::TempDir data;
  {
    LockRun run(data.path());
    run.InitialiseAds();
    run.Watch("Swatch2");
    run.h.frames(2);
    ASSERT_TRUE(run.card());
    // The scene is left while the video plays (the back key cannot: the video holds it).
    run.h->call(run.h.find("Manager"), "LoadSelectedLevel", std::string("SelectionScene"));
    run.h.seconds(3.3f);
    ASSERT_EQ(run.h->scene_name(), "SelectionScene");
    EXPECT_EQ(run.h.find("Manager")->get_component<ExteriorHost>(), nullptr);
    EXPECT_FALSE(run.h->store().has("5"));
    run.h.seconds(2.5f);  // the reward, with the lock scene gone
    EXPECT_EQ(run.h->store().get_int("5"), 1);
    run.CloseCard();
    run.h.seconds(1.0f);
    EXPECT_EQ(run.h->scene_name(), "SelectionScene");
    EXPECT_EQ(run.h.sounds("congrats"), 0u) << "no cheer where the item is not";
    EXPECT_TRUE(run.cheers().empty());
  }
  LockRun again(data.path());
  EXPECT_TRUE(again.unlocked("Swatch2"));
  EXPECT_TRUE(again.locked("Swatch1"));
}

// The reward comes while the overlay leads away and the child closes the video before the next
// scene is there: the cheer waits behind the overlay and goes with the scene, unheard.
TEST_F(Locks, ARewardWhileTheChildIsLeavingCheersNowhere) {
  LockRun run;
  run.InitialiseAds();
  run.Watch("Swatch2");
  run.h.seconds(3.0f);
  ASSERT_TRUE(run.card());
  // Under the video, late (the system leads away; the back key cannot, the video holds it): the
  // scene change is under way when the reward comes.
  run.h->call(run.h.find("Manager"), "LoadSelectedLevel", std::string("SelectionScene"));
  run.h.seconds(2.3f);
  ASSERT_EQ(run.h->store().get_int("5"), 1);
  ASSERT_NE(run.h->scene_name(), "SelectionScene");
  run.CloseCard();
  run.h.frames(3);
  EXPECT_EQ(run.h.sounds("congrats"), 0u) << "the overlay is up";
  run.h.seconds(1.5f);
  ASSERT_EQ(run.h->scene_name(), "SelectionScene");
  EXPECT_EQ(run.h.sounds("congrats"), 0u);
  EXPECT_TRUE(run.cheers().empty());
}

TEST_F(Locks, ARewardAfterTheSceneWasOpenedAgainOpensTheLockOfTheNewVisit) {
  LockRun run;
  run.InitialiseAds();
  run.Watch("Swatch2");
  run.h.frames(2);
  ASSERT_TRUE(run.card());
  run.Revisit();  // restored before the reward: still locked
  EXPECT_TRUE(run.locked("Swatch2"));
  run.h.seconds(5.0f);
  EXPECT_EQ(run.h->store().get_int("5"), 1);
  EXPECT_TRUE(run.unlocked("Swatch2"));
  EXPECT_TRUE(run.locked("Swatch1"));
  run.CloseCard();
  run.h.frames(2);
  EXPECT_EQ(run.h.sounds("congrats"), 1u) << "the child sees it open here";
}

TEST_F(Locks, TheUnlockSurvivesAKillRightAfterTheReward) {
  hh::test::TempDir data;
  // The child plays until the reward is stored, says so, then is killed.
  char c = hh::test::RunThenKill([&] {
    LockRun run(data.path());
    run.InitialiseAds();
    run.Watch("Swatch2");
    for (int i = 0; i < 600 && run.h->store().get_int("5") != 1; ++i) run.h.frame();
    return run.h->store().get_int("5") == 1 ? 'w' : 'x';
  });
  ASSERT_EQ(c, 'w');
  LockRun again(data.path());
  EXPECT_TRUE(again.unlocked("Swatch2"));
  EXPECT_TRUE(again.locked("Swatch1"));
}

}  // namespace
