// The grown-ups' texts in the family's language: chosen from the device's preferred locales
// (English where none fits), one file per language with every key, each text fitting its box at
// the game's font size, and the child's screens without a written word.
#include <algorithm>
#include <cctype>
#include <set>

#include "engine/app/services.h"
#include "engine/backends/null/null_platform.h"
#include "engine/backends/sdl/sdl_platform.h"
#include "engine/loop/engine.h"
#include "engine/ui/ui.h"
#include "game/shell/Language.h"
#include "game/shell/ParentalGate.h"
#include "tests/game/shell/gate_fixture.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using game::Language;
using game::Translated;
using hh::test::Harness;

const std::vector<std::string> kLanguages = {"de", "en", "es", "fr", "it", "pt"};

void PreferLocales(Harness& h, std::vector<std::string> locales) {
  auto* p = dynamic_cast<hh::null::NullPlatform*>(h->platform());
  ASSERT_NE(p, nullptr);
  p->set_preferred_locales(std::move(locales));
  Language::Reset();
}

std::string TextOf(Harness& h, const std::string& path) { return h.find(path)->get_component<hh::Text>()->text; }

TEST(Languages, TheFirstPreferredLanguageTheGameHasIsChosen) {
  const std::vector<std::string> have = kLanguages;
  struct Case {
    std::vector<std::string> preferred;
    std::string chosen;
  } cases[] = {
      {{}, "en"},
      {{"de_DE"}, "de"},
      {{"pt-BR", "en_US"}, "pt"},
      {{"ja_JP", "zh-Hans-CN", "fr_CA"}, "fr"},  // the first the game has, however far down
      {{"IT"}, "it"},
      {{"es_ES.UTF-8"}, "es"},
      {{"nl_NL", "sv"}, "en"},  // none fits: English
      {{"", "-", "de"}, "de"},
  };
  for (const Case& c : cases) EXPECT_EQ(Language::Choose(c.preferred, have), c.chosen) << c.chosen;
}

// Every language file has exactly the English keys, with the same places for numbers.
TEST(Languages, EveryLanguageHasEveryKey) {
  Harness h;
  ASSERT_EQ(Language::Available(h.engine()), kLanguages);
  const auto& en = Language::Table(h.engine(), "en");
  ASSERT_FALSE(en.empty());
  auto marks = [](const std::string& t) {
    std::set<std::string> m;
    for (size_t a = t.find('{'); a != std::string::npos; a = t.find('{', a + 1))
      m.insert(t.substr(a, t.find('}', a) - a + 1));
    return m;
  };
  for (const std::string& code : kLanguages) {
    SCOPED_TRACE(code);
    const auto& t = Language::Table(h.engine(), code);
    for (const auto& [key, text] : en) {
      auto it = t.find(key);
      if (it == t.end()) {
        ADD_FAILURE() << code << " lacks " << key;
        continue;
      }
      EXPECT_FALSE(it->second.empty()) << key;
      EXPECT_EQ(marks(it->second), marks(text)) << key;
    }
    for (const auto& kv : t) EXPECT_TRUE(en.count(kv.first)) << code << " has a key English lacks: " << kv.first;
  }
  EXPECT_TRUE(h.errors().empty());
}

// The device's language reaches every grown-ups' text: the consent question, the privacy panel,
// the corner, the gate's question and the exit question.
TEST(Languages, TheGrownUpsTextsFollowTheDevice) {
  struct Case {
    std::vector<std::string> locales;
    std::string heading, exit, question_start;
  } cases[] = {
      {{"de_DE"}, "Ein Hinweis für Erwachsene", "Hammerhouse verlassen?", "Wie viel ist "},
      {{"fr_FR"}, "Un mot pour les adultes", "Quitter Hammerhouse\u00a0?", "Combien font "},
      {{"es_MX"}, "Una nota para los adultos", "¿Salir de Hammerhouse?", "¿Cuánto es "},
      {{"pt_BR"}, "Uma nota para os adultos", "Sair do Hammerhouse?", "Quanto é "},
      {{"it"}, "Una nota per gli adulti", "Uscire da Hammerhouse?", "Quanto fa "},
      {{"ko_KR"}, "A note for grown-ups", "Leave Hammerhouse?", "What is "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locales[0]);
    Harness h;
    PreferLocales(h, c.locales);
    shell_test::Boot(h, /*first_run=*/true);
    h.seconds(0.5f);
    EXPECT_EQ(TextOf(h, "Consent/ConsentPanel/Dialog/Heading"), c.heading);
    const std::string code = Language::Current(h.engine());
    h.click(h.find("Consent/ConsentPanel/Dialog/Privacy"));
    h.seconds(0.5f);
    EXPECT_EQ(TextOf(h, "Consent/PrivacyPanel/Dialog/Heading"), Language::Text(h.engine(), "privacy.heading"));
    EXPECT_EQ(TextOf(h, "Consent/PrivacyPanel/Dialog/Body"), Language::Table(h.engine(), code).at("privacy.body"));
    h.click(h.find("Consent/PrivacyPanel/Dialog/OK"));
    h.click(h.find("Consent/ConsentPanel/Dialog/Accept"));
    h.back();
    h.seconds(0.5f);
    EXPECT_EQ(TextOf(h, "ExitDialog/Dialog/Question"), c.exit);
    h.click(h.find("ExitDialog/Dialog/No"));
    h.click(h.find("Canvas/GrownUpsButton"));
    game::ParentalGate* g = game::ParentalGate::Current();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Words->text.rfind(c.question_start, 0), 0u) << g->Words->text;
    ASSERT_TRUE(gate_test::AnswerGate(h));
    EXPECT_EQ(TextOf(h, "GrownUps/Corner/Board/AdsLabel"), Language::Text(h.engine(), "corner.ads_yes"));
    EXPECT_EQ(TextOf(h, "GrownUps/Corner/Board/LimitLabel"), Language::Text(h.engine(), "corner.limit_off"));
    EXPECT_EQ(h.errors(), std::vector<std::string>{});
  }
}

// A grown-up who changes the device's language while the game runs finds the next screen in it.
TEST(Languages, AChangeOfTheDevicesLanguageReachesTheNextScreen) {
  Harness h;
  PreferLocales(h, {"de_DE"});
  shell_test::Boot(h);
  h.back();
  h.seconds(0.5f);
  EXPECT_EQ(TextOf(h, "ExitDialog/Dialog/Question"), "Hammerhouse verlassen?");
  h.click(h.find("ExitDialog/Dialog/No"));
  dynamic_cast<hh::null::NullPlatform*>(h->platform())->set_preferred_locales({"it_IT", "de_DE"});
  h.seconds(1.5f);
  ASSERT_TRUE(h.load("Main"));
  h.back();
  h.seconds(0.5f);
  EXPECT_EQ(TextOf(h, "ExitDialog/Dialog/Question"), "Uscire da Hammerhouse?");
  EXPECT_EQ(h.logged_count("language: it (the device prefers it_IT, de_DE)"), 1u);
}

// Every text a box can show, in every language, at the game's font size: its lines, wrapped as the
// drawing wraps them, stand within the box, and no word is wider than it. Checked at the design size
// (1080 pixels high) and at the screenshots' 720.
TEST(Languages, EveryTextFitsItsBox) {
  for (const std::string& code : kLanguages) {
    SCOPED_TRACE(code);
    Harness h;
    PreferLocales(h, {code});
    shell_test::Boot(h);
    game::ParentalGate::Ask(h.engine(), [] {});
    h.frame();
    const std::string font = h->assets().font_file();
    ASSERT_FALSE(font.empty()) << "the game's font";
    hh::Engine& e = h.engine();
    // The texts of a key: its own, or each one its marks can be filled with.
    auto texts_of = [&](const std::string& key) {
      std::vector<std::string> out;
      if (key == "gate.question") {
        for (int a = game::GateQuestion::kLow; a <= game::GateQuestion::kHigh; ++a)
          for (int b = game::GateQuestion::kLow; b <= game::GateQuestion::kHigh; ++b)
            out.push_back(game::ParentalGate::Wording(e, game::GateQuestion(a, b)));
      } else if (key == "corner.limit_on") {
        for (int n : {10, 20, 30}) out.push_back(Language::Format(e, key, {{"n", std::to_string(n)}}));
      } else {
        out.push_back(Language::Text(e, key));
      }
      return out;
    };
    std::set<std::string> boxed;
    h->for_each_object([&](hh::Object* o) {
      auto* tr = o->get_component<Translated>();
      if (!tr || o->destroyed()) return;
      auto* text = o->get_component<hh::Text>();
      auto* rect = o->get_component<hh::RectTransform>();
      ASSERT_TRUE(text && rect) << o->path();
      for (const std::string& key : tr->Keys()) {
        boxed.insert(key);
        EXPECT_TRUE(Language::Table(e, code).count(key)) << o->path() << " shows '" << key << "', which has no text";
        for (const std::string& t : texts_of(key))
          for (float per_unit : {108.0f, 72.0f}) {
            hh::sdl::TextLayout l;
            ASSERT_TRUE(hh::sdl::measure_text(font, t, text->font_size * per_unit, rect->size_delta.x * per_unit, l));
            float box_w = rect->size_delta.x * per_unit, box_h = rect->size_delta.y * per_unit;
            EXPECT_LE(static_cast<float>(l.widest), box_w) << o->path() << " (" << key << "): \"" << t << "\"";
            EXPECT_LE(static_cast<float>(l.line_h) * static_cast<float>(l.lines.size()), box_h + 0.5f)
                << o->path() << " (" << key << "): \"" << t << "\" takes " << l.lines.size() << " lines";
          }
      }
    });
    // Every text of the language is in some box (the numbers in the gate's question).
    for (const auto& kv : Language::Table(e, code))
      if (kv.first.rfind("number.", 0) != 0) {
        EXPECT_TRUE(boxed.count(kv.first)) << kv.first << " is in no box";
      }
  }
}

// The child's path has no words: once each activity and the selection screen have started, no
// text with a letter shows.
TEST(Languages, TheChildsScreensAreWordless) {
  for (const char* scene : {"SelectionScene", "BuildHouse", "HouseExterior", "HouseInterior", "MiniGamePuzzle",
                            "MakePicture", "DotToDot"}) {
    SCOPED_TRACE(scene);
    Harness h;
    PreferLocales(h, {"de_DE"});
    shell_test::Boot(h);
    h->load_scene(scene);
    h.seconds(6.0f);
    ASSERT_EQ(h->scene_name(), scene);
    h->for_each_object([&](hh::Object* o) {
      auto* t = o->get_component<hh::Text>();
      // The stand-in ad network's test ads say what they are, to the grown-ups who test.
      if (!t || !o->active_in_hierarchy() || o->path().rfind("TestAds", 0) == 0) return;
      bool letters = std::any_of(t->text.begin(), t->text.end(),
                                 [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
      EXPECT_FALSE(letters) << o->path() << ": \"" << t->text << "\"";
    });
  }
}

}  // namespace
