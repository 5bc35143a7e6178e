#include "platform/media/Camera.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/media/Display.h"
#include "platform/core/Engine.h"

namespace {

using dw::Camera;
using dw::Vec3;

// Distance from `p` to the line of `r`.
float DistanceToRay(const dw::Ray& r, Vec3 p) {
    Vec3 d = p - r.origin;
    return glm::length(d - r.direction * glm::dot(d, r.direction));
}

class CameraTest : public ::testing::Test {
protected:
    Camera* MakeCamera(Vec3 position, Vec3 lookAt, const char* tag = "MainCamera") {
        auto* o = e.CreateObject("Camera");
        o->SetTag(tag);
        o->SetPosition(position);
        o->LookAt(lookAt);
        auto* c = o->Add<Camera>();
        c->fieldOfView = 60;
        return c;
    }
    dw::Engine e;
};

TEST_F(CameraTest, WorldPointsProjectToExpectedPixels) {
    Camera* cam = MakeCamera(Vec3(0), Vec3(0, 0, 1));
    const float t = std::tan(glm::radians(30.0f));  // half the vertical view at depth 1
    const float aspect = 1280.0f / 720.0f;
    struct Case {
        Vec3 world;
        Vec3 screen;
    } cases[] = {
        {{0, 0, 10}, {640, 360, 10}},                   // straight ahead: the centre
        {{0, 10 * t, 10}, {640, 720, 10}},              // top edge
        {{0, -5 * t, 5}, {640, 0, 5}},                  // bottom edge, nearer
        {{10 * t * aspect, 0, 10}, {1280, 360, 10}},    // +x is the right edge
        {{-5 * t * aspect, 2.5f * t, 5}, {0, 540, 5}},  // left edge, halfway up
        {{3, 1, 4}, {640 + 3 / (4 * t * aspect) * 640, 360 + 1 / (4 * t) * 360, 4}},
    };
    for (const Case& c : cases) {
        Vec3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-2) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.y, c.screen.y, 1e-2) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4);
    }
    // Behind the camera the depth is negative.
    EXPECT_LT(cam->WorldToScreenPoint(Vec3(0, 0, -3)).z, 0);
}

TEST_F(CameraTest, ScreenPointsAndRaysGoBackThroughTheWorldPoint) {
    // Above and behind a target, as the game's follow camera sits.
    Camera* cam = MakeCamera(Vec3(2, 12, -9), Vec3(1, 0, 3));
    e.system<dw::Screen>()->SetSize(1080, 1920);  // a phone held upright
    Vec3 target = cam->WorldToScreenPoint(Vec3(1, 0, 3));
    EXPECT_NEAR(target.x, 540, 1e-2);
    EXPECT_NEAR(target.y, 960, 1e-2);

    for (Vec3 p : {Vec3(1, 0, 3), Vec3(4, 0.5f, 6), Vec3(-3, 1.8f, 0), Vec3(0, 0, -2)}) {
        Vec3 s = cam->WorldToScreenPoint(p);
        ASSERT_GT(s.z, 0);
        Vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::length(back - p), 0, 1e-3);
        dw::Ray r = cam->ScreenPointToRay(dw::Vec2(s.x, s.y));
        EXPECT_NEAR(glm::length(r.direction), 1, 1e-5);
        EXPECT_NEAR(DistanceToRay(r, p), 0, 1e-3);
        EXPECT_GT(glm::dot(p - r.origin, r.direction), 0);  // ahead of the origin, not behind
    }
}

TEST_F(CameraTest, MatricesForTheFrontendAgreeWithTheProjection) {
    Camera* cam = MakeCamera(Vec3(-4, 7, -6), Vec3(0, 1, 2));
    Vec3 p(2, 0.5f, 5);
    glm::vec4 clip = cam->ProjectionMatrix() * cam->ViewMatrix() * glm::vec4(p, 1);
    Vec3 s = cam->WorldToScreenPoint(p);
    EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 1280, s.x, 1e-2);
    EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 720, s.y, 1e-2);
    EXPECT_NEAR(clip.w, s.z, 1e-4);  // the clip w of a perspective view is the depth
}

TEST_F(CameraTest, MainIsTheTaggedEnabledCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::Main(e), nullptr);
    Camera* other = MakeCamera(Vec3(0), Vec3(0, 0, 1), "Untagged");
    EXPECT_EQ(Camera::Main(e), other);
    Camera* main = MakeCamera(Vec3(0), Vec3(0, 0, 1));
    EXPECT_EQ(Camera::Main(e), main);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(e), other);
    main->SetEnabled(true);
    main->object().SetActive(false);
    EXPECT_EQ(Camera::Main(e), other);
    main->object().SetActive(true);
    EXPECT_EQ(Camera::Main(e), main);
    e.Destroy(&main->object());
    e.StepFrame(1 / 60.f);
    EXPECT_EQ(Camera::Main(e), other);
}

}  // namespace
