// The sounds no rule plays (footsteps, the crowd's voices, the Tank's warning, a grenade's
// bounce), the zombies' voices by kind, and the master's limiter.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ArenaInPlay.h"
#include "MatchStatics.h"
#include "app/run/MatchRunner.h"
#include "app/sound/CrowdVoices.h"
#include "app/sound/Limiter.h"
#include "app/sound/SoundCues.h"
#include "app/sound/FrequencyShare.h"
#include "platform/content/Assets.h"
#include "match/GameManager.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/media/Audio.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemySpawner.h"

namespace {

// What the cues start in an arena in play.
class SoundCuesTest : public ArenaInPlay {
protected:
    dw::SceneObject* Zombie(const char* kind, ZombieType type, dw::Vec3 offset) {
        return AddZombie(kind, type, player_->object().position() + offset);
    }
    // Steps `frames` frames and collects what the cues start, by clip name.
    std::vector<std::string> Listen(int frames, const std::function<void(int)>& each = {}) {
        std::vector<std::string> names;
        for (int f = 0; f < frames; ++f) {
            if (each) each(f);
            runner_->Step();
            heard_.clear();
            cues_.Collect(runner_->engine(), heard_);
            for (const auto& c : heard_) names.push_back(c.clip ? c.clip->name : "(none)");
        }
        return names;
    }
    static int Count(const std::vector<std::string>& names, const std::string& prefix) {
        int n = 0;
        for (const auto& s : names) n += s.rfind(prefix, 0) == 0;
        return n;
    }
    SoundCues cues_;
    std::vector<SoundCues::Cue> heard_;
};

}  // namespace

// Carried across the ground (as it is while it fires, whatever its animation), the character
// steps once a stride; standing still, or taken across the arena at once, it does not.
TEST_F(SoundCuesTest, FootstepsFollowTheGroundCovered) {
    dw::SceneObject& body = player_->object();
    const dw::Vec3 from = body.position();
    const int frames = 120;  // two seconds at 4 units a second: 8 units
    const auto walked = Listen(frames, [&](int f) { body.SetPosition(from + dw::Vec3(4.0f * (f + 1) / 60.0f, 0, 0)); });
    const int expected = static_cast<int>(8.0f / SoundCues::kStride);
    EXPECT_NEAR(Count(walked, "step"), expected, 1);
    EXPECT_EQ(Count(Listen(60, [&](int) { body.SetPosition(from); }), "step"), 0);
    EXPECT_EQ(Count(Listen(2, [&](int f) { body.SetPosition(from + dw::Vec3(40.0f * f, 0, 0)); }), "step"), 0);
}

TEST_F(SoundCuesTest, ATankWarnsOnceAsItClosesInAndAgainAfterItHasBeenAway) {
    dw::SceneObject* tank = Zombie("zombies/Normal", ZombieType::Tank, {20, 0, 0});
    auto at = [&](float distance) { return player_->object().position() + dw::Vec3(distance, 0, 0); };
    EXPECT_EQ(Count(Listen(10, [&](int) { tank->SetPosition(at(20)); }), "tank_warning"), 0);
    EXPECT_EQ(Count(Listen(30, [&](int f) { tank->SetPosition(at(12.0f - 0.2f * f)); }), "tank_warning"), 1);
    EXPECT_EQ(Count(Listen(10, [&](int) { tank->SetPosition(at(20)); }), "tank_warning"), 0);
    EXPECT_EQ(Count(Listen(10, [&](int) { tank->SetPosition(at(5)); }), "tank_warning"), 1);
    // A Normal close by gives no warning.
    dw::SceneObject* walker = Zombie("zombies/Normal", ZombieType::Normal, {3, 0, 3});
    (void)walker;
    EXPECT_EQ(Count(Listen(10, [&](int) { tank->SetPosition(at(5)); }), "tank_warning"), 0);
}

TEST_F(SoundCuesTest, TheCrowdRisesGroansAndDiesInItsKindsVoices) {
    for (int i = 0; i < 6; ++i) Zombie("zombies/Normal", i % 2 ? ZombieType::Hulk : ZombieType::Infected, {-6.0f + 2 * i, 0, 8});
    const auto first = Listen(240);  // four seconds
    EXPECT_GE(Count(first, "zombie_rise."), 1);
    EXPECT_GE(Count(first, "groan"), 2);
    EXPECT_GE(Count(first, "groan1.Hulk") + Count(first, "groan2.Hulk"), 1);
    EXPECT_GE(Count(first, "groan1.Infected") + Count(first, "groan2.Infected"), 1);
    EXPECT_EQ(Count(first, "groan1.Normal") + Count(first, "groan2.Normal"), 0);
    for (dw::SceneObject* z : runner_->engine().FindAllWithTag("Zombie")) z->Get<EnemyHealth>()->TakeDamage(100000, false);
    const auto deaths = Listen(30);
    EXPECT_GE(Count(deaths, "zombie_death."), 4);  // the budget may hold a few back
    EXPECT_LE(static_cast<int>(deaths.size()), SoundCues::kCallsPerSecond + 2);
}

TEST(CrowdVoicesTest, EachKindHasItsPitchAndEveryVariantDiffers) {
    CrowdVoices voices;
    // Crossings of zero a second: a rough pitch.
    auto pitch = [](const dw::AudioClip& c) {
        int n = 0;
        for (size_t i = 1; i < c.samples().size(); ++i) n += (c.samples()[i - 1] < 0) != (c.samples()[i] < 0);
        return n / c.length();
    };
    const auto tank = voices.Clip(ZombieType::Tank, CrowdVoices::Call::Death, 0);
    const auto normal = voices.Clip(ZombieType::Normal, CrowdVoices::Call::Death, 0);
    const auto infected = voices.Clip(ZombieType::Infected, CrowdVoices::Call::Death, 0);
    ASSERT_TRUE(tank && normal && infected);
    EXPECT_LT(pitch(*tank), pitch(*normal));
    EXPECT_LT(pitch(*normal), pitch(*infected));
    EXPECT_EQ(tank->name, "zombie_death.Tank");
    for (int v = 1; v < CrowdVoices::kVariants; ++v)
        EXPECT_NE(voices.Clip(ZombieType::Normal, CrowdVoices::Call::Death, v)->samples(), normal->samples());
    EXPECT_EQ(voices.Clip(ZombieType::Normal, CrowdVoices::Call::Death, CrowdVoices::kVariants), normal);  // made once
    for (auto call : {CrowdVoices::Call::Rise, CrowdVoices::Call::Groan, CrowdVoices::Call::Attack})
        EXPECT_TRUE(voices.Clip(ZombieType::Crawling, call, 1)) << static_cast<int>(call);
}

TEST(LimiterTest, ManyShotsAtOnceStayUnderTheCeilingAndQuietSoundPassesAsItIs) {
    Limiter limiter;
    std::vector<float> burst(2 * 4410);
    for (size_t f = 0; f < burst.size() / 2; ++f) {
        const float shot = 0.8f * std::exp(-static_cast<float>(f) / 600.0f) * (f % 7 < 3 ? 1.0f : -1.0f);
        burst[2 * f] = burst[2 * f + 1] = 20 * shot;  // twenty shots on top of each other
    }
    limiter.Process(burst.data(), static_cast<int>(burst.size() / 2));
    for (float v : burst) ASSERT_LE(std::abs(v), 0.89f + 1e-6f);
    // Half a second later, the gain has come back.
    std::vector<float> quiet(2 * 44100, 0.0f);
    limiter.Process(quiet.data(), 22050);
    std::vector<float> soft(2 * 100, 0.25f);
    limiter.Process(soft.data(), 100);
    EXPECT_NEAR(soft.back(), 0.25f, 0.01f);
    std::vector<float> broken = {std::nanf(""), INFINITY};
    limiter.Process(broken.data(), 1);
    EXPECT_EQ(broken[0], 0.0f);
    EXPECT_EQ(broken[1], 0.0f);
    // With makeup the quiet gets louder and the loud still stops at the ceiling.
    Limiter louder(44100, 0.89f, 0.15f, 2.0f);
    std::vector<float> mixed = {0.1f, -0.1f, 0.8f, -0.8f};
    louder.Process(mixed.data(), 2);
    EXPECT_FLOAT_EQ(mixed[0], 0.2f);
    EXPECT_FLOAT_EQ(mixed[2], 0.89f);
    EXPECT_FLOAT_EQ(mixed[3], -0.89f);
}

// What a phone's speaker plays of the fight: the shots, hits and steps keep at least half their
// energy above 300 Hz, the voices nearly half, and even the booms (the heavy gun, an explosion's
// rumble) lose at most 6 dB there.
TEST(EffectPatchTest, TheFightsSoundsHaveABodyAboveThreeHundredHertz) {
    struct Case {
        double share;
        std::vector<const char*> names;
    } cases[] = {
        {0.5, {"shot", "rifle", "marksman", "smg", "frenzy_shot", "shotgun", "rocket", "flame", "impact1",
               "impact2", "zombie_hit", "step", "tank_warning", "grenade_bounce"}},
        {0.45, {"groan1", "groan2", "zombie_rise", "zombie_attack", "zombie_death"}},
        {0.25, {"heavy", "explosion"}},
    };
    for (const Case& c : cases)
        for (const char* name : c.names) {
            std::string error;
            auto clip = dw::Assets::Load<dw::AudioClip>(std::string("sounds/") + name + ".json", error);
            ASSERT_TRUE(clip) << error;
            std::vector<float> x = clip->samples();
            x.resize(std::max<size_t>(x.size(), 8192), 0.0f);
            EXPECT_GT(freqshare::ShareAbove(x, 1, 300), c.share) << name;
        }
}
