// The camera's shake and the red edge of low health: what each cause does to the view, that the
// setting switches the shake off, that both settle, and how the edge follows health.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/render/FrameFx.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// The view's offsets frame by frame for `seconds` after the kicks already given.
std::vector<dw::Vec3> Play(ScreenShake& shake, float seconds, float strength = 1) {
    std::vector<dw::Vec3> out;
    for (float t = 0; t < seconds; t += kFrame) {
        shake.Advance(kFrame);
        out.push_back(shake.Offset(t, strength));
    }
    return out;
}

TEST(ScreenShakeTest, AJoltShovesTheViewAlongItsDirectionAndComesBack) {
    struct Case {
        dw::Vec2 direction;
        int axis;
        float sign;
    } cases[] = {{{1, 0}, 0, 1}, {{-3, 0}, 0, -1}, {{0, 1}, 1, 1}, {{0, -0.2f}, 1, -1}};
    for (const Case& c : cases) {
        ScreenShake shake;
        shake.Jolt(c.direction, 0.5f, 0);
        const auto path = Play(shake, 1.0f);
        // The first swing goes the way of the kick, as far as asked, within a fifth of a second.
        auto peak = std::max_element(path.begin(), path.end(), [&](const dw::Vec3& a, const dw::Vec3& b) {
            return a[c.axis] * c.sign < b[c.axis] * c.sign;
        });
        EXPECT_NEAR((*peak)[c.axis] * c.sign, 0.5f, 0.05f) << c.direction.x << "," << c.direction.y;
        EXPECT_LT(peak - path.begin(), 12);
        EXPECT_NEAR((*peak)[1 - c.axis], 0, 1e-5f);
        for (size_t i = 0; i < 5; ++i) EXPECT_GT(path[i][c.axis] * c.sign, 0);
        // One small swing back past the middle, then still.
        float back = 0;
        for (const dw::Vec3& o : path) back = std::max(back, -o[c.axis] * c.sign);
        EXPECT_GT(back, 0.02f);
        EXPECT_LT(back, 0.15f);
        EXPECT_TRUE(shake.still());
        EXPECT_EQ(path.back(), dw::Vec3(0));
    }
}

TEST(ScreenShakeTest, TheSettingScalesEveryKindOfShakeAndZeroIsStill) {
    ScreenShake full, half, none;
    for (ScreenShake* s : {&full, &half, &none}) {
        s->Jolt({0.6f, -0.8f}, 0.4f, 0.05f);
        s->Rumble(0.8f);
    }
    const auto a = Play(full, 0.6f, 1), b = Play(half, 0.6f, 0.5f), c = Play(none, 0.6f, 0);
    float biggest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        biggest = std::max(biggest, glm::length(a[i]));
        EXPECT_NEAR(glm::length(b[i]), 0.5f * glm::length(a[i]), 1e-5f);
        EXPECT_EQ(c[i], dw::Vec3(0));
    }
    EXPECT_GT(biggest, 0.3f);
}

TEST(ScreenShakeTest, RumbleIsSmoothAndDrainsToNothing) {
    ScreenShake shake;
    shake.Rumble(1);
    float biggest = 0, biggestStep = 0;
    dw::Vec3 last = shake.Offset(0, 1);
    for (float t = kFrame; t < 0.3f; t += kFrame) {
        const dw::Vec3 o = shake.Offset(t, 1);  // trauma held: no Advance
        biggest = std::max(biggest, std::abs(o.x));
        biggestStep = std::max(biggestStep, std::abs(o.x - last.x));
        last = o;
    }
    EXPECT_GT(biggest, 0.08f);
    // A frame moves the view a fraction of the rumble's reach: no flicker from side to side.
    EXPECT_LT(biggestStep, 0.5f * biggest);
    Play(shake, 0.6f);
    EXPECT_TRUE(shake.still());
    EXPECT_EQ(shake.Offset(0.37f, 1), dw::Vec3(0));
}

TEST(ShakeKickTest, CausesAreWeighedAgainstEachOther) {
    // A blast close by outweighs every shot; farther away it fades, and past 30 units it is gone.
    const ShakeKick close = BlastKick(0, 4);
    for (int slot = 0; slot <= 8; ++slot) {
        EXPECT_LT(ShotKick(slot).push, 0.3f * close.push) << slot;
        EXPECT_LE(ShotKick(slot).trauma, 0.2f) << slot;
    }
    EXPECT_GT(ShotKick(3).push, ShotKick(0).push);  // the shotgun kicks harder than the pistol
    float last = 1e9f;
    for (float d : {0.0f, 5.0f, 10.0f, 20.0f, 29.0f}) {
        EXPECT_LT(BlastKick(d, 4).push, last + 1e-6f) << d;
        last = BlastKick(d, 4).push;
    }
    EXPECT_EQ(BlastKick(30, 4).push, 0);
    EXPECT_EQ(BlastKick(30, 4).trauma, 0);
    EXPECT_GT(BurstKick(5).push, HitKick(10).push);
    EXPECT_GT(HitKick(40).push, HitKick(5).push);
    EXPECT_EQ(ShotKick(-1).push, ShotKick(0).push);  // an unknown gun shakes as the pistol
}

// The edge's strength and reach averaged, and its swing, over two seconds at `health`.
struct EdgeSeen {
    float mean = 0, least = 1, most = 0, reach = 0;
};
EdgeSeen Watch(float health) {
    EdgeSeen s;
    int n = 0;
    for (float t = 10; t < 12; t += 0.005f, ++n) {
        const EdgeTint e = LowHealthEdge(health, t, 100);
        s.mean += e.strength;
        s.least = std::min(s.least, e.strength);
        s.most = std::max(s.most, e.strength);
        s.reach = std::max(s.reach, e.reach);
    }
    s.mean /= static_cast<float>(n);
    return s;
}

TEST(LowHealthEdgeTest, GrowsAndBeatsAsHealthFalls) {
    EXPECT_EQ(Watch(100).most, 0);
    EXPECT_EQ(Watch(50).most, 0);
    EdgeSeen last = Watch(50);
    for (float h : {45.0f, 35.0f, 25.0f, 15.0f, 5.0f}) {
        const EdgeSeen now = Watch(h);
        EXPECT_GT(now.mean, last.mean) << h;
        EXPECT_GT(now.reach, last.reach) << h;
        EXPECT_GT(now.most - now.least, 0.4f * now.most) << h << ": it pulses";
        last = now;
    }
    EXPECT_GT(Watch(5).most, 0.9f);
    // The heart quickens: more beats in the same time near death.
    auto beats = [](float health) {
        int count = 0;
        float before = 0, now = LowHealthEdge(health, 0, 100).strength;
        for (float t = 0.005f; t < 6; t += 0.005f) {
            const float next = LowHealthEdge(health, t, 100).strength;
            if (now > before && now >= next && now > 0.9f * Watch(health).most) ++count;
            before = now;
            now = next;
        }
        return count;
    };
    EXPECT_NEAR(beats(45), 6.5f, 1.5f);
    EXPECT_GT(beats(10), beats(45) + 4);
}

TEST(LowHealthEdgeTest, EachHitFlashesTheEdgeAtAnyHealthAndDeathClearsIt) {
    const float healths[] = {100, 60, 30};
    for (float h : healths) {
        const float before = LowHealthEdge(h, 3, 100).strength;
        EXPECT_GT(LowHealthEdge(h, 3, 0).strength, std::max(0.6f, before)) << h;
        EXPECT_GT(LowHealthEdge(h, 3, 0.1f).strength, LowHealthEdge(h, 3, 0.25f).strength) << h;
        EXPECT_EQ(LowHealthEdge(h, 3, kHitFlash + 0.01f).strength, before) << h;
    }
    EXPECT_EQ(LowHealthEdge(0, 3, 0).strength, 0);
    EXPECT_EQ(LowHealthEdge(-5, 3, 0).reach, 0);
}

}  // namespace
