// Colliders moved by position in numbers, as a horde moves: the broad phase keeps the small ones
// apart from the static ones, and every search still finds each one where it is now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace {

using dw::Vec3;

// Counts the trigger enters it receives by the other object's name.
class EnterLog : public dw::Component {
public:
    std::vector<std::string> names;
    void OnTriggerEnter(dw::Collider& c) override { names.push_back(c.object().name()); }
};

// The same, for a type that declared it hears only the player.
class PlayerEnterLog : public EnterLog {};
DW_REGISTER_COMPONENT(PlayerEnterLog) { t.HearsTags({"Player"}); }

class PhysicsCrowdTest : public ::testing::Test {
protected:
    dw::SceneObject* Capsule(const std::string& name, Vec3 at, float radius = 0.4f) {
        dw::SceneObject* o = e.CreateObject(name);
        o->SetPosition(at);
        auto* c = o->Add<dw::CapsuleCollider>();
        c->radius = radius;
        c->height = 1.8f;
        return o;
    }
    dw::PhysicsWorld& world() { return *e.system<dw::PhysicsWorld>(); }
    dw::Engine e;
};

// A row of capsules marches many cells across the origin (negative to positive coordinates), with
// one wide enough to stay out of the grid; after the march each is found where it stands and not
// where it started, by a trigger, by an overlap search and by a ray.
TEST_F(PhysicsCrowdTest, MovedCollidersAreFoundWhereTheyAreNow) {
    std::vector<dw::SceneObject*> row;
    for (int i = 0; i < 40; ++i) row.push_back(Capsule("Z" + std::to_string(i), {-30.0f + i, 1, -7}));
    dw::SceneObject* wide = Capsule("Wide", {-30, 1, 7}, 3.5f);
    const Vec3 march(37, 0, 3);
    for (int step = 1; step <= 20; ++step) {
        for (dw::SceneObject* z : row) z->SetPosition(z->position() + march / 20.0f);
        wide->SetPosition(wide->position() + march / 20.0f);
        e.StepFrame(0.02f);
    }
    dw::SceneObject* z5 = row[5];  // started at (-25, 1, -7), now at (12, 1, -4)
    ASSERT_LT(dw::Distance(z5->position(), Vec3(12, 1, -4)), 1e-3f);

    auto names = [](const std::vector<dw::Collider*>& cs) {
        std::vector<std::string> out;
        for (dw::Collider* c : cs) out.push_back(c->object().name());
        return out;
    };
    EXPECT_EQ(names(world().OverlapSphere({12, 1, -4}, 0.3f)), std::vector<std::string>{"Z5"});
    EXPECT_TRUE(world().OverlapSphere({-25, 1, -7}, 0.3f).empty());
    EXPECT_EQ(names(world().OverlapSphere({7, 1, 10}, 0.3f)), std::vector<std::string>{"Wide"});

    auto hit = world().Raycast({12, 10, -4}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name(), "Z5");

    dw::SceneObject* bullet = e.CreateObject("Bullet");
    bullet->SetPosition({12.2f, 1, -4});
    auto* sphere = bullet->Add<dw::SphereCollider>();
    sphere->radius = 0.1f;
    sphere->isTrigger = true;
    auto* log = bullet->Add<EnterLog>();
    e.StepFrame(0.02f);
    EXPECT_EQ(log->names, std::vector<std::string>{"Z5"});
}

// Standing colliders are not re-read each step; one under a parent that moves, turns or grows
// must still follow it.
TEST_F(PhysicsCrowdTest, ChildColliderFollowsWhatItsParentDoes) {
    dw::SceneObject* parent = e.CreateObject("Parent");
    dw::SceneObject* child = e.CreateObject("Child", parent);
    child->SetLocalPosition({2, 0, 0});
    child->Add<dw::SphereCollider>()->radius = 0.5f;
    e.StepFrame(0.02f);
    EXPECT_EQ(world().OverlapSphere({2, 0, 0}, 0.1f).size(), 1u);

    parent->SetPosition({0, 0, 10});
    e.StepFrame(0.02f);
    EXPECT_TRUE(world().OverlapSphere({2, 0, 0}, 0.1f).empty());
    EXPECT_EQ(world().OverlapSphere({2, 0, 10}, 0.1f).size(), 1u);

    parent->SetRotation(dw::Euler({0, 90, 0}));  // +x turns to -z
    parent->SetLocalScale(Vec3(3));
    e.StepFrame(0.02f);
    EXPECT_EQ(world().OverlapSphere({0, 0, 4}, 0.1f).size(), 1u);
    EXPECT_EQ(world().OverlapSphere({0, 0, 5.4f}, 0.1f).size(), 1u) << "radius 1.5 once scaled";
}

// Capsule against capsule is tested on their axes: upright capsules of radius 0.4 with axes 1.0
// long, one a trigger at (0, 1, 0), the other placed and turned as each row says.
TEST_F(PhysicsCrowdTest, CapsuleTriggersOverlapExactly) {
    struct Case {
        const char* what;
        Vec3 at;
        float rollDegrees;  // about z: 90 lays it along x
        bool overlaps;
    };
    const Case cases[] = {
        {"side by side, 5 cm in", {0.75f, 1, 0}, 0, true},
        {"side by side, 5 cm apart", {0.85f, 1, 0}, 0, false},
        {"tip on tip, 5 cm in", {0, 2.75f, 0}, 0, true},
        {"tip on tip, 5 cm apart", {0, 2.85f, 0}, 0, false},
        {"lying across the top, 5 cm in", {0, 2.25f, 0}, 90, true},
        {"lying across the top, 5 cm apart", {0, 2.35f, 0}, 90, false},
        {"tilted beside it, reaching in", {0.9f, 1.2f, 0}, 45, true},
    };
    for (const Case& c : cases) {
        dw::Engine engine;
        auto capsule = [&](const char* name, Vec3 at) {
            dw::SceneObject* o = engine.CreateObject(name);
            o->SetPosition(at);
            auto* col = o->Add<dw::CapsuleCollider>();
            col->radius = 0.4f;
            col->height = 1.8f;
            return o;
        };
        dw::SceneObject* trigger = capsule("Trigger", {0, 1, 0});
        trigger->Get<dw::Collider>()->isTrigger = true;
        auto* log = trigger->Add<EnterLog>();
        capsule("Other", c.at)->SetRotation(dw::Euler({0, 0, c.rollDegrees}));
        engine.StepFrame(0.02f);
        EXPECT_EQ(!log->names.empty(), c.overlaps) << c.what;
    }
}

// A body turned trigger in a packed crowd on the ground: no component of it, of the ground or of
// its neighbours hears reports, so it makes no pair at all; a bullet that hears them still meets
// it, and a listener added to the body gets its reports from the next step on.
TEST_F(PhysicsCrowdTest, TriggersNobodyHearsMakeNoPairs) {
    dw::SceneObject* ground = e.CreateObject("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->Add<dw::BoxCollider>()->size = {50, 1, 50};
    for (int i = 0; i < 8; ++i) Capsule("Z" + std::to_string(i), {0.3f * i, 0.85f, 0});
    dw::SceneObject* body = Capsule("Body", {0.5f, 0.85f, 0});  // 5 cm into the ground
    body->Get<dw::Collider>()->isTrigger = true;
    e.StepFrame(0.02f);
    EXPECT_EQ(world().candidatePairCount(), 0u);
    EXPECT_EQ(world().touchingPairCount(), 0u);

    dw::SceneObject* bullet = e.CreateObject("Bullet");
    bullet->SetPosition({0.5f, 0.85f, 0.35f});
    auto* sphere = bullet->Add<dw::SphereCollider>();
    sphere->radius = 0.1f;
    sphere->isTrigger = true;
    auto* heard = bullet->Add<EnterLog>();
    e.StepFrame(0.02f);
    EXPECT_EQ(heard->names, (std::vector<std::string>{"Z1", "Z2", "Body"}));

    auto* listener = body->Add<EnterLog>();
    e.StepFrame(0.02f);
    // The bullet's pair began a step ago: it goes on, with no enter.
    EXPECT_EQ(listener->names, (std::vector<std::string>{"Ground", "Z0", "Z1", "Z2", "Z3", "Z4"}));
}

// A poison ball in a crowd: a trigger whose only listener hears the player makes no pair with the
// zombies around it and still reports the player; with no declaration, or a second listener that
// hears everything, every overlap is paired and reported. A zombie that takes the player's tag
// while inside the ball is paired and reported from the next step, and loses its pair (with no
// further report) when it gives the tag up.
TEST_F(PhysicsCrowdTest, ListenersThatHearSomeTagsPairOnlyWithThem) {
    struct Case {
        const char* what;
        bool limited;     // the ball's listener hears only "Player"
        bool hearsAll;    // a second listener on the ball hears every tag
        std::vector<std::string> reported;
        size_t pairs;
    };
    const std::vector<std::string> everyone = {"Z0", "Z1", "Z2", "Player"};
    const Case cases[] = {
        {"only the player", true, false, {"Player"}, 1},
        {"no declaration", false, false, everyone, 4},
        {"one listener hears all", true, true, everyone, 4},
    };
    for (const Case& c : cases) {
        dw::Engine engine;
        auto capsule = [&](const std::string& name, const char* tag, Vec3 at) {
            dw::SceneObject* o = engine.CreateObject(name);
            o->SetTag(tag);
            o->SetPosition(at);
            auto* collider = o->Add<dw::CapsuleCollider>();
            collider->radius = 0.4f;
            collider->height = 1.8f;
            return o;
        };
        dw::SceneObject* first = capsule("Z0", "Zombie", {-0.3f, 0.9f, 0});
        for (int i = 1; i < 3; ++i) capsule("Z" + std::to_string(i), "Zombie", {0.3f * i - 0.3f, 0.9f, 0});
        capsule("Player", "Player", {0, 0.9f, 0.6f});
        dw::SceneObject* ball = engine.CreateObject("Ball");
        ball->SetTag("Projectile");
        ball->SetPosition({0, 1, 0.3f});
        auto* sphere = ball->Add<dw::SphereCollider>();
        sphere->radius = 0.3f;
        sphere->isTrigger = true;
        EnterLog* log = c.limited ? ball->Add<PlayerEnterLog>() : ball->Add<EnterLog>();
        if (c.hearsAll) ball->Add<EnterLog>();
        engine.StepFrame(0.02f);
        dw::PhysicsWorld& physics = *engine.system<dw::PhysicsWorld>();
        EXPECT_EQ(log->names, c.reported) << c.what;
        EXPECT_EQ(physics.candidatePairCount(), c.pairs) << c.what;
        EXPECT_EQ(physics.touchingPairCount(), c.pairs) << c.what;

        if (!c.limited || c.hearsAll) continue;
        first->SetTag("Player");
        engine.StepFrame(0.02f);
        EXPECT_EQ(log->names, (std::vector<std::string>{"Player", "Z0"})) << c.what;
        EXPECT_EQ(physics.candidatePairCount(), 2u) << c.what;
        EXPECT_EQ(physics.touchingPairCount(), 2u) << c.what;

        first->SetTag("DeadZombie");
        engine.StepFrame(0.02f);
        EXPECT_EQ(log->names, (std::vector<std::string>{"Player", "Z0"})) << c.what;
        EXPECT_EQ(physics.candidatePairCount(), 1u) << c.what;
        EXPECT_EQ(physics.touchingPairCount(), 1u) << c.what;
        // Taken on again: entered afresh.
        first->SetTag("Player");
        engine.StepFrame(0.02f);
        EXPECT_EQ(log->names, (std::vector<std::string>{"Player", "Z0", "Z0"})) << c.what;
    }
}

// A ball in a crowd that hears only the player, and then a listener that hears everyone: what
// the filter learnt of the ball in one step does not outlive it.
TEST_F(PhysicsCrowdTest, ABallThatComesToHearEveryoneMeetsTheCrowdAtTheNextStep) {
    for (int i = 0; i < 3; ++i) Capsule("Z" + std::to_string(i), {0.3f * i - 0.3f, 0.9f, 0})->SetTag("Zombie");
    dw::SceneObject* ball = e.CreateObject("Ball");
    ball->SetPosition({0, 1, 0.3f});
    auto* sphere = ball->Add<dw::SphereCollider>();
    sphere->radius = 0.3f;
    sphere->isTrigger = true;
    ball->Add<PlayerEnterLog>();
    e.StepFrame(0.02f);
    EXPECT_EQ(world().candidatePairCount(), 0u);
    auto* all = ball->Add<EnterLog>();
    e.StepFrame(0.02f);
    EXPECT_EQ(all->names, (std::vector<std::string>{"Z0", "Z1", "Z2"}));
}

}  // namespace
