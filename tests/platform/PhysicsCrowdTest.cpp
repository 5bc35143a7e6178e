// Colliders moved by position in numbers, as a horde moves: the broad phase keeps the small ones
// apart from the static ones, and every search still finds each one where it is now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace {

using dw::Vec3;

// Counts the trigger enters it receives by the other object's name.
class EnterLog : public dw::Component {
public:
    std::vector<std::string> names;
    void OnTriggerEnter(dw::Collider& c) override { names.push_back(c.object().name()); }
};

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

}  // namespace
