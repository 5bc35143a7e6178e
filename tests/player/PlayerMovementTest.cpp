#include <gtest/gtest.h>

#include "match/MatchFixture.h"
#include "platform/anim/Animator.h"
#include "platform/media/Camera.h"
#include "platform/physics/Rigidbody.h"
#include "player/CameraController.h"
#include "player/LookAtMainCamera.h"
#include "player/PlayerMovement.h"

namespace {

using matchtest::MatchFixture;

// A character that is not chosen, so that only the test sets its walking direction.
class PlayerMovementTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        LoadArenaWithPlayer();
        StartRunning();
        // Starting at the origin makes a later position equal to the distance walked.
        Obj("Player")->SetPosition({0, 0, 0});
    }
    PlayerMovement* Movement() { return Find<PlayerMovement>("Player"); }
    dw::Animator* Anim() { return Find<dw::Animator>("Player"); }
};

TEST_F(PlayerMovementTest, OnePhysicsStepWalksSpeedTimesTheStep) {
    // The direction has length 1 (0.36 + 0.64) and one step covers 0.12 units along it, giving 0.6
    // * 0.12 = 0.072 and 0.8 * 0.12 = 0.096.
    Movement()->SetMoveDirection({0.6f, 0, 0.8f});
    Frames();
    const dw::Vec3 p = Obj("Player")->position();
    EXPECT_NEAR(p.x, 0.072f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.096f, 1e-5f);
}

TEST_F(PlayerMovementTest, AClimbingDirectionIsFlattenedForGood) {
    Movement()->SetMoveDirection({1, 5, 0});
    Frames();
    // The height is dropped without rescaling the rest, so the full 0.12 is still walked.
    // Normalizing (1, 5, 0) before flattening would leave x near 0.2 and slow the character down.
    EXPECT_EQ(Movement()->GetMoveDirection(), dw::Vec3(1, 0, 0));
    EXPECT_NEAR(Obj("Player")->position().x, 0.12f, 1e-5f);
    EXPECT_NEAR(Obj("Player")->position().y, 0.0f, 1e-5f);
}

TEST_F(PlayerMovementTest, StandingStillClearsAPush) {
    auto* body = Find<dw::Rigidbody>("Player");
    body->velocity = {5, 0, 3};
    Frames(3);
    // With no direction set, the velocity is cleared before physics can carry the body along;
    // otherwise x would have drifted during the three frames.
    EXPECT_EQ(body->velocity, dw::Vec3(0));
    EXPECT_NEAR(Obj("Player")->position().x, 0.0f, 1e-5f);
}

// "Forward" and "Turn" are the walking direction seen from the character's facing, damped.
TEST_F(PlayerMovementTest, TheWalkingBlendFollowsTheFacing) {
    struct Case {
        float facingDegrees;
        dw::Vec3 walk;
        float forward, turn;
    };
    // Facing 180 degrees, a walk along +z is a walk backwards, so Forward is -1. Facing 90 degrees
    // the character looks along +x, which puts +z on its left and makes Turn -1.
    for (const Case& c : {Case{0, {0, 0, 1}, 1, 0}, Case{0, {1, 0, 0}, 0, 1}, Case{180, {0, 0, 1}, -1, 0},
                          Case{90, {0, 0, 1}, 0, -1}}) {
        Obj("Player")->SetRotation(dw::Euler({0, c.facingDegrees, 0}));
        Movement()->SetMoveDirection(c.walk);
        // The blend values approach their targets gradually; a second brings them within the 0.01
        // tolerance.
        Seconds(1);
        EXPECT_NEAR(Anim()->GetFloat("Forward"), c.forward, 0.01f) << c.facingDegrees;
        EXPECT_NEAR(Anim()->GetFloat("Turn"), c.turn, 0.01f) << c.facingDegrees;
    }
}

TEST_F(PlayerMovementTest, ADefeatedCharacterNeitherMovesNorChangesItsBlend) {
    Movement()->SetMoveDirection({1, 0, 0});
    Frames(5);
    const float turn = Anim()->GetFloat("Turn");
    const float forward = Anim()->GetFloat("Forward");
    const dw::Vec3 at = Obj("Player")->position();
    Movement()->Defeated();
    // A new direction after the defeat must have no effect. The comparisons below are exact, so
    // even one more damping step of the blend would fail them.
    Movement()->SetMoveDirection({0, 0, 1});
    Frames(5);
    EXPECT_EQ(Obj("Player")->position(), at);
    EXPECT_EQ(Anim()->GetFloat("Turn"), turn);
    EXPECT_EQ(Anim()->GetFloat("Forward"), forward);
}

TEST_F(PlayerMovementTest, NothingWalksWhileTimeStandsStill) {
    engine.SetTimeScale(0);
    Movement()->SetMoveDirection({1, 0, 0});
    Frames(5);
    EXPECT_EQ(Obj("Player")->position(), dw::Vec3(0));
}

// The offset is computed in single precision with the multiplication first.
TEST(CameraOffset, IsComputedInSinglePrecision) {
    EXPECT_EQ(CameraController::OffsetFor(7), dw::Vec3(0, 7, -6.9999995f));
    EXPECT_EQ(CameraController::OffsetFor(7).z, -6.99999952f);
    EXPECT_EQ(CameraController::OffsetFor(0), dw::Vec3(0));
    // The expected value is evaluated left to right, product before quotient. Dividing first could
    // round differently in the last bit, which an exact comparison would notice.
    EXPECT_EQ(CameraController::OffsetFor(10).z, -(10 * 0.98480773f / 0.98480779f));
}

TEST_F(PlayerMovementTest, TheCameraFollowsAfterTheFrameEvenWhenFrozen) {
    Load({R"({ "name": "Follow Cam", "components": [ { "type": "CameraController", "player": "Target" } ] })",
          R"({ "name": "Target", "position": [1, 0, 2] })"});
    Frames();
    engine.SetTimeScale(0);
    // The target moves while time is frozen, so the camera can reach it only if following does not
    // depend on elapsed time. It arrives within one frame, with no smoothing.
    Obj("Target")->SetPosition({4, 0, -3});
    Frames();
    EXPECT_EQ(Obj("Follow Cam")->position(), dw::Vec3(4, 7, -3 - 6.9999995f));
}

TEST_F(PlayerMovementTest, ACameraWithNoHeightSitsOnItsTarget) {
    Load({R"({ "name": "Follow Cam", "components": [ { "type": "CameraController", "player": "Target", "yAxis": 0 } ] })",
          R"({ "name": "Target", "position": [1, 0, 2] })"});
    Frames();
    EXPECT_EQ(Obj("Follow Cam")->position(), dw::Vec3(1, 0, 2));
}

class LookAtMainCameraTest : public MatchFixture {
protected:
    void LoadLabel(bool follow) {
        LoadArenaWithPlayer();
        std::string label = R"({ "name": "Label", "position": [0, 1, 0], "components": [
            { "type": "LookAtMainCamera", "follow": FOLLOW } ] })";
        // The search is case-sensitive, so it skips the lower-case key and finds the placeholder,
        // whose six letters are replaced by a JSON boolean.
        label.replace(label.find("FOLLOW"), 6, follow ? "true" : "false");
        Load({label});
        StartRunning();
    }
    // The label's forward axis points away from the camera, from where the label stood.
    void ExpectFacesAwayFromTheCamera(dw::Vec3 from) {
        // Takes the label's earlier position as a parameter, since a following label has already
        // moved by the time its facing is checked.
        const dw::Vec3 away = dw::Normalized(from - Obj("Main Camera")->position());
        const dw::Vec3 f = Obj("Label")->forward();
        EXPECT_NEAR(f.x, away.x, 1e-4f);
        EXPECT_NEAR(f.y, away.y, 1e-4f);
        EXPECT_NEAR(f.z, away.z, 1e-4f);
    }
};

TEST_F(LookAtMainCameraTest, WithoutFollowItOnlyTurns) {
    LoadLabel(false);
    // A character is chosen here on purpose: the label stays put because following is off, not
    // because there is nobody to follow.
    Choose();
    Frames();
    EXPECT_EQ(Obj("Label")->position(), dw::Vec3(0, 1, 0));
    ExpectFacesAwayFromTheCamera({0, 1, 0});
}

TEST_F(LookAtMainCameraTest, FollowingWithNoChosenCharacterOnlyTurns) {
    LoadLabel(true);
    Frames();
    EXPECT_EQ(Obj("Label")->position(), dw::Vec3(0, 1, 0));
    ExpectFacesAwayFromTheCamera({0, 1, 0});
}

TEST_F(LookAtMainCameraTest, FollowingHoversBesideTheLiveCharacter) {
    LoadLabel(true);
    Choose();
    Frames();
    EXPECT_EQ(Obj("Label")->position(), Obj("Player")->position() + dw::Vec3(2, 2, 0));
    ExpectFacesAwayFromTheCamera({0, 1, 0});  // turned before the move
}

}  // namespace
