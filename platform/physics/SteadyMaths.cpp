#include "platform/physics/SteadyMaths.h"

#include <cmath>

namespace fw::steady {

namespace {

// pi / 2 in two parts: the first of 33 significant bits, so k times it is exact for |k| < 2^20,
// the second the rest to a double's precision; ample for a float's angle.
constexpr double HALF_PI_1 = 0x1.921fb544p+0;
constexpr double HALF_PI_2 = 0x1.0b4611a626331p-34;
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
constexpr double TWO_PI = 0x1.921fb54442d18p+2;
constexpr double PI = 0x1.921fb54442d18p+1;
constexpr double HALF_PI = 0x1.921fb54442d18p+0;
constexpr double QUARTER_PI = 0x1.921fb54442d18p-1;
/// Past this the quarter-turn count no longer fits the exact product above.
constexpr double LARGE_ANGLE = 1.0e6;
/// Adding and taking away 1.5 x 2^52 rounds a double below 2^51 to a whole number, ties to even.
constexpr double ROUNDER = 0x1.8p52;

/// 1 / n!, folded by the compiler with IEEE division (so the same constant in every build).
constexpr double inverseFactorial(int n) {
    double v = 1;
    for (int i = 2; i <= n; ++i) v /= i;
    return v;
}

/// sin r and cos r for |r| <= pi/4 by their Taylor series, to within 1e-11 (a ten-thousandth of a
/// float's last place). The terms are summed in pairs (r2, r4 and r8 side by side) rather than one
/// after another: the same arithmetic in every build, in half the time a chain would take.
double sinNear(double r, double r2, double r4, double r8) {
    const double low = inverseFactorial(3) - inverseFactorial(5) * r2;
    const double high = inverseFactorial(7) - inverseFactorial(9) * r2;
    return r - r * r2 * ((low + r4 * high) + r8 * inverseFactorial(11));
}

double cosNear(double r2, double r4, double r8) {
    const double low = inverseFactorial(4) - inverseFactorial(6) * r2;
    const double high = inverseFactorial(8) - inverseFactorial(10) * r2;
    return (1 - 0.5 * r2) + r4 * ((low + r4 * high) + r8 * inverseFactorial(12));
}

// The quadrant's signs: sin and cos of q quarter turns plus r are (+-sin r or +-cos r), chosen
// by table rather than by branches, which a physics step's angles would make unpredictable.
constexpr double SINE_SIGN[4] = {1, 1, -1, -1};
constexpr double COSINE_SIGN[4] = {1, -1, -1, 1};

inline void sinCos(float x, double& sine, double& cosine) {
    if (x == 0) {  // keeps the sign of a zero, as the reduction would not
        sine = x;
        cosine = 1;
        return;
    }
    double angle = x;
    if (std::fabs(angle) > LARGE_ANGLE) angle = std::fmod(angle, TWO_PI);  // exact
    const double k = (angle * TWO_OVER_PI + ROUNDER) - ROUNDER;
    const double r = (angle - k * HALF_PI_1) - k * HALF_PI_2;
    const double r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const unsigned quadrant = static_cast<unsigned>(static_cast<long long>(k)) & 3;
    const double s = sinNear(r, r2, r4, r8), c = cosNear(r2, r4, r8);
    const bool odd = quadrant & 1;
    sine = (odd ? c : s) * SINE_SIGN[quadrant];
    cosine = (odd ? s : c) * COSINE_SIGN[quadrant];
}

/// atan t for 0 <= t <= 1: the angle is halved until its tangent is below 0.2, then the series.
double atanUnit(double t) {
    double base = 0;
    if (t > 0x1.a827999fcef32p-2) {  // tan(pi / 8): fold the upper half onto the lower
        t = (t - 1) / (t + 1);
        base = QUARTER_PI;
    }
    // atan t = 2 atan(t / (1 + sqrt(1 + t^2))): sqrt is exact IEEE, so this stays steady.
    const double half = t / (1 + std::sqrt(1 + t * t));
    const double h2 = half * half;
    double p = 0;
    for (int n = 12; n >= 1; --n) p = p * h2 + ((n % 2) ? -1.0 : 1.0) / (2 * n + 1);
    return base + 2 * (half + half * h2 * p);
}

}  // namespace

float sinf(float x) {
    if (!std::isfinite(x)) return x - x;  // NaN for infinities and NaN
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(s);
}

float cosf(float x) {
    if (!std::isfinite(x)) return x - x;
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(c);
}

void sincosf(float x, float* sine, float* cosine) {
    if (!std::isfinite(x)) {
        *sine = *cosine = x - x;
        return;
    }
    double s, c;
    sinCos(x, s, c);
    *sine = static_cast<float>(s);
    *cosine = static_cast<float>(c);
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    double angle;
    if (ax == 0 && ay == 0) {
        angle = std::signbit(x) ? PI : 0;
    } else if (std::isinf(ax) || std::isinf(ay)) {
        if (std::isinf(ax) && std::isinf(ay)) angle = std::signbit(x) ? 3 * QUARTER_PI : QUARTER_PI;
        else if (std::isinf(ax)) angle = std::signbit(x) ? PI : 0;
        else angle = HALF_PI;
    } else if (ay <= ax) {
        angle = atanUnit(ay / ax);
        if (std::signbit(x)) angle = PI - angle;
    } else {
        angle = HALF_PI - atanUnit(ax / ay);
        if (std::signbit(x)) angle = PI - angle;
    }
    return std::signbit(y) ? -angle : angle;
}

}  // namespace fw::steady
