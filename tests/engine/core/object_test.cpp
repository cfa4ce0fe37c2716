// Scene objects and components: hook order, activation through the hierarchy, transforms,
// child order, look-ups, destruction at the end of the frame and handles afterwards.
#include <glm/gtc/epsilon.hpp>

#include "tests/engine/probe.h"

namespace hh::test {
namespace {

using Events = std::vector<std::string>;

// Builds small object trees, attaches Probe components and compares the hook names they record
// with the expected order, mostly after stepping whole frames. Activation hooks run inside the
// call that causes them, while start, update and the final destruction wait for a frame, so each
// check depends on whether h.frame() has run yet. Probe::events is one static list shared by all
// objects, which is why it is cleared before each stage that matters. Handles are taken before a
// destruction because raw pointers cannot be used after the frame that frees the object. The later
// tests compare transforms, child order and look-ups directly.
void expect_near(Vec3 a, Vec3 b, const char* what) {
  // The comparison is made per component and all three must agree. The tolerance of 0.0001 absorbs
  // the rounding of rotations and matrix products.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
      << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Lifecycle, HooksRunInOrderAcrossFramesAndDestruction) {
  EngineHarness h;
  Object* o = h->create_object("A");
  o->add_component<Probe>();
  EXPECT_EQ(events_of("A"), (Events{"awake", "enable"})) << "awake and enable run when the component is added";
  h.frame();
  h.frame();
  EXPECT_EQ(events_of("A"), (Events{"awake", "enable", "start", "update", "update"}));

  Probe::clear();
  // disable and enable are recorded by the calls themselves, and the frame between them adds
  // nothing. The component has already started, so being enabled again brings only an update.
  o->get_component<Probe>()->set_enabled(false);
  h.frame();
  o->get_component<Probe>()->set_enabled(true);
  h.frame();
  EXPECT_EQ(events_of("A"), (Events{"disable", "enable", "update"})) << "no update while disabled, no second start";

  Probe::clear();
  Ref<Object> handle = o->ref();
  Ref<Probe> comp = o->get_component<Probe>();
  // The object is destroyed from inside its own update. That update finishes first; disable and
  // destroy follow at the end of the same frame.
  o->get_component<Probe>()->action = [&](Probe&, const std::string& hook) {
    if (hook == "update") h->destroy(o);
  };
  h.frame();
  EXPECT_EQ(events_of("A"), (Events{"update", "disable", "destroy"}));
  EXPECT_FALSE(handle) << "the object handle reads empty after the end of the frame";
  EXPECT_FALSE(comp) << "and so does the component handle";
}

TEST(Lifecycle, InactiveObjectsWaitAndDisabledComponentsAwakeButDoNotStart) {
  EngineHarness h;
  Object* o = h->create_object("A");
  o->set_active(false);
  Probe* p = o->add_component<Probe>();
  Probe* q = h->create_object("B")->add_component<Probe>();
  q->set_enabled(false);
  // Drops the awake, enable and disable that B recorded while it was set up. A has recorded
  // nothing yet, because its Probe was added while it was inactive.
  Probe::clear();
  h.frame();
  EXPECT_TRUE(events_of("A").empty()) << "nothing runs on an inactive object";
  o->set_active(true);
  EXPECT_EQ(events_of("A"), (Events{"awake", "enable"}));
  h.frame();
  EXPECT_EQ(events_of("A"), (Events{"awake", "enable", "start", "update"}));
  EXPECT_TRUE(events_of("B").empty()) << "a disabled component gets no start and no update";
  q->set_enabled(true);
  h.frame();
  // B has no awake here: it awoke when it was added, and the clear above removed that entry. Its
  // start was held back until the first frame in which it was enabled.
  EXPECT_EQ(events_of("B"), (Events{"enable", "start", "update"}));
  // The two updates come from the frames after A was activated; the earlier frame, with A
  // inactive, does not count.
  EXPECT_EQ(p->updates, 2);
}

TEST(Lifecycle, ActivationFollowsTheHierarchy) {
  EngineHarness h;
  Object* root = h->create_object("Root");
  Object* mid = h->create_object("Mid", root);
  Object* leaf = h->create_object("Leaf", mid);
  for (Object* o : {root, mid, leaf}) o->add_component<Probe>();
  Probe::clear();

  root->set_active(false);
  EXPECT_EQ(Probe::events, (Events{"Leaf.disable", "Mid.disable", "Root.disable"})) << "children go quiet first";
  // Switching the root off leaves the leaf's own flag alone; only the combined state changes. That
  // flag is what lets the leaf come back later.
  EXPECT_TRUE(leaf->active_self());
  EXPECT_FALSE(leaf->active_in_hierarchy());

  Probe::clear();
  // Mid is already quiet through its parent, so this changes only its own flag and records no
  // event.
  mid->set_active(false);
  root->set_active(true);
  EXPECT_EQ(Probe::events, (Events{"Root.enable"})) << "an inactive child keeps its subtree quiet";
  EXPECT_FALSE(leaf->active_in_hierarchy());

  Probe::clear();
  mid->set_active(true);
  // Enabling goes from parent to child, the reverse of the order when switching off.
  EXPECT_EQ(Probe::events, (Events{"Mid.enable", "Leaf.enable"}));

  // Moving under an inactive parent deactivates; moving out activates again.
  Object* off = h->create_object("Off");
  off->set_active(false);
  Probe::clear();
  mid->set_parent(off);
  EXPECT_EQ(Probe::events, (Events{"Leaf.disable", "Mid.disable"}));
  mid->set_parent(nullptr);
  EXPECT_TRUE(leaf->active_in_hierarchy());
}

TEST(Lifecycle, HooksThatChangeTheWorldWhileItChanges) {
  EngineHarness h;
  // A child that switches its parent off while being enabled: the rest of the subtree stays off.
  Object* root = h->create_object("Root");
  Object* first = h->create_object("First", root);
  Object* second = h->create_object("Second", root);
  root->set_active(false);
  // This hook runs in the middle of root's activation, so the walk over the children has to notice
  // the change before it reaches Second.
  first->add_component<Probe>()->action = [&](Probe&, const std::string& hook) {
    if (hook == "enable") root->set_active(false);
  };
  second->add_component<Probe>();
  Probe::clear();
  root->set_active(true);
  EXPECT_FALSE(root->active_in_hierarchy());
  EXPECT_FALSE(second->active_in_hierarchy());
  // Not even awake may appear: Second's Probe was added while the root was off and is still
  // waiting for its first activation.
  EXPECT_TRUE(events_of("Second").empty()) << "Second never saw the short activation";
  EXPECT_EQ(events_of("First"), (Events{"awake", "enable", "disable"}));

  // Hooks that add children, reparent siblings and destroy objects while their parent is switched.
  Object* box = h->create_object("Box");
  for (int i = 0; i < 4; ++i) h->create_object("Item", box)->add_component<Probe>();
  // The hook changes the child list while box is going through it: one item is added, one moved
  // out and the item itself destroyed. The walk must survive all three.
  box->child(1)->get_component<Probe>()->action = [&](Probe& p, const std::string& hook) {
    if (hook == "disable") {
      h->create_object("Late", box)->add_component<Probe>();
      box->child(3)->set_parent(nullptr);
      h->destroy(&p.object());
    }
  };
  box->set_active(false);
  for (Object* c : box->children()) EXPECT_FALSE(c->active_in_hierarchy()) << c->name();
  h.frame();
  // Four items plus the late one make 5; without the moved and the destroyed one, 3 remain. The
  // destroyed item leaves the list only at the end of the frame, hence the frame before this
  // check.
  EXPECT_EQ(box->child_count(), 3u) << "the destroyed item went, the moved one left, the late one joined";
  box->set_active(true);
  for (Object* c : box->children()) EXPECT_TRUE(c->active_in_hierarchy()) << c->name();

  // A destroy hook that destroys a sibling component and makes a new child of the dying object.
  Object* dying = h->create_object("Dying");
  Probe* a = dying->add_component<Probe>();
  Probe* b = dying->add_component<Probe>();
  // Destroying b from a's disable hook means that the component list is changed while the object
  // is being taken apart.
  a->action = [&](Probe&, const std::string& hook) {
    if (hook == "disable") dying->destroy_component(b);
    if (hook == "destroy") h->create_object("Orphan", dying)->add_component<Probe>();
  };
  Ref<Object> dying_ref = dying->ref();
  h->destroy(dying);
  {
    // Its scope covers just the frame in which the object dies, so only reports from the destroy
    // hook are counted.
    CatchMisuse misuse;  // making a child of a dying object is reported, and the child goes with it
    h.frame();
    EXPECT_EQ(misuse.reports.size(), 2u) << "the child and its component";
  }
  h.frame();
  EXPECT_FALSE(dying_ref);
  EXPECT_EQ(h->find("Orphan"), nullptr) << "a child made by a destroy hook goes with its parent";
}

TEST(Lifecycle, ComponentsAddedAtRunTimeStartNextFrame) {
  EngineHarness h;
  Object* o = h->create_object("Host");
  Probe* host = o->add_component<Probe>();
  h.frame();
  Object* other = h->create_object("Guest");
  host->action = [&](Probe&, const std::string& hook) {
    // The look-up keeps the host from adding another Probe on each later update.
    if (hook == "update" && !other->get_component<Probe>()) other->add_component<Probe>();
  };
  Probe::clear();
  h.frame();
  // The addition happens during the updates, so awake and enable run at once but start has to wait
  // for the next frame.
  EXPECT_EQ(events_of("Guest"), (Events{"awake", "enable"}));
  h.frame();
  EXPECT_EQ(events_of("Guest"), (Events{"awake", "enable", "start", "update"}));

  // A component destroyed on its own: the object stays, the handle empties at the end of the frame.
  Ref<Probe> guest = other->get_component<Probe>();
  other->destroy_component(guest.get());
  EXPECT_EQ(other->get_component<Probe>(), nullptr) << "a component being destroyed is not found";
  EXPECT_TRUE(guest) << "but it is still there until the end of the frame";
  h.frame();
  EXPECT_FALSE(guest);
  EXPECT_TRUE(other->ref());
}

TEST(Transform, WorldValuesThroughTheParentChain) {
  EngineHarness h;
  Object* parent = h->create_object("P");
  parent->transform().set_local_position({1, 2, 0});
  parent->transform().set_local_euler({0, 0, 90});
  parent->transform().set_local_scale({2, 2, 1});
  Object* child = h->create_object("C", parent);
  child->transform().set_local_position({1, 0, 0});
  child->transform().set_local_euler({0, 0, 30});
  child->transform().set_local_scale({0.5f, 3, 1});

  // The local (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2) and moved by (1, 2),
  // which gives (1, 4).
  expect_near(child->transform().position(), {1, 4, 0}, "world position");
  expect_near(child->transform().euler(), {0, 0, 120}, "world rotation");
  // The scales multiply per axis: 0.5 times 2 is 1, and 3 times 2 is 6. The parent's x and y
  // scales are equal, so the child's rotation brings in no skew.
  expect_near(child->transform().lossy_scale(), {1, 6, 1}, "world scale");

  // Changing the parent moves the child (the cached world matrix is redone).
  parent->transform().set_local_position({0, 0, 0});
  expect_near(child->transform().position(), {0, 2, 0}, "after the parent moved");

  child->transform().set_position({5, 5, 0});
  expect_near(child->transform().position(), {5, 5, 0}, "set in world space");

  // Reparenting keeps the world values unless told not to.
  Object* other = h->create_object("O");
  other->transform().set_local_position({-3, 1, 0});
  other->transform().set_local_scale({4, 4, 1});
  child->set_parent(other);
  // To stay at (5, 5) under a parent at (-3, 1) with scale 4, the local position becomes (8 / 4, 4
  // / 4), that is (2, 1).
  expect_near(child->transform().position(), {5, 5, 0}, "kept world position");
  expect_near(child->transform().euler(), {0, 0, 120}, "kept world rotation");
  expect_near(child->transform().lossy_scale(), {1, 6, 1}, "kept world scale");
  Vec3 local = child->transform().local_position();
  // With false the local values are carried over unchanged, so the object jumps in the world: the
  // local (2, 1) under this parent lands at (-2, 4).
  child->set_parent(parent, false);
  expect_near(child->transform().local_position(), local, "kept local position");
}

TEST(Hierarchy, ChildOrderAndLookUps) {
  EngineHarness h;
  Object* p = h->create_object("P");
  Object* a = h->create_object("A", p);
  Object* b = h->create_object("B", p);
  Object* c = h->create_object("C", p);
  EXPECT_EQ(p->child_count(), 3u);
  EXPECT_EQ(p->child(1), b);
  // An index equal to the count is out of range and gives null.
  EXPECT_EQ(p->child(3), nullptr);
  EXPECT_EQ(c->sibling_index(), 2);
  a->set_as_last_sibling();
  EXPECT_EQ(p->child(0), b);
  EXPECT_EQ(p->child(2), a);
  EXPECT_EQ(a->sibling_index(), 2);
  EXPECT_EQ(p->find_child("C"), c);

  Object* r2 = h->create_object("R2");
  Object* r1 = h->create_object("R1");
  EXPECT_EQ(r1->sibling_index(), r2->sibling_index() + 1) << "roots have an order too";
  r2->set_as_last_sibling();
  // The roots are compared with each other and not with fixed numbers, since P is a root as well.
  EXPECT_GT(r2->sibling_index(), r1->sibling_index());

  // Look-ups see active objects only, in hierarchy order.
  b->set_tag("Target");
  c->set_tag("Target");
  // Both B and C carry the tag. The order is now B, C, A, so B is found first.
  EXPECT_EQ(h->find_with_tag("Target"), b);
  b->set_active(false);
  EXPECT_EQ(h->find_with_tag("Target"), c);
  EXPECT_EQ(h->find("B"), nullptr);
  EXPECT_EQ(h->find("C"), c);
  p->set_active(false);
  // C itself is still switched on; its inactive parent alone hides it from the look-ups.
  EXPECT_EQ(h->find_with_tag("Target"), nullptr);
  EXPECT_EQ(h->find("C"), nullptr);
  p->set_active(true);
  h->destroy(c);
  EXPECT_EQ(h->find("C"), nullptr) << "an object being destroyed is not found";
  EXPECT_TRUE(c->ref()) << "but is still there until the end of the frame";
  h.frame();
  // A and B are left. B is inactive but still counts as a child, so the count does not follow the
  // look-up rule.
  EXPECT_EQ(p->child_count(), 2u);
}

TEST(Hierarchy, DestroyTakesTheChildrenAtTheEndOfTheFrame) {
  EngineHarness h;
  Object* p = h->create_object("P");
  Object* kid = h->create_object("Kid", p);
  Object* grandkid = h->create_object("Grandkid", kid);
  for (Object* o : {p, kid, grandkid}) o->add_component<Probe>();
  Ref<Object> rp = p->ref(), rk = kid->ref(), rg = grandkid->ref();
  Probe::clear();
  h->destroy(kid);
  h->destroy(grandkid);  // already going with its parent: no second destruction
  // Destruction is only requested so far, so both handles still lead to their objects.
  EXPECT_TRUE(rk && rg);
  h.frame();
  EXPECT_TRUE(rp);
  EXPECT_FALSE(rk);
  EXPECT_FALSE(rg);
  EXPECT_EQ(p->child_count(), 0u);
  // The grandchild was asked for twice, once through its parent and once directly, but its destroy
  // hook may run only once.
  EXPECT_EQ(std::count(Probe::events.begin(), Probe::events.end(), "Grandkid.destroy"), 1);
  EXPECT_EQ(events_of("Kid"), (Events{"disable", "destroy"}));
}

}  // namespace
}  // namespace hh::test
