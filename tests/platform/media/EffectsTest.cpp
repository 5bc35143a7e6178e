#include "platform/media/Effects.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/ObjectTemplate.h"

namespace {

using dw::ParticleEffect;
using dw::SceneObject;

constexpr float kFrame = 0.25f;  // exact in binary, so durations end on a known frame

class EffectsTest : public ::testing::Test {
protected:
    ParticleEffect* MakeEffect(const char* name, SceneObject* parent = nullptr,
                               float duration = 1) {
        auto* fx = e.CreateObject(name, parent)->Add<ParticleEffect>();
        fx->duration = duration;
        return fx;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.StepFrame(kFrame);
    }
    dw::Engine e;
};

TEST_F(EffectsTest, PlayAndStopReachActiveChildrenWhenAsked) {
    ParticleEffect* muzzle = MakeEffect("Muzzle");
    ParticleEffect* smoke = MakeEffect("Smoke", &muzzle->object());
    ParticleEffect* spark = MakeEffect("Spark", &smoke->object());  // a grandchild
    ParticleEffect* hidden = MakeEffect("Hidden", &muzzle->object());
    hidden->object().SetActive(false);

    muzzle->Play(false);
    EXPECT_TRUE(muzzle->IsPlaying());
    EXPECT_FALSE(smoke->IsPlaying());

    muzzle->Play();
    EXPECT_TRUE(smoke->IsPlaying());
    EXPECT_TRUE(spark->IsPlaying());
    EXPECT_FALSE(hidden->IsPlaying());  // an inactive object shows nothing

    smoke->Stop(false);
    EXPECT_FALSE(smoke->IsPlaying());
    EXPECT_TRUE(spark->IsPlaying());
    muzzle->Stop();
    EXPECT_FALSE(muzzle->IsPlaying());
    EXPECT_FALSE(spark->IsPlaying());
    EXPECT_TRUE(e.system<dw::EffectsWorld>()->Playing().empty());
}

TEST_F(EffectsTest, OneShotEndsAfterItsDurationOfScaledGameTime) {
    ParticleEffect* blood = MakeEffect("Blood", nullptr, 1);
    ParticleEffect* fire = MakeEffect("Fire", nullptr, 1);
    fire->loop = true;
    e.SetTimeScale(0.5f);
    blood->Play();
    fire->Play();
    Frames(4);  // 0.5 s of game time
    // Played again while it plays, it keeps running: the same play, the same end.
    blood->Play();
    EXPECT_FLOAT_EQ(blood->elapsed(), 0.5f);
    EXPECT_EQ(blood->playCount(), 1u);
    Frames(3);  // 0.875 s
    EXPECT_TRUE(blood->IsPlaying());
    EXPECT_FLOAT_EQ(blood->elapsed(), 0.875f);
    Frames(1);
    EXPECT_FALSE(blood->IsPlaying());
    EXPECT_TRUE(fire->IsPlaying());  // looping plays on

    // Replaying restarts the count; a frozen game never ends it.
    blood->Play();
    Frames(2);
    e.SetTimeScale(0);
    Frames(40);
    EXPECT_TRUE(blood->IsPlaying());
    e.SetTimeScale(1);
    Frames(2);
    EXPECT_TRUE(blood->IsPlaying());  // 0.25 + 0.5 s
    Frames(1);
    EXPECT_FALSE(blood->IsPlaying());
    EXPECT_EQ(blood->playCount(), 2u);
}

TEST_F(EffectsTest, DestroyOnFinishRemovesTheObjectWhenTheEffectEnds) {
    ParticleEffect* impact = MakeEffect("Impact", nullptr, 0.5f);
    impact->destroyOnFinish = true;
    dw::Handle<SceneObject> obj = &impact->object();
    impact->Play();
    Frames(1);
    EXPECT_TRUE(obj);
    Frames(1);
    EXPECT_FALSE(obj);

    // Stopping early is not finishing.
    ParticleEffect* kept = MakeEffect("Kept", nullptr, 0.5f);
    kept->destroyOnFinish = true;
    dw::Handle<SceneObject> keptObj = &kept->object();
    kept->Play();
    kept->Stop();
    Frames(4);
    EXPECT_TRUE(keptObj);
}

TEST_F(EffectsTest, PlayOnAwakeClonesPlayAndDisablingStops) {
    auto root = std::make_unique<SceneObject>("Explosion");
    auto* fx = root->Add<ParticleEffect>();
    fx->kind = "explosion";
    fx->playOnAwake = true;
    auto* quiet = root->AddChild(std::make_unique<SceneObject>("Debris"))->Add<ParticleEffect>();
    quiet->kind = "smoke";
    dw::ObjectTemplate t("effects/explosion", std::move(root));

    SceneObject* c = e.Clone(t, dw::Vec3(0), dw::kIdentity);
    auto* cfx = c->Get<ParticleEffect>();
    EXPECT_TRUE(cfx->IsPlaying());
    EXPECT_EQ(cfx->kind, "explosion");
    EXPECT_FALSE(c->Child(0)->Get<ParticleEffect>()->IsPlaying());

    c->SetActive(false);
    EXPECT_FALSE(cfx->IsPlaying());
    cfx->Play();
    EXPECT_FALSE(cfx->IsPlaying());  // not while inactive
    c->SetActive(true);
    EXPECT_TRUE(cfx->IsPlaying());

    // A clone of a playing effect that does not play on awake starts stopped.
    ParticleEffect* marker = MakeEffect("Marker");
    marker->Play();
    SceneObject* copy = e.Clone(marker->object());
    EXPECT_FALSE(copy->Get<ParticleEffect>()->IsPlaying());
}

}  // namespace
