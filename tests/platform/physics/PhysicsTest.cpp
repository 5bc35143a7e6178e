#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace {

using dw::Collider;
using dw::Engine;
using dw::PhysicsWorld;
using dw::Rigidbody;
using dw::SceneObject;
using dw::Vec3;

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step

// Writes every contact report it receives as "kind:other object's name" with the step number.
class ContactLog : public dw::Component {
public:
    struct Entry {
        std::string what;
        uint64_t step;
    };
    std::vector<Entry> entries;
    void OnTriggerEnter(Collider& c) override { Add("enter:" + c.object().name()); }
    void OnTriggerStay(Collider& c) override { Add("stay:" + c.object().name()); }
    void OnCollisionEnter(Collider& c) override { Add("collide:" + c.object().name()); }
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& e : entries) n += e.what == what;
        return n;
    }

private:
    void Add(std::string s) { entries.push_back({std::move(s), engine().physicsStepCount()}); }
};

// Moves its object by a fixed amount in every physics step.
class Mover : public dw::Component {
public:
    Vec3 perStep{0};
    void OnPhysicsStep() override { object().SetPosition(object().position() + perStep); }
};

// Calls MovePosition on its body in every physics step, as the player's movement does.
class Walker : public dw::Component {
public:
    Vec3 direction{0};
    float speed = 6;
    void OnPhysicsStep() override {
        auto* rb = Get<Rigidbody>();
        rb->MovePosition(object().position() + direction * speed * engine().deltaTime());
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsWorld& world() { return *e.system<PhysicsWorld>(); }

    SceneObject* Object(const std::string& name, Vec3 at) {
        SceneObject* o = e.CreateObject(name);
        o->SetPosition(at);
        return o;
    }
    // The crowd's zombie: an upright capsule moved by position.
    SceneObject* Zombie(const std::string& name, Vec3 at) {
        SceneObject* o = Object(name, at);
        auto* c = o->Add<dw::CapsuleCollider>();
        c->radius = 0.4f;
        c->height = 1.8f;
        return o;
    }
    // A bullet: a small sphere trigger moved by position.
    SceneObject* Bullet(const std::string& name, Vec3 at, float radius = 0.1f) {
        SceneObject* o = Object(name, at);
        auto* c = o->Add<dw::SphereCollider>();
        c->radius = radius;
        c->isTrigger = true;
        return o;
    }
    // A static box whose top face is at y = 0.
    SceneObject* Ground() {
        SceneObject* o = Object("Ground", {0, -0.5f, 0});
        o->Add<dw::BoxCollider>()->size = {200, 1, 200};
        return o;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) e.StepFrame(kStep);
    }
    std::vector<std::string> Names(const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->object().name());
        return out;
    }

    Engine e;
};

// ---------------------------------------------------------------- triggers

TEST_F(PhysicsTest, TriggerEnteringACapsuleReportsEnterOnceAndStayEveryStep) {
    SceneObject* zombie = Zombie("Zombie", {0, 1, 0});
    auto* zombieLog = zombie->Add<ContactLog>();
    SceneObject* bullet = Bullet("Bullet", {-2.1f, 1, 0});
    auto* bulletLog = bullet->Add<ContactLog>();
    bullet->Add<Mover>()->perStep = {0.25f, 0, 0};

    // The bullet moves before each physics engine step: x = -1.85, -1.6, ... in steps 1, 2, ...
    // It overlaps the capsule (reach 0.4 + 0.1) at x = -0.35, -0.1, 0.15, 0.4: steps 7 to 10.
    Steps(16);
    EXPECT_EQ(bulletLog->Count("enter:Zombie"), 1);
    EXPECT_EQ(bulletLog->Count("stay:Zombie"), 4);
    EXPECT_EQ(zombieLog->Count("enter:Bullet"), 1);
    EXPECT_EQ(zombieLog->Count("stay:Bullet"), 4);
    EXPECT_EQ(zombieLog->Count("collide:Bullet"), 0);

    // Enter and the first stay come in the same step, enter first; then one stay per step.
    ASSERT_EQ(bulletLog->entries.size(), 5u);
    EXPECT_EQ(bulletLog->entries[0].what, "enter:Zombie");
    EXPECT_EQ(bulletLog->entries[1].what, "stay:Zombie");
    std::vector<uint64_t> steps;
    for (auto& entry : bulletLog->entries) steps.push_back(entry.step);
    EXPECT_EQ(steps, (std::vector<uint64_t>{7, 7, 8, 9, 10}));
}

TEST_F(PhysicsTest, TriggerReportsReachEveryEnabledComponentWithTheOtherCollider) {
    SceneObject* zombie = Zombie("Zombie", {0, 1, 0});
    auto* first = zombie->Add<ContactLog>();
    auto* second = zombie->Add<ContactLog>();
    auto* off = zombie->Add<ContactLog>();
    off->SetEnabled(false);
    SceneObject* bullet = Bullet("Bullet", {0, 1, 0});

    struct Catch : dw::Component {
        Collider* seen = nullptr;
        void OnTriggerEnter(Collider& c) override { seen = &c; }
    };
    auto* catcher = bullet->Add<Catch>();
    Steps(1);
    EXPECT_EQ(first->Count("enter:Bullet"), 1);
    EXPECT_EQ(second->Count("enter:Bullet"), 1);
    EXPECT_TRUE(off->entries.empty());
    EXPECT_EQ(catcher->seen, zombie->Get<dw::CapsuleCollider>());
}

TEST_F(PhysicsTest, DisabledColliderStopsReportingAndItsPairEndsSilently) {
    SceneObject* zombie = Zombie("Zombie", {0, 1, 0});
    SceneObject* bullet = Bullet("Bullet", {0, 1, 0.3f});
    auto* log = zombie->Add<ContactLog>();
    auto* sphere = bullet->Get<dw::SphereCollider>();

    Steps(3);
    EXPECT_EQ(log->Count("enter:Bullet"), 1);
    EXPECT_EQ(log->Count("stay:Bullet"), 3);

    sphere->SetEnabled(false);
    EXPECT_FALSE(sphere->inWorld());
    Steps(3);
    EXPECT_EQ(log->Count("stay:Bullet"), 3);
    EXPECT_TRUE(world().OverlapSphere({0, 1, 0.3f}, 0.01f).size() == 1);  // the capsule only

    // Enabled again, the overlap is a new one.
    sphere->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(log->Count("enter:Bullet"), 2);

    // An inactive object takes no part either.
    bullet->SetActive(false);
    Steps(2);
    EXPECT_EQ(log->Count("stay:Bullet"), 4);
    bullet->SetActive(true);
    Steps(1);
    EXPECT_EQ(log->Count("enter:Bullet"), 3);

    // Off and on again between two steps: still a new overlap, and the touching count never
    // holds the pair of a collider out of the world.
    ASSERT_EQ(world().touchingPairCount(), 1u);
    sphere->SetEnabled(false);
    EXPECT_EQ(world().touchingPairCount(), 0u);
    sphere->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(log->Count("enter:Bullet"), 4);
    EXPECT_EQ(world().touchingPairCount(), 1u);
}

TEST_F(PhysicsTest, DestroyedObjectLeavesTheWorld) {
    SceneObject* zombie = Zombie("Zombie", {0, 1, 0});
    auto* log = zombie->Add<ContactLog>();
    SceneObject* bullet = Bullet("Bullet", {0, 1, 0});
    Steps(1);
    ASSERT_EQ(world().colliderCount(), 2u);
    e.Destroy(bullet);
    Steps(1);  // removed at the end of this frame, after its physics step
    EXPECT_EQ(world().colliderCount(), 1u);
    int stays = log->Count("stay:Bullet");
    Steps(3);
    EXPECT_EQ(log->Count("stay:Bullet"), stays);
    EXPECT_EQ(Names(world().OverlapSphere({0, 1, 0}, 0.5f)), std::vector<std::string>{"Zombie"});
}

TEST_F(PhysicsTest, ReportsMayDestroyAndDisableWhileTheyRun) {
    // A bullet that disables the zombie's collider and destroys itself on its first hit.
    struct Hit : dw::Component {
        int* hits = nullptr;
        void OnTriggerEnter(Collider& c) override {
            ++*hits;
            c.SetEnabled(false);
            engine().Destroy(&object());
        }
    };
    int hits = 0;
    Bullet("Bullet", {0, 1, 0})->Add<Hit>()->hits = &hits;  // created first: reported to first
    SceneObject* zombie = Zombie("Zombie", {0, 1, 0});
    auto* log = zombie->Add<ContactLog>();
    Steps(2);
    EXPECT_EQ(hits, 1);
    // The zombie's collider left the world inside the bullet's report: the zombie gets no report
    // of this pair, not even the enter of the same step.
    EXPECT_TRUE(log->entries.empty());
    EXPECT_EQ(world().colliderCount(), 0u);
}

TEST_F(PhysicsTest, SolidCollidersWithoutDynamicBodiesNeverPair) {
    auto* a = Zombie("A", {0, 1, 0})->Add<ContactLog>();
    auto* b = Zombie("B", {0.2f, 1, 0})->Add<ContactLog>();
    Ground();
    SceneObject* kin = Zombie("Kinematic", {0, 1, 0.2f});
    kin->Add<Rigidbody>()->isKinematic = true;
    Steps(5);
    EXPECT_TRUE(a->entries.empty());
    EXPECT_TRUE(b->entries.empty());
    EXPECT_EQ(world().candidatePairCount(), 0u);
    EXPECT_EQ(world().touchingPairCount(), 0u);
}

TEST_F(PhysicsTest, TriggerFlagChangesAtRuntime) {
    // A zombie's collider becomes a trigger when it dies: rays pass it, bullets still overlap it.
    Ground();
    SceneObject* zombie = Zombie("Zombie", {0, 1, 0});
    auto* bulletLog = Bullet("Bullet", {0, 1, 0})->Add<ContactLog>();
    Steps(1);
    auto hit = world().Raycast({0, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Zombie");

    zombie->Get<dw::CapsuleCollider>()->isTrigger = true;
    hit = world().Raycast({0, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Ground");
    Steps(1);
    // Still the same overlap: no new enter.
    EXPECT_EQ(bulletLog->Count("enter:Zombie"), 1);
    EXPECT_EQ(bulletLog->Count("stay:Zombie"), 2);
}

TEST_F(PhysicsTest, ConeMeshTriggerHoldsWhatIsInsideIt) {
    SceneObject* flame = Object("Flame", {0, 1, 0});
    auto* cone = flame->Add<dw::MeshCollider>();
    cone->SetCone(5, 1.5f);  // along +z
    cone->isTrigger = true;
    auto* log = flame->Add<ContactLog>();
    Zombie("Inside", {0, 1, 3});
    Zombie("Beside", {3, 1, 2});
    Zombie("Behind", {0, 1, -1.5f});
    Steps(2);
    EXPECT_EQ(log->Count("enter:Inside"), 1);
    EXPECT_EQ(log->Count("stay:Inside"), 2);
    EXPECT_EQ(log->Count("enter:Beside"), 0);
    EXPECT_EQ(log->Count("enter:Behind"), 0);

    // Turning the flame to the right (+x) sweeps it onto the zombie beside it.
    flame->SetRotation(dw::Euler({0, 60, 0}));
    Steps(1);
    EXPECT_EQ(log->Count("enter:Beside"), 1);
}

// ---------------------------------------------------------------- queries

TEST_F(PhysicsTest, OverlapSphereFindsExactlyTheCollidersWithinTheRadius) {
    // Around the origin with radius 2; each name says whether it should be found.
    Object("InSphere", {2.4f, 0, 0})->Add<dw::SphereCollider>()->radius = 0.5f;   // gap -0.1
    Object("OutSphere", {0, 0, 2.6f})->Add<dw::SphereCollider>()->radius = 0.5f;  // gap 0.1
    Zombie("OutCapsuleHigh", {0, 2.8f, 1.9f});  // lowest point of the axis (0, 2.3, 1.9): 2.58 out
    Zombie("InCapsuleSide", {-2.3f, 0, 0});     // side at 1.9
    Zombie("OutCapsuleTop", {0, -3.05f, 0});    // top tip at -2.15
    auto* box = Object("InBox", {0, 0, -2.9f})->Add<dw::BoxCollider>();
    box->size = {1, 1, 2};  // near face at z = -1.9
    Object("OutBox", {0, 0, -3.1f})->Add<dw::BoxCollider>()->size = {1, 1, 2};
    Bullet("InTrigger", {1.5f, 1.2f, 0});
    SceneObject* off = Bullet("OffTrigger", {0, 0, 0});
    off->Get<Collider>()->SetEnabled(false);
    SceneObject* inactive = Bullet("InactiveTrigger", {0, 0, 0});
    inactive->SetActive(false);
    SceneObject* cone = Object("InCone", {0, 0, 4});
    cone->Add<dw::MeshCollider>()->SetCone(2.5f, 1);
    cone->SetRotation(dw::Euler({0, 180, 0}));  // apex at z = 4, base disc at z = 1.5

    auto found = Names(world().OverlapSphere({0, 0, 0}, 2));
    std::vector<std::string> expected{"InSphere", "InCapsuleSide", "InBox", "InTrigger", "InCone"};
    EXPECT_EQ(found, expected);
}

TEST_F(PhysicsTest, OverlapSphereIsInCreationOrderAndSeesMovesAtOnce) {
    SceneObject* a = Zombie("A", {10, 0, 0});
    Zombie("B", {0, 0, 0.5f});
    Zombie("C", {0.5f, 0, 0});
    a->SetPosition({0, 0, 0});  // moved by hand, no step between
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1)),
              (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(world().OverlapSphere({50, 0, 0}, 1).empty());
}

TEST_F(PhysicsTest, RayFromAboveHitsTheGroundAndMissesTheSky) {
    SceneObject* ground = Ground();
    Bullet("Trigger", {3, 5, 4}, 1);  // triggers do not stop rays
    auto hit = world().Raycast({3, 10, 4}, {0, -1, 0}, 1000);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, 3, 1e-4);
    EXPECT_NEAR(hit->point.y, 0, 1e-4);
    EXPECT_NEAR(hit->point.z, 4, 1e-4);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4);
    EXPECT_NEAR(hit->distance, 10, 1e-3);
    EXPECT_EQ(hit->collider, ground->Get<Collider>());

    EXPECT_FALSE(world().Raycast({3, 10, 4}, {0, 1, 0}, 1000));
    EXPECT_FALSE(world().Raycast({3, 10, 4}, {0, -1, 0}, 9.5f));  // too short
    EXPECT_FALSE(world().Raycast({3, 10, 4}, {0, 0, 0}, 1000));
}

TEST_F(PhysicsTest, RayHitsTheNearestColliderOnItsWay) {
    Ground();
    Zombie("Zombie", {5, 0.9f, 0});
    auto hit = world().Raycast({0, 1, 0}, {2, 0, 0}, 1000);  // direction need not be unit length
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Zombie");
    EXPECT_NEAR(hit->point.x, 4.6f, 5e-3);  // round shapes: Bullet's cast is within millimetres
    EXPECT_NEAR(hit->distance, 4.6f, 5e-3);
    EXPECT_NEAR(hit->normal.x, -1, 1e-3);
}

// The aiming ray of keyboard-and-mouse play: from a camera through a screen point, built here
// from a plain pinhole model (vertical field of view, pixels from the bottom-left corner).
TEST_F(PhysicsTest, RayThroughAScreenPointOfAPinholeCameraHitsTheGroundUnderThePointer) {
    Ground();
    const Vec3 eye{0, 7, -7};
    const dw::Quat look = dw::LookRotation(Vec3(0, 0, 0) - eye);
    const float fov = 60, width = 800, height = 600;
    auto rayThrough = [&](float px, float py) {
        float t = std::tan(glm::radians(fov) / 2);
        float x = (2 * px / width - 1) * t * (width / height);
        float y = (2 * py / height - 1) * t;
        return look * glm::normalize(Vec3(x, y, 1));
    };

    // The centre of the screen looks at the point the camera looks at.
    auto hit = world().Raycast(eye, rayThrough(400, 300), 1000);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, 0, 1e-3);
    EXPECT_NEAR(hit->point.z, 0, 1e-3);

    // Another pixel: where that ray meets the plane y = 0.
    Vec3 d = rayThrough(600, 150);
    Vec3 expected = eye + d * (-eye.y / d.y);
    hit = world().Raycast(eye, d, 1000);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, expected.x, 1e-3);
    EXPECT_NEAR(hit->point.z, expected.z, 1e-3);
    EXPECT_GT(hit->point.x, 0);  // right of centre is +x
}

TEST_F(PhysicsTest, RayThroughTheUpperHalfOfALevelCameraSeesTheSky) {
    Ground();
    const Vec3 eye{0, 2, 0};  // looking along +z, level
    auto rayThrough = [](float px, float py) {
        float t = std::tan(glm::radians(60.0f) / 2);
        return glm::normalize(
            Vec3((2 * px / 800 - 1) * t * (800.0f / 600), (2 * py / 600 - 1) * t, 1));
    };
    EXPECT_FALSE(world().Raycast(eye, rayThrough(400, 450), 1000));
    EXPECT_TRUE(world().Raycast(eye, rayThrough(400, 150), 1000));
}

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsTest, DynamicSphereWithAnImpulseFallsBouncesAndReportsCollisionEnter) {
    auto* groundLog = Ground()->Add<ContactLog>();
    SceneObject* ball = Object("Ball", {0, 3, 0});
    ball->Add<dw::SphereCollider>()->bounciness = 0.8f;
    auto* rb = ball->Add<Rigidbody>();
    rb->mass = 2;
    auto* log = ball->Add<ContactLog>();
    rb->AddImpulse({2, 0, 0});
    EXPECT_NEAR(rb->velocity.x, 1, 1e-6);  // impulse / mass

    bool fell = false, bounced = false;
    float lowest = 10, highAfterBounce = 0;
    for (int i = 0; i < 150; ++i) {
        float before = ball->position().y;
        Steps(1);
        float y = ball->position().y;
        fell = fell || y < before;
        lowest = std::min(lowest, y);
        if (log->Count("collide:Ground") > 0 && rb->velocity.y > 0) bounced = true;
        if (bounced) highAfterBounce = std::max(highAfterBounce, y);
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(bounced);
    EXPECT_GT(lowest, 0.3f);                     // never sinks far into the ground (radius 0.5)
    EXPECT_GT(highAfterBounce, 1.5f);            // a real bounce, not just resting contact
    EXPECT_GE(log->Count("collide:Ground"), 2);  // it comes down again
    EXPECT_EQ(log->Count("collide:Ground"), groundLog->Count("collide:Ball"));
    EXPECT_GT(ball->position().x, 1);  // carried sideways by the impulse
    EXPECT_TRUE(log->entries.front().what == "collide:Ground");
}

TEST_F(PhysicsTest, GrenadeThrownAtAZombieReportsCollisionEnterToBoth) {
    auto* zombieLog = Zombie("Zombie", {3, 1, 0})->Add<ContactLog>();
    SceneObject* grenade = Object("Grenade", {0, 1, 0});
    grenade->Add<dw::SphereCollider>()->radius = 0.1f;
    auto* rb = grenade->Add<Rigidbody>();
    rb->isKinematic = true;
    rb->mass = 0.5f;
    auto* log = grenade->Add<ContactLog>();
    Steps(3);
    EXPECT_EQ(grenade->position(), Vec3(0, 1, 0));  // kinematic: held where it was made

    rb->isKinematic = false;
    rb->useGravity = false;
    rb->AddImpulse({5, 0, 0});  // 10 units per second
    Steps(30);
    EXPECT_EQ(log->Count("collide:Zombie"), 1);
    EXPECT_EQ(zombieLog->Count("collide:Grenade"), 1);
    EXPECT_LT(grenade->position().x, 2.6f);  // stopped by the capsule's side at 2.6
}

TEST_F(PhysicsTest, KinematicBodyFollowsMovesExactlyAndFallsOnceDynamic) {
    Ground();
    SceneObject* grenade = Object("Grenade", {0, 2, 0});
    grenade->Add<dw::SphereCollider>()->radius = 0.2f;
    auto* rb = grenade->Add<Rigidbody>();
    rb->isKinematic = true;
    Steps(10);
    EXPECT_EQ(grenade->position(), Vec3(0, 2, 0));
    EXPECT_EQ(rb->velocity, Vec3(0));
    rb->AddImpulse({0, 10, 0});  // ignored while kinematic
    EXPECT_EQ(rb->velocity, Vec3(0));

    rb->MovePosition({1, 2, 0.5f});
    Steps(1);
    EXPECT_EQ(grenade->position(), Vec3(1, 2, 0.5f));

    rb->isKinematic = false;
    Steps(5);
    EXPECT_LT(grenade->position().y, 2);
    EXPECT_LT(rb->velocity.y, 0);
    Steps(100);
    EXPECT_NEAR(grenade->position().y, 0.2f, 0.05f);  // on the ground
}

TEST_F(PhysicsTest, MovePositionOnADynamicCharacterArrivesExactlyAndLeavesNoVelocity) {
    Ground();
    SceneObject* player = Object("Player", {0, 1, 0});
    auto* capsule = player->Add<dw::CapsuleCollider>();
    capsule->center = {0, 0, 0};
    auto* rb = player->Add<Rigidbody>();
    rb->freezeRotation = true;
    rb->drag = 5;
    Steps(20);  // settle on the ground
    Vec3 start = player->position();
    EXPECT_NEAR(start.y, 1, 0.02f);

    auto* walker = player->Add<Walker>();
    walker->direction = {0.6f, 0, 0.8f};
    Steps(1);
    Vec3 moved = player->position() - start;
    EXPECT_NEAR(moved.x, 0.072f, 1e-4);
    EXPECT_NEAR(moved.z, 0.096f, 1e-4);
    EXPECT_NEAR(glm::length(Vec3(rb->velocity.x, 0, rb->velocity.z)), 0, 1e-4);
    EXPECT_EQ(player->rotation(), dw::kIdentity);

    // When the walking stops nothing drifts.
    walker->SetEnabled(false);
    Vec3 stop = player->position();
    Steps(10);
    EXPECT_NEAR(player->position().x, stop.x, 1e-4);
    EXPECT_NEAR(player->position().z, stop.z, 1e-4);
}

TEST_F(PhysicsTest, MovePositionIsStoppedByWhatIsInTheWay) {
    Ground();
    Zombie("Zombie", {2, 0.9f, 0});  // a solid obstacle moved by position, side at x = 1.6
    SceneObject* player = Object("Player", {0, 1, 0});
    player->Add<dw::CapsuleCollider>();  // radius 0.5
    player->Add<Rigidbody>()->freezeRotation = true;
    player->Add<Walker>()->direction = {1, 0, 0};
    Steps(60);  // 7 units of walking
    EXPECT_LT(player->position().x, 1.15f);
    EXPECT_GT(player->position().x, 0.9f);
    EXPECT_NEAR(player->position().y, 1, 0.05f);
}

// A box sliding on the ground at 3 units per second: friction 0.6 on both surfaces stops it
// within a unit; with the ground's set to 0 (the geometric mean is then 0) it keeps its speed.
// A MovePosition step turns friction off for that step only.
TEST_F(PhysicsTest, FrictionStopsASlidingBodyAndIsBackAfterAMove) {
    SceneObject* ground = Ground();
    SceneObject* crate = Object("Crate", {0, 0.5f, 0});
    crate->Add<dw::BoxCollider>();
    auto* rb = crate->Add<Rigidbody>();
    rb->freezeRotation = true;
    rb->angularDrag = 0;
    Steps(20);  // settle on the ground
    rb->MovePosition(crate->position() + Vec3(0, 0, 0.05f));
    Steps(1);

    const float start = crate->position().x;
    rb->velocity = {3, 0, 0};
    Steps(50);
    EXPECT_NEAR(rb->velocity.x, 0, 0.05f);
    EXPECT_LT(crate->position().x - start, 1);

    ground->Get<dw::BoxCollider>()->friction = 0;  // takes effect at the next step
    rb->velocity = {3, 0, 0};
    Steps(25);
    EXPECT_NEAR(rb->velocity.x, 3, 0.05f);
}

TEST_F(PhysicsTest, PlayerWalksIntoAPickupTrigger) {
    Ground();
    SceneObject* pickup = Bullet("Pickup", {2, 0.5f, 0}, 0.5f);
    auto* pickupLog = pickup->Add<ContactLog>();
    SceneObject* player = Object("Player", {0, 1, 0});
    player->Add<dw::CapsuleCollider>();
    player->Add<Rigidbody>()->freezeRotation = true;
    auto* log = player->Add<ContactLog>();
    player->Add<Walker>()->direction = {1, 0, 0};
    Steps(30);
    EXPECT_EQ(log->Count("enter:Pickup"), 1);
    EXPECT_EQ(pickupLog->Count("enter:Player"), 1);
    EXPECT_GT(player->position().x, 2.5f);  // a trigger does not block
}

// ---------------------------------------------------------------- time

TEST_F(PhysicsTest, AtTimeScaleZeroNoStepRunsSoNothingMovesOrIsReported) {
    Ground();
    SceneObject* zombie = Zombie("Zombie", {0, 1, 0});
    auto* log = zombie->Add<ContactLog>();
    Bullet("Bullet", {0, 1, 0});
    SceneObject* ball = Object("Ball", {5, 3, 0});
    ball->Add<dw::SphereCollider>();
    ball->Add<Rigidbody>();

    e.SetTimeScale(0);
    uint64_t steps = e.physicsStepCount();
    for (int i = 0; i < 50; ++i) e.StepFrame(kStep);
    EXPECT_EQ(e.physicsStepCount(), steps);
    EXPECT_TRUE(log->entries.empty());
    EXPECT_EQ(ball->position(), Vec3(5, 3, 0));

    e.SetTimeScale(1);
    Steps(1);
    EXPECT_EQ(log->Count("enter:Bullet"), 1);
    EXPECT_LT(ball->position().y, 3);
}

// ---------------------------------------------------------------- content and clones

TEST_F(PhysicsTest, ComponentsAreRegisteredWithTheirFields) {
    auto fields = [](const char* type) {
        std::vector<std::string> out;
        const dw::TypeInfo* t = dw::Registry::Find(type);
        if (t)
            for (auto& f : t->fields) out.push_back(f.name);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(fields("SphereCollider"),
              (V{"isTrigger", "center", "friction", "bounciness", "radius"}));
    EXPECT_EQ(fields("CapsuleCollider"),
              (V{"isTrigger", "center", "friction", "bounciness", "radius", "height"}));
    EXPECT_EQ(fields("BoxCollider"), (V{"isTrigger", "center", "friction", "bounciness", "size"}));
    EXPECT_EQ(fields("MeshCollider"), (V{"isTrigger", "center", "friction", "bounciness",
                                         "vertices", "indices", "coneLength", "coneRadius"}));
    EXPECT_EQ(fields("Rigidbody"),
              (V{"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation"}));
}

TEST_F(PhysicsTest, ClonesCarryTheirFieldsAndJoinTheWorld) {
    SceneObject* source = Zombie("Zombie", {0, 1, 0});
    source->Get<dw::CapsuleCollider>()->isTrigger = true;
    source->Add<Rigidbody>()->isKinematic = true;
    SceneObject* copy = e.Clone(*source, Vec3(4, 1, 0), dw::kIdentity);
    auto* c = copy->Get<dw::CapsuleCollider>();
    EXPECT_TRUE(c->isTrigger);
    EXPECT_FLOAT_EQ(c->radius, 0.4f);
    EXPECT_TRUE(c->inWorld());
    EXPECT_GT(c->creationOrder(), source->Get<Collider>()->creationOrder());
    EXPECT_EQ(c->attachedRigidbody(), copy->Get<Rigidbody>());
    EXPECT_EQ(world().colliderCount(), 2u);
    EXPECT_EQ(Names(world().OverlapSphere({4, 1, 0}, 0.1f)), std::vector<std::string>{"Zombie"});
    EXPECT_EQ(world().OverlapSphere({4, 1, 0}, 0.1f)[0], c);
}

TEST_F(PhysicsTest, ScaledObjectsScaleTheirColliders) {
    SceneObject* hulk = Zombie("Hulk", {0, 1, 0});
    hulk->SetLocalScale({1.5f, 1.5f, 1.5f});  // radius 0.6
    EXPECT_EQ(world().OverlapSphere({1.05f, 1, 0}, 0.5f).size(), 1u);
    EXPECT_TRUE(world().OverlapSphere({1.15f, 1, 0}, 0.5f).empty());
}

// Colliders of one size share their shape; changing one, or removing one, leaves the others as
// they were.
TEST_F(PhysicsTest, CollidersOfOneSizeStayTheirOwnWhenOneChanges) {
    SceneObject* a = Zombie("A", {0, 1, 0});
    Zombie("B", {10, 1, 0});
    SceneObject* c = Zombie("C", {20, 1, 0});
    // A small sphere 0.85 beside each axis: only a capsule of radius over 0.6 reaches it.
    auto near = [&](float x) { return Names(world().OverlapSphere({x + 0.85f, 1, 0}, 0.25f)); };
    e.StepFrame(kStep);
    EXPECT_TRUE(near(0).empty());

    a->Get<dw::CapsuleCollider>()->radius = 0.7f;  // a field change takes effect at the next step
    e.StepFrame(kStep);
    EXPECT_EQ(near(0), std::vector<std::string>{"A"});
    EXPECT_TRUE(near(10).empty()) << "B keeps its radius";

    e.DestroyNow(c);
    Zombie("D", {30, 1, 0});
    a->Get<dw::CapsuleCollider>()->radius = 0.4f;
    e.StepFrame(kStep);
    EXPECT_TRUE(near(0).empty());
    EXPECT_TRUE(near(10).empty());
    EXPECT_EQ(Names(world().OverlapSphere({30.5f, 1, 0}, 0.15f)), std::vector<std::string>{"D"});
}

// Colliders of one size at different centres each sit at their own, and a centre changed at
// runtime moves its shape at the next step.
TEST_F(PhysicsTest, CollidersOfOneSizeSitAtTheirOwnCentres) {
    Zombie("A", {0, 1, 0});
    SceneObject* b = Zombie("B", {10, 1, 0});
    b->Get<dw::CapsuleCollider>()->center = {0, 2, 0};  // from y = 2.1 to 3.9
    auto at = [&](float x, float y) { return Names(world().OverlapSphere({x, y, 0}, 0.1f)); };
    EXPECT_EQ(at(0, 1), std::vector<std::string>{"A"});
    EXPECT_TRUE(at(0, 3).empty());
    EXPECT_EQ(at(10, 3), std::vector<std::string>{"B"});
    EXPECT_TRUE(at(10, 1).empty());

    b->Get<dw::CapsuleCollider>()->center = {0, 0, 0};
    Steps(1);  // a field change takes effect at the next step
    EXPECT_EQ(at(10, 1), std::vector<std::string>{"B"});
    EXPECT_TRUE(at(10, 3).empty());
}

}  // namespace
