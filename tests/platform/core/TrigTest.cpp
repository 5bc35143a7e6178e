// The game's own trigonometry: exact at right angles, as close as the C library's elsewhere, and
// the same bits in every build (the browser build runs this suite too).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "platform/core/Math.h"
#include "platform/core/Trig.h"

namespace {

uint64_t Mix(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

constexpr double kDegree = std::numbers::pi / 180;

// Within one unit in the last place of the exact value (taken in long double).
void ExpectClose(float got, long double exact, const char* what, float at) {
    const float want = static_cast<float>(exact);
    EXPECT_LE(std::abs(got - want), std::nextafter(std::abs(want), INFINITY) - std::abs(want)) << what << "(" << at << ")";
}

}  // namespace

TEST(Trig, RightAnglesAreExact) {
    const struct {
        float degrees, sin, cos;
    } cases[] = {{0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {360, 0, 1}, {-90, -1, 0}, {450, 1, 0}, {-720, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(dw::SinDeg(c.degrees), c.sin) << c.degrees;
        EXPECT_EQ(dw::CosDeg(c.degrees), c.cos) << c.degrees;
    }
    EXPECT_EQ(dw::TanDeg(45), 1.0f);
    EXPECT_EQ(dw::AsinDeg(1), 90.0f);
    EXPECT_EQ(dw::AsinDeg(-1), -90.0f);
    // A half turn about y takes forward exactly to back.
    const dw::Vec3 turned = dw::AngleAxis(180, dw::kUp) * dw::kForward;
    EXPECT_EQ(turned, dw::Vec3(0, 0, -1));
}

TEST(Trig, AgreesWithTheExactValues) {
    for (int i = -4000; i <= 4000; ++i) {
        const float d = static_cast<float>(i) * 0.37f;
        const long double r = static_cast<long double>(d) * kDegree;
        ExpectClose(dw::SinDeg(d), std::sin(r), "SinDeg", d);
        ExpectClose(dw::CosDeg(d), std::cos(r), "CosDeg", d);
        if (std::abs(std::cos(r)) > 1e-3L) ExpectClose(dw::TanDeg(d), std::tan(r), "TanDeg", d);
        const float x = static_cast<float>(i) / 4000;
        ExpectClose(dw::AsinDeg(x), std::asin(static_cast<long double>(x)) / kDegree, "AsinDeg", x);
        ExpectClose(dw::Atan2Deg(x, 0.3f), std::atan2(static_cast<long double>(x), 0.3L) / kDegree, "Atan2Deg", x);
    }
}

TEST(Trig, Atan2CoversEveryQuadrantAndEdge) {
    const struct {
        float y, x, degrees;
    } cases[] = {{1, 1, 45},   {1, -1, 135},        {-1, -1, -135},      {-1, 1, -45},        {0, 1, 0},
                 {0, -1, 180}, {-0.0f, -1, -180},   {1, 0, 90},          {-1, 0, -90},        {0, 0, 0},
                 {0, -0.0f, 180}, {INFINITY, 1, 90}, {1, -INFINITY, 180}, {INFINITY, -INFINITY, 135}};
    for (const auto& c : cases) EXPECT_EQ(dw::Atan2Deg(c.y, c.x), c.degrees) << c.y << ", " << c.x;
    EXPECT_TRUE(std::isnan(dw::Atan2Deg(NAN, 1)));
    EXPECT_TRUE(std::isnan(dw::AsinDeg(1.0001f)));
    EXPECT_TRUE(std::isnan(dw::SinDeg(INFINITY)));
}

// The bits themselves, over a sweep of arguments: the same number on the desktop and in the browser
// build. A change of these functions changes it (and how recorded matches come out).
TEST(Trig, TheSameBitsInEveryBuild) {
    uint64_t h = 1469598103934665603ull;
    for (int i = -20000; i <= 20000; ++i) {
        const float d = static_cast<float>(i) * 0.0713f;
        h = Mix(h, dw::SinDeg(d));
        h = Mix(h, dw::CosDeg(d));
        h = Mix(h, dw::TanDeg(d));
        const float x = static_cast<float>(i) / 20000;
        h = Mix(h, dw::AsinDeg(x));
        h = Mix(h, dw::Atan2Deg(x, 0.61f - x));
    }
    EXPECT_EQ(h, 14073539419813264886u);
}
