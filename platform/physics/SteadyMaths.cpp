#include "platform/physics/SteadyMaths.h"

#include <cmath>

namespace fw::steady {

namespace {

// pi / 2 in three parts of 33 significant bits each: k times a part is exact for |k| < 2^20, so the
// reduction below loses nothing for any angle a ride reaches.
constexpr double HALF_PI_1 = 0x1.921fb544p+0;
constexpr double HALF_PI_2 = 0x1.0b4611a6p-34;
constexpr double HALF_PI_3 = 0x1.3198a2ep-69;
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
constexpr double TWO_PI = 0x1.921fb54442d18p+2;
constexpr double PI = 0x1.921fb54442d18p+1;
constexpr double HALF_PI = 0x1.921fb54442d18p+0;
constexpr double QUARTER_PI = 0x1.921fb54442d18p-1;
/// Past this the quarter-turn count no longer fits the exact products above.
constexpr double LARGE_ANGLE = 1.0e6;

/// 1 / n!, folded by the compiler with IEEE division (so the same constant in every build).
constexpr double inverseFactorial(int n) {
    double v = 1;
    for (int i = 2; i <= n; ++i) v /= i;
    return v;
}

/// sin r and cos r for |r| <= pi/4 by their Taylor series, to about 1e-15: ample for a float.
double sinNear(double r) {
    const double r2 = r * r;
    double p = -inverseFactorial(15);
    p = p * r2 + inverseFactorial(13);
    p = p * r2 - inverseFactorial(11);
    p = p * r2 + inverseFactorial(9);
    p = p * r2 - inverseFactorial(7);
    p = p * r2 + inverseFactorial(5);
    p = p * r2 - inverseFactorial(3);
    return r + r * r2 * p;
}

double cosNear(double r) {
    const double r2 = r * r;
    double p = inverseFactorial(16);
    p = p * r2 - inverseFactorial(14);
    p = p * r2 + inverseFactorial(12);
    p = p * r2 - inverseFactorial(10);
    p = p * r2 + inverseFactorial(8);
    p = p * r2 - inverseFactorial(6);
    p = p * r2 + inverseFactorial(4);
    return 1 - 0.5 * r2 + r2 * r2 * p;
}

/// x as a whole number of quarter turns (mod 4) and what is left, |rest| <= pi/4.
struct QuarterTurns {
    int quadrant;
    double rest;
};

QuarterTurns reduce(double x) {
    if (std::fabs(x) > LARGE_ANGLE) x = std::fmod(x, TWO_PI);  // exact
    const double k = std::nearbyint(x * TWO_OVER_PI);             // exact, ties to even
    const double rest = ((x - k * HALF_PI_1) - k * HALF_PI_2) - k * HALF_PI_3;
    const long long whole = static_cast<long long>(k);
    return {static_cast<int>(whole & 3), rest};
}

void sinCos(float x, double& sine, double& cosine) {
    if (x == 0) {  // keeps the sign of a zero, as the reduction would not
        sine = x;
        cosine = 1;
        return;
    }
    const QuarterTurns q = reduce(x);
    const double s = sinNear(q.rest), c = cosNear(q.rest);
    switch (q.quadrant) {
        case 0: sine = s; cosine = c; break;
        case 1: sine = c; cosine = -s; break;
        case 2: sine = -s; cosine = -c; break;
        default: sine = -c; cosine = s; break;
    }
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
