#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Registry.h"

namespace {

using dw::Engine;
using dw::SceneObject;
using dw::Vec3;

std::vector<std::string> gEvents;

// Writes every lifecycle step it receives to gEvents as "name:step".
class Recorder : public dw::Component {
public:
    std::string id = "r";
    void OnCreate() override { gEvents.push_back(id + ":create"); }
    void OnEnable() override { gEvents.push_back(id + ":enable"); }
    void OnFirstFrame() override { gEvents.push_back(id + ":first"); }
    void OnPhysicsStep() override { gEvents.push_back(id + ":physics"); }
    void OnFrame() override { gEvents.push_back(id + ":frame"); }
    void OnAfterFrame() override { gEvents.push_back(id + ":after"); }
    void OnDisable() override { gEvents.push_back(id + ":disable"); }
    void OnDestroy() override { gEvents.push_back(id + ":destroy"); }
};

// A component with references, registered so that clones remap them.
class Linker : public dw::Component {
public:
    dw::Handle<SceneObject> target;
    dw::Handle<Recorder> recorder;
    std::vector<dw::Handle<SceneObject>> list;
    int value = 0;
};

}  // namespace

DW_REGISTER_COMPONENT(Recorder) { t.Field("id", &Recorder::id); }
DW_REGISTER_COMPONENT(Linker) {
    t.Field("target", &Linker::target);
    t.Field("recorder", &Linker::recorder, dw::Wire::SameObject);
    t.Field("list", &Linker::list);
    t.Field("value", &Linker::value);
}

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { gEvents.clear(); }
    Engine e;
};

TEST_F(EngineTest, LifecycleRunsInOrder) {
    SceneObject* o = e.CreateObject("A");
    o->Add<Recorder>();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r:create", "r:enable"}));
    gEvents.clear();
    e.StepFrame(0.02f);  // exactly one physics step
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r:first", "r:physics", "r:frame", "r:after"}));
    gEvents.clear();
    e.Destroy(o);
    EXPECT_TRUE(gEvents.empty());
    e.StepFrame(0.0f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r:frame", "r:after", "r:disable", "r:destroy"}));
}

TEST_F(EngineTest, ActivatingAnInactiveHolderCreatesItsComponentsInsideTheCall) {
    SceneObject* holder = e.CreateObject("Holder");
    holder->SetActive(false);
    SceneObject* child = e.CreateObject("Child", holder);
    child->Add<Recorder>();
    EXPECT_TRUE(gEvents.empty());
    holder->SetActive(true);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r:create", "r:enable"}));
    gEvents.clear();
    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r:disable", "r:enable"}));  // created once only
}

TEST_F(EngineTest, DisabledComponentSkipsStepsButStartsWhenEnabled) {
    SceneObject* o = e.CreateObject("A");
    auto* r = o->Add<Recorder>();
    r->SetEnabled(false);
    e.StepFrame(0.0f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r:create", "r:enable", "r:disable"}));
    gEvents.clear();
    r->SetEnabled(true);
    e.StepFrame(0.0f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r:enable", "r:first", "r:frame", "r:after"}));
}

TEST_F(EngineTest, RemovingOneComponentKeepsTheObject) {
    SceneObject* o = e.CreateObject("A");
    auto* r = o->Add<Recorder>();
    o->Add<Linker>();
    dw::Handle<Recorder> h(r);
    e.Destroy(r);
    EXPECT_EQ(o->Get<Recorder>(), nullptr);  // gone for searches at once
    EXPECT_TRUE(h);                           // memory goes at the end of the frame
    e.StepFrame(kFrame);
    EXPECT_FALSE(h);
    EXPECT_NE(o->Get<Linker>(), nullptr);
    EXPECT_EQ(gEvents.back(), "r:destroy");
}

TEST_F(EngineTest, HandlesReadEmptyAfterEndOfFrameDestruction) {
    SceneObject* o = e.CreateObject("A");
    SceneObject* child = e.CreateObject("B", o);
    dw::Handle<SceneObject> ho(o), hc(child);
    dw::Handle<Recorder> hr(child->Add<Recorder>());
    e.Destroy(o);
    EXPECT_TRUE(ho && hc && hr);
    e.StepFrame(kFrame);
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hr);
    // A new object in the freed slot does not revive the old handle.
    SceneObject* fresh = e.CreateObject("C");
    EXPECT_FALSE(ho);
    EXPECT_EQ(dw::Handle<SceneObject>(fresh).get(), fresh);
}

TEST_F(EngineTest, DelayedDestructionFollowsGameTime) {
    SceneObject* o = e.CreateObject("A");
    dw::Handle<SceneObject> h(o);
    e.Destroy(o, 1.0f);
    e.SetTimeScale(0);
    for (int i = 0; i < 120; ++i) e.StepFrame(kFrame);
    EXPECT_TRUE(h);
    e.SetTimeScale(1);
    for (int i = 0; i < 59; ++i) e.StepFrame(kFrame);
    EXPECT_TRUE(h);
    e.StepFrame(kFrame);
    EXPECT_FALSE(h);
}

TEST_F(EngineTest, FixedStepCatchesUpAndStopsAtTimeScaleZero) {
    e.StepFrame(0.05f);
    EXPECT_EQ(e.physicsStepCount(), 2u);  // 0.01 left over
    e.StepFrame(0.01f);
    EXPECT_EQ(e.physicsStepCount(), 3u);
    e.StepFrame(10.0f);  // capped at a third of a second
    EXPECT_EQ(e.physicsStepCount(), 3u + 16u);
    e.SetTimeScale(0);
    float t = e.time();
    e.StepFrame(0.5f);
    EXPECT_EQ(e.physicsStepCount(), 19u);
    EXPECT_EQ(e.time(), t);
    EXPECT_EQ(e.deltaTime(), 0.0f);
    EXPECT_GT(e.unscaledDeltaTime(), 0.0f);
}

TEST_F(EngineTest, CloneOfActiveTemplateEnablesInsideTheCallAndRemapsReferences) {
    auto root = std::make_unique<SceneObject>("Zombie");
    auto* r = root->Add<Recorder>();
    auto* link = root->Add<Linker>();
    auto* eye = root->AddChild(std::make_unique<SceneObject>("Eye"));
    SceneObject* outside = e.CreateObject("Outside");
    link->target = eye;
    link->recorder = r;
    link->list = {eye, outside};
    link->value = 7;
    dw::ObjectTemplate t("zombies/test", std::move(root));
    EXPECT_TRUE(gEvents.empty());  // a template never runs

    SceneObject* c = e.Clone(t, Vec3(1, 2, 3), dw::kIdentity);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r:create", "r:enable"}));
    auto* cl = c->Get<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->value, 7);
    EXPECT_EQ(cl->target.get(), c->FindChild("Eye"));
    EXPECT_EQ(cl->recorder.get(), c->Get<Recorder>());
    EXPECT_EQ(cl->list[0].get(), c->FindChild("Eye"));
    EXPECT_EQ(cl->list[1].get(), outside);  // references outside the tree stay
    EXPECT_EQ(c->position(), Vec3(1, 2, 3));
    EXPECT_EQ(link->target.get(), eye);  // the template is untouched
}

TEST_F(EngineTest, CloneUnderParentKeepsLocalOrWorldPlacement) {
    SceneObject* parent = e.CreateObject("Canvas");
    parent->SetPosition(Vec3(10, 0, 0));
    auto src = std::make_unique<SceneObject>("Popup");
    src->SetLocalPosition(Vec3(1, 0, 0));
    dw::ObjectTemplate t("popup", std::move(src));
    SceneObject* local = e.Clone(t, parent, false);
    EXPECT_EQ(local->position(), Vec3(11, 0, 0));
    SceneObject* world = e.Clone(t, parent, true);
    EXPECT_EQ(world->position(), Vec3(1, 0, 0));
    EXPECT_EQ(world->parent(), parent);
}

TEST_F(EngineTest, QueriesFindActiveObjectsByNameAndTag) {
    SceneObject* a = e.CreateObject("Canvas UI");
    SceneObject* b = e.CreateObject("Z1");
    SceneObject* c = e.CreateObject("Z2");
    SceneObject* d = e.CreateObject("Z3", a);
    b->SetTag("Zombie");
    c->SetTag("Zombie");
    d->SetTag("Zombie");
    c->SetActive(false);
    EXPECT_EQ(e.Find("Canvas UI"), a);
    EXPECT_EQ(e.Find("Z2"), nullptr);
    EXPECT_EQ(e.Find("Canvas UI/Z3"), d);
    EXPECT_EQ(e.FindAllWithTag("Zombie"), (std::vector<SceneObject*>{b, d}));  // as they took it
    EXPECT_EQ(e.CountWithTag("Zombie"), 2u);
}

// The tag index follows every way an object can join or leave it: a tag changed while active, a
// parent deactivated and reactivated, destruction, clones entering the scene; and a long run of
// removals (which compacts the index) keeps the order of those that stay.
TEST_F(EngineTest, TagIndexFollowsTagsActivityAndRemoval) {
    SceneObject* parent = e.CreateObject("Parent");
    SceneObject* child = e.CreateObject("Child", parent);
    child->SetTag("Zombie");
    SceneObject* other = e.CreateObject("Other");
    other->SetTag("Zombie");
    other->SetTag("DeadZombie");
    EXPECT_EQ(e.FindAllWithTag("Zombie"), (std::vector<SceneObject*>{child}));
    EXPECT_EQ(e.FindAllWithTag("DeadZombie"), (std::vector<SceneObject*>{other}));

    parent->SetActive(false);
    EXPECT_EQ(e.CountWithTag("Zombie"), 0u);
    parent->SetActive(true);
    EXPECT_EQ(e.FindAllWithTag("Zombie"), (std::vector<SceneObject*>{child}));

    std::vector<SceneObject*> crowd;
    for (int i = 0; i < 200; ++i) crowd.push_back(e.Clone(*child, Vec3(0), dw::kIdentity));
    e.DestroyNow(parent);
    std::vector<SceneObject*> kept;
    for (size_t i = 0; i < crowd.size(); ++i) {
        if (i % 5 == 0) kept.push_back(crowd[i]);
        else e.DestroyNow(crowd[i]);
    }
    EXPECT_EQ(e.FindAllWithTag("Zombie"), kept);
    EXPECT_EQ(e.CountWithTag("Zombie"), kept.size());
    EXPECT_EQ(e.CountWithTag("Nothing"), 0u);
}

// A frame that removes most of a scene's roots: the rest keep their order, the removed are gone by
// the frame's end, and a removal's own destruction steps may remove further roots in that frame.
class TakesNeighbourAlong : public dw::Component {
public:
    dw::Handle<SceneObject> neighbour;
    void OnDestroy() override {
        if (SceneObject* n = neighbour.get()) engine().Destroy(n);
    }
};

TEST_F(EngineTest, ManyRootsRemovedInOneFrameLeaveTheRestInOrder) {
    std::vector<SceneObject*> roots;
    for (int i = 0; i < 300; ++i) roots.push_back(e.CreateObject("R" + std::to_string(i)));
    roots[10]->Add<TakesNeighbourAlong>()->neighbour = roots[11];
    std::vector<dw::Handle<SceneObject>> removed;
    std::vector<SceneObject*> kept;
    for (size_t i = 0; i < roots.size(); ++i) {
        if (i == 11 || i % 3 == 0) {
            kept.push_back(roots[i]);
            continue;
        }
        removed.emplace_back(roots[i]);
        e.Destroy(roots[i]);
    }
    removed.emplace_back(roots[11]);
    kept.erase(std::find(kept.begin(), kept.end(), roots[11]));
    e.StepFrame(0.02f);
    for (const auto& h : removed) EXPECT_FALSE(h);
    std::vector<SceneObject*> left;
    for (const auto& r : e.activeScene()->roots()) left.push_back(r.get());
    EXPECT_EQ(left, kept);
}

// Turning about world up takes a shorter way than LookRotation; it must land on the same rotation
// in every direction, level or not, behind as well as ahead, and pass a target straight above.
TEST_F(EngineTest, LookAtWorldUpMatchesLookRotation) {
    SceneObject* o = e.CreateObject("Turner");
    o->SetPosition({1, 2, 3});
    const Vec3 directions[] = {{0, 0, 1},  {0, 0, -1},  {1, 0, 0},      {-1, 0, 0},  {0.3f, 0, -5},
                               {-2, 0, -1e-3f}, {1, 1, 1}, {-3, -0.5f, 2}, {0.01f, -4, 0}, {1e-5f, 2, 0}};
    for (Vec3 d : directions) {
        o->LookAt(o->position() + d);
        const dw::Quat want = dw::LookRotation(d, dw::kUp);
        EXPECT_NEAR(std::abs(glm::dot(o->rotation(), want)), 1.0f, 1e-5f) << d.x << " " << d.y << " " << d.z;
        EXPECT_LT(dw::Distance(o->forward(), dw::Normalized(d)), 1e-4f);
    }
}

TEST_F(EngineTest, ComponentsInChildrenComeDepthFirstInChildOrder) {
    SceneObject* root = e.CreateObject("Root");
    SceneObject* a = e.CreateObject("A", root);
    SceneObject* a1 = e.CreateObject("A1", a);
    SceneObject* b = e.CreateObject("B", root);
    auto* rb = b->Add<Recorder>();
    auto* ra1 = a1->Add<Recorder>();
    auto* ra = a->Add<Recorder>();
    EXPECT_EQ(root->GetAllInChildren<Recorder>(), (std::vector<Recorder*>{ra, ra1, rb}));
    EXPECT_EQ(root->GetInChildren<Recorder>(), ra);
    a->SetActive(false);
    EXPECT_EQ(root->GetInChildren<Recorder>(), rb);
    EXPECT_EQ(root->GetInChildren<Recorder>(true), ra);
}

TEST_F(EngineTest, ObjectsKeptAcrossLoadsSurviveUnload) {
    dw::Scene& arena = e.CreateScene("Arena", 1);
    e.SetActiveScene(arena);
    SceneObject* keep = e.CreateObject("Music");
    SceneObject* lose = e.CreateObject("Zombie");
    // Keeping a descendant keeps its whole tree, which goes along into the kept scene.
    SceneObject* track = e.CreateObject("Track", keep);
    SceneObject* note = e.CreateObject("Note", track);
    note->SetTag("Note");
    dw::Handle<SceneObject> hk(keep), hl(lose), hn(note);
    e.KeepAcrossLoads(*note);
    EXPECT_EQ(keep->scene(), &e.persistentScene());
    EXPECT_EQ(note->scene(), &e.persistentScene());
    e.UnloadScene(arena);
    EXPECT_TRUE(hk);
    EXPECT_TRUE(hn);
    EXPECT_FALSE(hl);
    EXPECT_EQ(e.Find("Music"), keep);
    EXPECT_EQ(e.FindAllWithTag("Note"), std::vector<SceneObject*>{note});

    // A child made a root stays in its tree's scene; put under an object of another scene, it
    // moves there, and its own children with it.
    track->SetParent(nullptr);
    EXPECT_EQ(track->parent(), nullptr);
    EXPECT_EQ(note->scene(), &e.persistentScene());
    dw::Scene& next = e.CreateScene("Next", 2);
    e.SetActiveScene(next);
    SceneObject* holder = e.CreateObject("Holder");
    track->SetParent(holder);
    EXPECT_EQ(note->scene(), &next);
    EXPECT_EQ(note->engine(), &e);
    e.UnloadScene(next);
    EXPECT_FALSE(hn);
    EXPECT_TRUE(e.FindAllWithTag("Note").empty()) << "a removed descendant leaves the tag index";
}

struct TurnCase {
    Vec3 lookTarget;
    Vec3 expectForward;
};

TEST_F(EngineTest, PlacementFollowsTheGameConventions) {
    SceneObject* o = e.CreateObject("O");
    // A positive turn about y turns right: forward +z goes to +x.
    o->Rotate(dw::kUp, 90);
    EXPECT_NEAR(o->forward().x, 1, 1e-5);
    EXPECT_NEAR(o->forward().z, 0, 1e-5);
    for (TurnCase c : {TurnCase{{0, 0, 5}, {0, 0, 1}}, TurnCase{{-3, 0, 0}, {-1, 0, 0}},
                       TurnCase{{0, 0, -2}, {0, 0, -1}}}) {
        o->LookAt(c.lookTarget);
        EXPECT_NEAR(glm::length(o->forward() - c.expectForward), 0, 1e-5);
        EXPECT_NEAR(o->up().y, 1, 1e-5);
    }
    // A direction in the object's own axes uses the rotation only.
    o->SetPosition(Vec3(5, 0, 5));
    o->LookAt(Vec3(5, 0, 0));  // facing -z
    Vec3 local = o->InverseTransformDirection(Vec3(0, 0, 1));
    EXPECT_NEAR(local.z, -1, 1e-5);
    o->Translate(Vec3(0, 0, 2));
    EXPECT_NEAR(o->position().z, 3, 1e-5);

    SceneObject* parent = e.CreateObject("P");
    parent->SetPosition(Vec3(1, 0, 0));
    parent->Rotate(dw::kUp, 90);
    SceneObject* child = e.CreateObject("C", parent);
    child->SetLocalPosition(Vec3(0, 0, 2));
    EXPECT_NEAR(glm::length(child->position() - Vec3(3, 0, 0)), 0, 1e-5);
    child->SetParent(nullptr, true);
    EXPECT_NEAR(glm::length(child->position() - Vec3(3, 0, 0)), 0, 1e-5);
    EXPECT_NEAR(child->forward().x, 1, 1e-5);
}

TEST(RandomTest, RangesAndSeeds) {
    dw::Random a(42), b(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 10000; ++i) {
        EXPECT_EQ(a.Range(1, 2), 1);  // the upper bound is excluded
        int r = a.Range(0, 4);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 4);
        float f = a.Range(2.0f, 3.0f);
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 3.0f);
        (void)b.Range(1, 2);
        EXPECT_EQ(b.Range(0, 4), r);
        (void)b.Range(2.0f, 3.0f);
        sawLow |= r == 0;
        sawHigh |= r == 3;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
