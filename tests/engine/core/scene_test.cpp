// Scenes: loading by name (kept objects stay), background loads, unknown names, templates at run
// time, and scene files read through the type registry, good and broken.
#include <fstream>

#include "tests/engine/probe.h"

namespace hh::test {
namespace {

using Events = std::vector<std::string>;

// Checks scene loading, template instances and the scene-file reader on a running engine, using
// the stock test scenes and, for the size limits, files written to a temporary directory.
// load_scene takes effect at the end of a frame, or a later one in the background, while
// load_scene_now answers at once unless a hook calls it. Probes log their hooks to the shared
// Probe::events and failures go to the shared log, so tests clear these before the stretch they
// examine. The failure tests expect a refused load to leave one error line per attempt, and where
// a scene was already loaded, that scene in place.
TEST(SceneLoad, ReplacesTheSceneButKeepsKeptObjects) {
  EngineHarness h;
  ASSERT_TRUE(h.load("Basic"));
  EXPECT_EQ(h->scene_name(), "Basic");
  Object* keeper = h.find("Keeper");
  ASSERT_NE(keeper, nullptr);
  // Held as Refs because the load below frees these objects: a Ref then tests false, where a raw
  // pointer would dangle. Keeper can stay a raw pointer, as it survives.
  Ref<Object> root = h.find("Root")->ref();
  Ref<Object> hidden = h.find("Root/Child#1")->ref();
  EXPECT_FALSE(hidden->active_self()) << "the second Child is inactive in the file";
  EXPECT_EQ(h->find_with_tag("Manager"), root.get());
  // events_of goes by name, so both Child objects share this list. "start" and "update" are in it
  // because h.load also runs a frame.
  EXPECT_EQ(events_of("Child"), (Events{"loaded", "loaded", "awake", "enable", "start", "update"}))
      << "both were loaded, only the active one woke";

  Probe::clear();
  // Only a request: the old scene stays whole until the frame ends.
  ASSERT_TRUE(h->load_scene("Other"));
  EXPECT_TRUE(root) << "a load waits for the end of the frame";
  h.frame();
  EXPECT_EQ(h->scene_name(), "Other");
  EXPECT_FALSE(root);
  EXPECT_FALSE(hidden);
  // "update" comes first: the leaving scene still gets its full turn in the frame that replaces
  // it, and is then disabled before it is destroyed.
  EXPECT_EQ(events_of("Root"), (Events{"update", "disable", "destroy"}));
  EXPECT_EQ(events_of("Child"), (Events{"update", "disable", "destroy"}))
      << "the inactive Child was never woken, so it gets no destroy hook";
  EXPECT_TRUE(keeper->ref()) << "a kept object outlives the load";
  EXPECT_EQ(events_of("Keeper"), (Events{"update"}));
  EXPECT_EQ(h->find_with_tag("Manager"), h.find("OtherRoot"));
  // A count of 2 would mean that the old scene's camera was left behind or is still listed under
  // its tag.
  EXPECT_EQ(h->find_all_with_tag("MainCamera").size(), 1u) << "the old camera went with its scene";
}

TEST(SceneLoad, BackgroundLoadLandsOnALaterFrame) {
  EngineHarness h;
  ASSERT_TRUE(h.load("Basic"));
  ASSERT_TRUE(h->load_scene("Other", /*background=*/true));
  h.frame();
  EXPECT_EQ(h->scene_name(), "Basic") << "not in the frame that asked";
  h.frame();
  EXPECT_EQ(h->scene_name(), "Other");
  EXPECT_NE(h.find("OtherRoot"), nullptr);
}

TEST(SceneLoad, UnknownNameIsOneErrorAndTheSceneStays) {
  EngineHarness h;
  ASSERT_TRUE(h.load("Basic"));
  // Loading Basic may have logged lines of its own; clearing them makes the count below exact.
  log::clear();
  EXPECT_FALSE(h->load_scene("Nowhere"));
  EXPECT_FALSE(h->load_scene_now("Nowhere"));
  // Gives a wrongly queued load the chance to land, so the checks after it would notice a changed
  // scene.
  h.frame();
  auto errors = error_lines();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "scene: there is no scene named 'Nowhere'");
  EXPECT_EQ(h->scene_name(), "Basic");
  EXPECT_NE(h.find("Root"), nullptr);
}

TEST(SceneLoad, LoadingFromAHookWaitsForTheEndOfTheFrame) {
  EngineHarness h;
  ASSERT_TRUE(h.load("Basic"));
  Probe* root = h.find("Root")->get_component<Probe>();
  bool after = false;
  root->action = [&](Probe& p, const std::string& hook) {
    if (hook != "update") return;
    p.action = nullptr;
    // Called from a running update, even the immediate load has to be put off: swapping scenes
    // here would free this probe and its object while their own hook is still on the stack.
    engine_of(p).load_scene_now("Other");
    after = p.object().active_in_hierarchy();  // still here: nothing is freed under a running update
  };
  h.frame();
  EXPECT_TRUE(after);
  EXPECT_EQ(h->scene_name(), "Other");
}

TEST(Templates, InstantiatedAtRunTimeUnderTheirParent) {
  EngineHarness h;
  ASSERT_TRUE(h.load("Basic"));
  auto file = h->assets().template_file("Crate");
  ASSERT_TRUE(file.has_value());
  TemplateRef crate{*file};

  Object* shelf = h->create_object("Shelf");
  shelf->transform().set_local_position({3, 0, 0});
  // Inactive before the crate is made, which splits the hooks in two: "loaded" runs when the
  // instance is built, "awake" and "enable" only once the shelf becomes active.
  shelf->set_active(false);
  Probe::clear();
  Object* a = h->instantiate(crate, shelf);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->parent(), shelf);
  EXPECT_EQ(events_of("Crate"), (Events{"loaded"})) << "under an inactive parent nothing wakes";
  shelf->set_active(true);
  // No "start" yet; it comes with the first frame, as checked at the end of this test.
  EXPECT_EQ(events_of("Crate"), (Events{"loaded", "awake", "enable"}));
  // The shelf is at x = 3, so a Lid near 3 shows that the crate took the shelf's space. Placed in
  // world space it would be off by those 3 units.
  EXPECT_NEAR(a->find_child("Lid")->transform().position().x, 3.0f, 1e-5f) << "placed in the parent's space";

  Object* b = h->instantiate(crate);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // Renaming also separates the two in the event log, which is keyed by name; with equal names the
  // last checks would see one merged list.
  b->set_name("Other crate");
  EXPECT_EQ(a->name(), "Crate") << "instances are separate objects";
  EXPECT_EQ(h->find_all_with_tag("Crate").size(), 2u);
  Probe::clear();
  h.frame();
  EXPECT_EQ(events_of("Crate"), (Events{"start", "update"}));
  EXPECT_EQ(events_of("Other crate"), (Events{"start", "update"}));
}

// ---- scene files through the registry -------------------------------------------------------------

TEST(SceneFile, SetsEveryKindOfField) {
  // AllFields gives a value to each kind of field the registry can read, so a new kind of field
  // needs an entry in that scene and a check here.
  EngineHarness h;
  ASSERT_TRUE(h.load("AllFields"));
  EXPECT_TRUE(error_lines().empty()) << error_lines().front();
  Object* holder = h.find("Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->tag(), "Holder");
  EXPECT_EQ(holder->layer(), 7);
  EXPECT_EQ(holder->transform().local_position(), Vec3(1, 2, 0));
  EXPECT_EQ(holder->transform().local_euler(), Vec3(0, 0, 90));
  EXPECT_EQ(holder->transform().local_scale(), Vec3(2, 3, 1)) << "a scale of [x, y] keeps z at 1";

  auto* f = holder->get_component<FieldProbe>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Count, 42);
  EXPECT_FLOAT_EQ(f->Speed, 2.5f);
  EXPECT_TRUE(f->Flag);
  EXPECT_EQ(f->Label, "hello");
  EXPECT_EQ(f->Size2, Vec2(1, 2));
  EXPECT_EQ(f->Offset, Vec3(1, 2, 3));
  EXPECT_EQ(f->Tint, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(f->HexTint, Color::hex(0x3B2A1A));
  // The two ways to write a mask: 6 is binary 110, bits 1 and 2, while the list names layers 0 and
  // 5 and gives 1 + 32 = 33.
  EXPECT_EQ(f->Mask.bits, 6u);
  EXPECT_EQ(f->MaskList.bits, (1u << 0) | (1u << 5));
  EXPECT_EQ(f->Curve, Ease::OutExpo);
  EXPECT_EQ(f->Fill, FillMethod::Radial);
  // Sibling numbers count from 0, and a path without one means the first, so "Holder/Kid" and
  // "Holder/Kid#1" are different objects.
  EXPECT_EQ(f->Target.get(), h.find("Holder/Kid#1")) << "'#1' is the second sibling of that name";
  EXPECT_EQ(f->Cam.get(), h->main_camera());
  ASSERT_NE(f->Icon, nullptr);
  EXPECT_EQ(f->Icon->name, "box");
  EXPECT_FLOAT_EQ(f->Icon->size_units().x, 1.0f);
  EXPECT_FLOAT_EQ(f->Icon->size_units().y, 0.5f);
  ASSERT_NE(f->Sound, nullptr);
  EXPECT_EQ(f->Sound->name, "tick");
  EXPECT_NEAR(f->Sound->length, 0.1f, 1e-3f);
  EXPECT_TRUE(f->Spawn);
  // An ASSERT, because the next checks index into the list.
  ASSERT_EQ(f->Targets.size(), 2u);
  EXPECT_EQ(f->Targets[0].get(), h.find("Camera"));
  EXPECT_EQ(f->Targets[1].get(), h.find("Holder/Kid")) << "'@0' is the first child";
  EXPECT_EQ(f->Numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f->First.Name, "one");
  EXPECT_FLOAT_EQ(f->First.Seconds, 1.5f);
  EXPECT_EQ(f->First.Points, (std::vector<Vec3>{{0, 0, 0}, {1, 1, 1}}));
  ASSERT_EQ(f->Steps.size(), 2u);
  EXPECT_EQ(f->Steps[0].Name, "a");
  EXPECT_FLOAT_EQ(f->Steps[0].Seconds, 0.0f) << "a field left out keeps its default";
  EXPECT_FLOAT_EQ(f->Steps[1].Seconds, 2.0f);
  EXPECT_FALSE(h.find("Holder/Kid#1")->get_component<FieldProbe>()->enabled());

  // Templates: one placed in the scene with its overrides, one that names itself in a field.
  Object* crate = h.find("CrateInScene");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->tag(), "Crate");
  EXPECT_EQ(crate->transform().local_position(), Vec3(4, 0, 0));
  EXPECT_NE(crate->find_child("Lid"), nullptr);
  Object* spawner = h.find("Spawner");
  ASSERT_NE(spawner, nullptr);
  // The Spawn field must hold only a reference to the template. If reading the field built what it
  // names, a template that names itself would never finish loading.
  Object* copy = h->instantiate(spawner->get_component<FieldProbe>()->Spawn);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Spawner");

  // The button binding passes its argument to the operation by name.
  h.click(h.find("Canvas/Go"));
  // One click must give exactly one call of each bound operation; a binding run twice would leave
  // two entries here.
  EXPECT_EQ(f->said, (std::vector<std::string>{"SelectionScene"}));
  EXPECT_EQ(f->added, 3);
}

TEST(SceneFile, EachKindOfBrokenFileIsOneClearErrorAndTheSceneStays) {
  struct Case {
    const char* scene;
    std::vector<const char*> says;  // parts the error line must contain
  };
  // Places in the messages are JSON pointers with indexes from 0: /objects/1/components/0 is the
  // first component of the second object. In overrides, "." is the instance itself and "Type#n"
  // also counts from 0, so FieldProbe#2 asks for a third one and the message says "has 2
  // FieldProbe, not 3". Each row lists the file, the place and the problem as separate pieces, so
  // the wording between them can change.
  const Case cases[] = {
      {"BadJson", {"BadJson.scene.json", "line 3", "parse error"}},
      {"UnknownComponent",
       {"UnknownComponent.scene.json", "/objects/1/components/1", "unknown component type 'NoSuchThing'"}},
      {"UnknownField", {"UnknownField.scene.json", "/objects/1/components/0/Speeed", "has no field 'Speeed'"}},
      {"WrongType", {"WrongType.scene.json", "/objects/1/children/0/components/0/Count", "expected a whole number"}},
      {"MissingObject",
       {"MissingObject.scene.json", "/objects/1/components/0/Targets/1", "no object at path 'Nowhere/Thing'"}},
      {"MissingComponent", {"MissingComponent.scene.json", "/objects/1/components/0/Cam", "object 'A' has no Camera"}},
      {"BadTemplate",
       {"BadTemplate.scene.json", "/objects/1", "Broken.template.json", "unknown component type 'NoSuchThing'"}},
      {"BadTemplateField",
       {"BadTemplateField.scene.json", "/objects/1/components/0/Spawn", "bad template 'Broken'",
        "unknown component type 'NoSuchThing'"}},
      {"BadBinding", {"BadBinding.scene.json", "/objects/1/components/1/on_click/0", "takes an int", "gives a string"}},
      {"BadObjectKey", {"BadObjectKey.scene.json", "/objects/1", "unknown key 'positon'"}},
      {"OverrideNoObject", {"OverrideNoObject.scene.json", "/objects/1/overrides/Lid", "no object at path 'Lid'"}},
      {"OverrideNoComponent",
       {"OverrideNoComponent.scene.json", "/objects/1/overrides/Shadow/SpriteRenderer", "has no SpriteRenderer"}},
      {"OverrideNth",
       {"OverrideNth.scene.json", "/objects/1/overrides/Shadow/FieldProbe#2", "has 2 FieldProbe, not 3"}},
      {"OverrideBadField",
       {"OverrideBadField.scene.json", "/objects/1/overrides/./BoxCollider2D/size", "expected [x, y]"}},
      {"OverrideObjectKey",
       {"OverrideObjectKey.scene.json", "/objects/1/overrides/Shadow/positon", "unknown key 'positon'"}},
      {"OverrideNotTemplate",
       {"OverrideNotTemplate.scene.json", "/objects/1", "'overrides' belongs to a template instance"}},
      {"BadObjectBinding",
       {"BadObjectBinding.scene.json", "/objects/1/components/1/on_click/0", "takes a string", "gives an object"}},
      {"NotAList", {"NotAList.scene.json", "/objects/1/components/0/Numbers", "expected a list"}},
      {"BadListElement",
       {"BadListElement.scene.json", "/objects/1/components/0/Steps/1", "Seconds: expected a number"}},
      {"HugeNumber", {"HugeNumber.scene.json", "/objects/1/components/0/Speed", "1e+39 is too large"}},
      {"HugePosition", {"HugePosition.scene.json", "/objects/1/children/0", "'position' must be"}},
      {"TooDeep", {"TooDeep.scene.json", "/objects/1/children/0/children/0/", "nest deeper than 64 levels"}},
      // Numbers beyond what the reader or the field holds, and keys given twice: each ended the game
      // or was taken silently (a second "objects" list emptied the scene).
      {"NumberOverflow", {"NumberOverflow.scene.json", "at /objects/1/position/1", "number overflow", "1e400"}},
      {"HugeRotation", {"HugeRotation.scene.json", "/objects/1", "'rotation' must be"}},
      {"HugeArg", {"HugeArg.scene.json", "/objects/1/components/1/on_click/0", "18446744073709551615 is too large"}},
      {"TwoObjectLists", {"TwoObjectLists.scene.json", "the key 'objects' is given twice in the object at /"}},
      {"TwoNames",
       {"TwoNames.scene.json", "the key 'Count' is given twice in the object at /objects/1/children/0/components/0"}},
  };
  EngineHarness h;
  ASSERT_TRUE(h.load("Basic"));
  // The Ref proves that the very same object is still there, and the count that nothing was added.
  // A scene torn down and built again would pass the count but fail the Ref.
  Ref<Object> root = h.find("Root")->ref();
  size_t objects_before = 0;
  h->for_each_object([&](Object*) { ++objects_before; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // Each row makes two attempts and expects two lines, so lines from the row before must not be
    // counted.
    log::clear();
    EXPECT_FALSE(h->load_scene_now(c.scene));
    // The same through the deferred load of a running game.
    EXPECT_TRUE(h->load_scene(c.scene));
    // load_scene said true because the name exists (an unknown name gives false); that the file is
    // broken comes out only by the end of this frame. The line must match the one from
    // load_scene_now, so both ways of loading report alike.
    h.frame();
    auto errors = error_lines();
    ASSERT_EQ(errors.size(), 2u) << "one line per attempt";
    EXPECT_EQ(errors[0], errors[1]);
    for (const char* part : c.says)
      EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0] << "\n  lacks: " << part;
    EXPECT_EQ(h->scene_name(), "Basic");
    EXPECT_TRUE(root);
    size_t objects = 0;
    // Counted through the engine rather than by name, so a half-built object is noticed whatever
    // it is called.
    h->for_each_object([&](Object*) { ++objects; });
    EXPECT_EQ(objects, objects_before) << "nothing of the broken file reached the world";
  }
}

TEST(Templates, InstancesOverrideComponentFieldsOfTheirObjects) {
  EngineHarness h;
  ASSERT_TRUE(h.load("Overrides")) << ::testing::PrintToString(h.log());
  EXPECT_TRUE(error_lines().empty()) << error_lines().front();
  Object* wall = h.find("Wall");
  Object* roof = h.find("Roof");
  ASSERT_NE(wall, nullptr);
  ASSERT_NE(roof, nullptr);

  // The plain instance keeps the template's values; the other sets its own.
  EXPECT_EQ(wall->get_component<SpriteRenderer>()->color, Color(1, 1, 1, 1));
  EXPECT_EQ(wall->get_component<BoxCollider2D>()->size, Vec2(1, 1));
  EXPECT_TRUE(wall->get_component<BoxCollider2D>()->enabled());
  EXPECT_EQ(roof->get_component<SpriteRenderer>()->color, Color::hex(0xFF0000));
  EXPECT_EQ(roof->get_component<SpriteRenderer>()->sorting_order, 5);
  // The override sets colour and order on this same component, so a sprite that is still there
  // shows that overrides are merged into the template's values and do not replace the component.
  ASSERT_NE(roof->get_component<SpriteRenderer>()->sprite, nullptr) << "fields left out keep the template's";
  EXPECT_EQ(roof->get_component<BoxCollider2D>()->size, Vec2(3, 0.5f));
  EXPECT_FALSE(roof->get_component<BoxCollider2D>()->enabled());
  auto* probe = roof->get_component<FieldProbe>();
  EXPECT_EQ(probe->Label, "roof");
  EXPECT_EQ(probe->Count, 1);
  // Roof's probe points into Wall's instance: the path is looked up from the top of the scene, not
  // from inside the instance that holds the override.
  EXPECT_EQ(probe->Target.get(), h.find("Wall/Shadow")) << "references name objects by their path in the scene";

  // "Type#1" is the second component of that type; the first is untouched.
  auto shadow_labels = [&](Object* part) {
    std::vector<std::string> out;
    // get_component gives a single component, so the list is walked to collect each FieldProbe in
    // order; the cast gives null for other types, which are skipped.
    for (auto& c : part->find_child("Shadow")->components())
      if (auto* f = dynamic_cast<FieldProbe*>(c.get())) out.push_back(f->Label);
    return out;
  };
  // "#1" counts from 0, so only the second label changes: "second" becomes "roof shadow".
  EXPECT_EQ(shadow_labels(roof), (std::vector<std::string>{"first", "roof shadow"}));
  EXPECT_EQ(shadow_labels(wall), (std::vector<std::string>{"first", "second"})) << "one instance's override is its own";

  // Lower-case keys set the object's own values.
  Object* shade = roof->find_child("Shadow");
  EXPECT_EQ(shade->transform().local_position(), Vec3(0, -0.2f, 0));
  EXPECT_FALSE(shade->active_self());
  EXPECT_EQ(shade->tag(), "Shade");
  // Both instances come from one template, so this would fail if an override were written into the
  // template instead of into its instance.
  EXPECT_TRUE(wall->find_child("Shadow")->active_self());
}

TEST(Buttons, ABindingPassesItsObjectAndSkipsTheCallOnceTheObjectIsGone) {
  EngineHarness h;
  ASSERT_TRUE(h.load("Overrides"));
  auto* wall = h.find("Wall")->get_component<FieldProbe>();
  Object* button = h.find("Canvas/Show");
  h.click(button);
  // The operation receives the object itself, and the probe notes its name.
  EXPECT_EQ(wall->shown, (std::vector<std::string>{"Panel3"}));

  h->destroy(h.find("Canvas/Panel3"));
  // destroy takes effect at the end of the frame; clicking before that would still find Panel3.
  h.frame();
  log::clear();
  h.click(button);
  // Still the one entry from the first click. The skipped call is logged, but not as an error, as
  // the last check shows.
  EXPECT_EQ(wall->shown, (std::vector<std::string>{"Panel3"})) << "no call with an object that no longer exists";
  EXPECT_TRUE(h.logged("button Show: the object for Show is gone; click skipped"));
  EXPECT_TRUE(error_lines().empty());
}

// A file far larger than any scene is refused before it is read into memory.
TEST(SceneFile, AnOversizedFileIsRefusedUnread) {
  TempDir content;
  {
    // The inner block closes the stream, so the whole file is on disk before the engine opens it.
    std::ofstream out(content.path() + "/Huge.scene.json");
    // 5 << 20 is 5,242,880 spaces, above the limit of 4 MB (4,194,304 bytes). Spaces inside an
    // empty list are valid JSON, so size is the only reason to refuse the file.
    out << "{\"objects\": [" << std::string(5 << 20, ' ') << "]}";
  }
  register_probes();
  EngineDriverOptions o;
  o.content_dir = content.path();
  EngineDriver h(o);
  // error_lines reads the captured log, so capture has to be on before the load.
  log::set_capture(true);
  log::clear();
  EXPECT_FALSE(h->load_scene_now("Huge"));
  auto errors = error_lines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("larger than 4 MB"), std::string::npos) << errors[0];
}

// Files small in themselves that ask for more than any scene could use: a list of thousands, and
// templates of many instances within each other (each level multiplies the ones below).
TEST(SceneFile, AFileThatAsksForFarTooMuchIsRefused) {
  // Joins n copies with commas between them and none at the end, since JSON does not allow a
  // trailing comma.
  auto repeat = [](const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? ", " : "") + item;
    return out;
  };
  const std::string camera =
      R"({"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]})";
  TempDir content;
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the engine reads it. Its 5000 elements are over the limit of 4096.
  std::ofstream(content.path() + "/LongList.scene.json")
      << R"({"objects": [)" << camera << R"(, {"name": "A", "components": [{"type": "FieldProbe", "Numbers": [)"
      << repeat("1", 5000) << "]}]}]}";
  std::ofstream(content.path() + "/Leaf.template.json") << R"({"name": "Leaf"})";
  std::ofstream(content.path() + "/Mid.template.json")
      << R"({"name": "Mid", "children": [)" << repeat(R"({"template": "Leaf"})", 40) << "]}";
  std::ofstream(content.path() + "/Top.template.json")
      << R"({"name": "Top", "children": [)" << repeat(R"({"template": "Mid"})", 40) << "]}";
  // The sizes multiply: a Mid is 1 + 40 = 41 objects, a Top is 1 + 40 * 41 = 1641, and forty Tops
  // with the camera come to 65,641, over the limit of 50,000. Each file has only 40 short entries,
  // so only counting objects while building can catch it. A single Top, with its 1641, is well
  // within the limit and is built at the end of the test.
  std::ofstream(content.path() + "/Many.scene.json")
      << R"({"objects": [)" << camera << ", " << repeat(R"({"template": "Top"})", 40) << "]}";
  // FieldProbe must be registered before LongList is read, or the load would fail on an unknown
  // type and not on the length of the list.
  register_probes();
  EngineDriverOptions o;
  o.content_dir = content.path();
  EngineDriver h(o);
  log::set_capture(true);
  const struct {
    const char* scene;
    const char* says;
  } cases[] = {{"LongList", "a list holds at most 4096 elements, not 5000"},
               {"Many", "builds more than 50000 objects"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    log::clear();
    EXPECT_FALSE(h->load_scene_now(c.scene));
    auto errors = error_lines();
    // Exactly one line, even though the limit is reached several templates deep: the levels above
    // must not each add an error of their own.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
  }
  // One level less is a scene like any other.
  EXPECT_NE(h->instantiate_file(content.path() + "/Top.template.json", nullptr), nullptr);
}

}  // namespace
}  // namespace hh::test
