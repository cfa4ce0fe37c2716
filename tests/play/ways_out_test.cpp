// Every way out of the game waits behind the parental gate. Each known way is walked twice: by a
// child, who taps a wrong number and is back in the game with nothing opened, and by a grown-up,
// who answers and gets exactly the page asked for. Then every button of every shipped scene is
// pressed, and every button those presses bring up, by a child who never answers the gate: no
// address is opened at all.
#include <functional>
#include <set>

#include "engine/app/services.h"
#include "engine/loop/engine.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/game.h"
#include "game/shell/GrownUpsCorner.h"
#include "game/shell/ParentalGate.h"
#include "sdk/rating/rating.h"
#include "tests/game/shell/gate_fixture.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using game::ParentalGate;
using hh::test::Harness;
namespace rating = hh::sdk::rating;

const std::string kStore = "market://details?id=com.hammerhouse.kids";
const std::string kPrivacy = "https://www.hammerhouse-kids.example/privacy";

void Click(Harness& h, const std::string& path) {
  h.click(h.find(path));
  h.seconds(0.5f);  // whatever it opened has come in
}

struct Way {
  const char* name;
  bool first_run;                           // the consent question still unanswered
  std::function<void(Harness&)> to_gate;    // what a child does to reach the gate
  std::function<void(Harness&)> past_gate;  // what the grown-up does once past it
  std::string url;                          // "" = a decision, no address
  std::function<void(Harness&, bool grown_up)> check = {};
};

void CheckPrompt(Harness&, bool grown_up, rating::PromptState answered) {
  EXPECT_FALSE(rating::RatePrompt::is_showing()) << "the prompt goes in both cases";
  EXPECT_EQ(rating::RatePrompt::state(), grown_up ? answered : rating::PromptState::Undecided)
      << "a child's tap is only a 'later'";
}

const std::vector<Way>& Ways() {
  static const std::vector<Way> ways{
      {"the store page through the ad manager's rate link",
       false,
       [](Harness&) { game::MobAdsNetwork::instance->RateUs(); },
       {},
       kStore},
      {"the policy online from the home screen's privacy panel",
       false,
       [](Harness& h) {
         Click(h, "Canvas/Privacy");
         Click(h, "Canvas/PrivacyPanel/Dialog/FullPolicy");
       },
       {},
       kPrivacy},
      {"the policy online from the first run's consent question",
       true,
       [](Harness& h) {
         Click(h, "Consent/ConsentPanel/Dialog/Privacy");
         Click(h, "Consent/PrivacyPanel/Dialog/FullPolicy");
       },
       {},
       kPrivacy},
      {"the rate prompt's store button",
       false,
       [](Harness& h) {
         rating::RatePrompt::force_show();
         h.seconds(0.3f);
         Click(h, "RatePrompt/Dim/Panel/Rate");
       },
       {},
       kStore,
       [](Harness& h, bool g) { CheckPrompt(h, g, rating::PromptState::Rated); }},
      {"the rate prompt's no-thanks button",
       false,
       [](Harness& h) {
         rating::RatePrompt::force_show();
         h.seconds(0.3f);
         Click(h, "RatePrompt/Dim/Panel/NoThanks");
       },
       {},
       "",
       [](Harness& h, bool g) { CheckPrompt(h, g, rating::PromptState::Declined); }},
      {"rating from the grown-ups' corner", false, [](Harness& h) { Click(h, "Canvas/GrownUpsButton"); },
       [](Harness& h) {
         h.seconds(0.8f);  // the corner's tiles come in
         Click(h, "GrownUps/Corner/Board/Rate");
       },
       kStore},
      {"the policy online from the grown-ups' corner", false, [](Harness& h) { Click(h, "Canvas/GrownUpsButton"); },
       [](Harness& h) {
         h.seconds(0.8f);
         Click(h, "GrownUps/Corner/Board/Privacy");
         Click(h, "Consent/PrivacyPanel/Dialog/FullPolicy");
       },
       kPrivacy},
  };
  return ways;
}

TEST(WaysOut, EachWaysOutWaitsForAGrownUpAtTheGate) {
  for (const Way& w : Ways()) {
    SCOPED_TRACE(w.name);
    Harness h;
    shell_test::Boot(h, w.first_run);
    h.seconds(1.5f);
    const auto& urls = h->app().opened_urls();

    // A child: the gate comes up, a wrong number sends it away, and nothing has opened.
    w.to_gate(h);
    EXPECT_TRUE(ParentalGate::IsOpen());
    EXPECT_TRUE(urls.empty());
    ASSERT_TRUE(gate_test::MissGate(h));
    h.seconds(0.5f);
    EXPECT_TRUE(urls.empty());
    EXPECT_FALSE(ParentalGate::GrownUpInCharge());
    if (w.check) w.check(h, false);

    // A grown-up: the same way, answered, opens the one page (and nothing more).
    w.to_gate(h);
    ASSERT_TRUE(gate_test::AnswerGate(h));
    if (w.past_gate) {
      EXPECT_TRUE(urls.empty()) << "the corner itself leaves nothing";
      w.past_gate(h);
      EXPECT_FALSE(ParentalGate::IsOpen()) << "no second question inside the corner";
    }
    h.seconds(0.5f);
    if (w.url.empty()) EXPECT_TRUE(urls.empty());
    else EXPECT_EQ(urls, std::vector<std::string>{w.url});
    if (w.check) w.check(h, true);
  }
}

// The buttons of the world now, by identity, with their names for the messages.
std::vector<hh::Ref<hh::Button>> Buttons(Harness& h) {
  std::vector<hh::Ref<hh::Button>> out;
  h->for_each_object([&](hh::Object* o) {
    if (o->destroyed()) return;
    for (auto& c : o->components())
      if (auto* b = dynamic_cast<hh::Button*>(c.get()); b && !b->destroyed()) out.emplace_back(b);
  });
  return out;
}

// A child in front of the gate taps a wrong number; the gate must then be gone.
void Refuse(Harness& h) {
  if (!ParentalGate::IsOpen()) return;
  gate_test::MissGate(h);
  EXPECT_FALSE(ParentalGate::IsOpen());
}

TEST(WaysOut, NoButtonOfAnySceneOpensAnAddressWithoutTheGate) {
  std::vector<std::string> scenes;
  {
    Harness h;
    scenes = h->assets().scene_names();
  }
  ASSERT_GT(scenes.size(), 5u);
  size_t pressed = 0;
  for (const std::string& scene : scenes) {
    if (scene == game::kBootScene) continue;
    SCOPED_TRACE(scene);
    // One fresh run per button, so that each is pressed from the scene as it starts.
    for (size_t i = 0;; ++i) {
      Harness h;
      shell_test::Boot(h);
      if (scene != "Main") {
        ASSERT_TRUE(h.load(scene));
      }
      h.seconds(2.0f);
      auto buttons = Buttons(h);
      if (i >= buttons.size()) break;
      hh::Button* b = buttons[i].get();
      ASSERT_NE(b, nullptr);
      SCOPED_TRACE(b->object().path());
      std::set<hh::Button*> before;
      for (auto& r : buttons) before.insert(r.get());
      b->click();
      ++pressed;
      h.seconds(0.5f);
      Refuse(h);
      // And every button that press brought up (a dialog, a prompt, an ad), once each.
      for (auto& r : Buttons(h)) {
        hh::Button* nb = r.get();
        if (!nb || before.count(nb)) continue;
        nb->click();
        h.seconds(0.3f);
        Refuse(h);
      }
      EXPECT_TRUE(h->app().opened_urls().empty()) << h->app().opened_urls().front();
    }
  }
  EXPECT_GT(pressed, 40u);
}

}  // namespace
