#include "platform/core/Trig.h"

#include <cmath>
#include <limits>

namespace dw {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180;

// sin and cos of |r| <= pi/4 by their series, to below double's rounding.
double SinSeries(double r) {
    const double r2 = r * r;
    double p = -1.0 / 1307674368000;               // -1/15!
    p = 1.0 / 6227020800 + r2 * p;                 // 1/13!
    p = -1.0 / 39916800 + r2 * p;                  // -1/11!
    p = 1.0 / 362880 + r2 * p;                     // 1/9!
    p = -1.0 / 5040 + r2 * p;
    p = 1.0 / 120 + r2 * p;
    p = -1.0 / 6 + r2 * p;
    return r + r * r2 * p;
}

double CosSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 20922789888000;               // 1/16!
    p = -1.0 / 87178291200 + r2 * p;               // -1/14!
    p = 1.0 / 479001600 + r2 * p;                  // 1/12!
    p = -1.0 / 3628800 + r2 * p;
    p = 1.0 / 40320 + r2 * p;
    p = -1.0 / 720 + r2 * p;
    p = 1.0 / 24 + r2 * p;
    p = -0.5 + r2 * p;
    return 1 + r2 * p;
}

// atan of any x (an infinity gives +-pi/2). Two halvings of the angle,
// atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))), bring |x| <= 1 below tan(pi/16), where eleven terms
// of the series reach double's rounding.
double AtanD(double x) {
    const bool negative = x < 0;
    if (negative) x = -x;
    const bool inverted = x > 1;
    if (inverted) x = 1 / x;
    for (int i = 0; i < 2; ++i) x = x / (1 + std::sqrt(1 + x * x));
    const double x2 = x * x;
    double p = 0;
    for (int n = 10; n >= 0; --n) p = (n % 2 ? -1.0 : 1.0) / (2 * n + 1) + x2 * p;
    double a = 4 * x * p;
    if (inverted) a = kPi / 2 - a;
    return negative ? -a : a;
}

float Nan() { return std::numeric_limits<float>::quiet_NaN(); }

}  // namespace

void SinCosDeg(double degrees, double& s, double& c) {
    if (!std::isfinite(degrees)) {
        s = c = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // The nearest multiple of 90 degrees is taken off exactly (floor and the subtraction are
    // exact for the angles a game meets), leaving |rest| <= 45 degrees.
    const double quarters = std::floor(degrees / 90 + 0.5);
    const double r = (degrees - quarters * 90) * kRadiansPerDegree;
    const double sr = SinSeries(r), cr = CosSeries(r);
    const double q = quarters - 4 * std::floor(quarters / 4);  // 0, 1, 2 or 3
    if (q == 0) s = sr, c = cr;
    else if (q == 1) s = cr, c = -sr;
    else if (q == 2) s = -sr, c = -cr;
    else s = -cr, c = sr;
    // A right angle has no sine or cosine left over, not a -0 from the series.
    if (r == 0) {
        if (s == 0) s = 0;
        if (c == 0) c = 0;
    }
}

float SinDeg(float degrees) {
    double s, c;
    SinCosDeg(degrees, s, c);
    return static_cast<float>(s);
}

float CosDeg(float degrees) {
    double s, c;
    SinCosDeg(degrees, s, c);
    return static_cast<float>(c);
}

float TanDeg(float degrees) {
    double s, c;
    SinCosDeg(degrees, s, c);
    return static_cast<float>(s / c);
}

float AsinDeg(float x) {
    if (!(x >= -1 && x <= 1)) return Nan();
    const double d = x;
    // At +-1 the division gives an infinity, whose atan is +-90 degrees.
    return static_cast<float>(AtanD(d / std::sqrt((1 - d) * (1 + d))) / kRadiansPerDegree);
}

float Atan2Deg(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return Nan();
    double a;
    if (std::isinf(x) || std::isinf(y)) {
        // Only the directions count: an infinite side as 1, a finite one beside it as 0.
        const double fy = std::isinf(y) ? std::copysign(1.0, y) : std::copysign(0.0, y);
        const double fx = std::isinf(x) ? std::copysign(1.0, x) : std::copysign(0.0, x);
        if (fx == 0) a = std::copysign(kPi / 2, fy);
        else a = AtanD(fy / fx) + (fx < 0 ? std::copysign(kPi, fy) : 0.0);
    } else if (x == 0) {
        if (y == 0) a = std::signbit(x) ? std::copysign(kPi, static_cast<double>(y)) : static_cast<double>(y);
        else a = std::copysign(kPi / 2, static_cast<double>(y));
    } else {
        a = AtanD(static_cast<double>(y) / x);
        if (x < 0) a += std::signbit(y) ? -kPi : kPi;
    }
    return static_cast<float>(a / kRadiansPerDegree);
}

}  // namespace dw
