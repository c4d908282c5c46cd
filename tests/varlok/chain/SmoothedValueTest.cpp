#include "varlok/chain/SmoothedValue.h"

#include <cmath>
#include <gtest/gtest.h>

namespace qov::varlok {
namespace {

struct Glide {
    float from, to;
    double timeMs, rateHz;
};

/// Steps an exact exponential glide needs to come within `SmoothedValue::arrival` of its target: each
/// step keeps exp(-1000 / (ms rate)) of the distance.
double stepsToArrive(const Glide& glide) {
    const double distance = std::abs(static_cast<double>(glide.to - glide.from));
    return std::log(distance / static_cast<double>(SmoothedValue::arrival)) * glide.timeMs * glide.rateHz /
           1000;
}

/// Steps `value` until it settles, at most `limit` times; returns the steps taken.
long stepUntilSettled(SmoothedValue& value, long limit) {
    long steps = 0;
    while (!value.settled() && steps < limit) {
        value.step();
        ++steps;
    }
    return steps;
}

// Where float has room for the whole glide, it follows the exponential: 1/e of the distance left after
// one glide time, and arrival when the theory says (give or take the rounding of the last, tiny steps).
TEST(SmoothedValue, GlidesAsAnExponentialOfItsTime) {
    const Glide glides[]{{0, 1, 20, 48000}, {1, 0, 20, 48000}, {-2, 0.5f, 20, 48000}, {0, -1, 5, 44100}};
    for (const Glide& glide : glides) {
        SmoothedValue value;
        value.prepare(glide.timeMs, glide.rateHz);
        value.jump(glide.from);
        value.target = glide.to;
        const auto glideSteps = std::lround(glide.timeMs * glide.rateHz / 1000);
        bool overshot = false;
        for (long i = 0; i < glideSteps; ++i) {
            overshot |= (value.step() - glide.to) * (glide.from - glide.to) < 0;
        }
        const double left = static_cast<double>((value.current - glide.to) / (glide.from - glide.to));
        // 1/e, for the whole number of steps nearest one glide time
        const double exactLeft =
            std::exp(-static_cast<double>(glideSteps) * 1000 / (glide.timeMs * glide.rateHz));
        EXPECT_NEAR(left, exactLeft, 1e-4) << glide.from << " to " << glide.to;

        const double expected = stepsToArrive(glide);
        const long steps = glideSteps + stepUntilSettled(value, 1000000);
        EXPECT_NEAR(static_cast<double>(steps), expected, 0.005 * expected)
            << glide.from << " to " << glide.to;
        EXPECT_EQ(value.current, glide.to);
        EXPECT_FALSE(overshot);
    }
}

// Near a target of 30 a float step of (target - current) c rounds to nothing once the distance is below
// about 3.7e-3 at 192 kHz, far short of the arrival distance; a crossfade to 1 stalls at 1.15e-4. Each
// must still land exactly on its target, no later than the exact glide would.
TEST(SmoothedValue, ArrivesExactlyWhereFloatStepsWouldStall) {
    const Glide glides[]{{12, 30, 20, 192000}, {0, 1, 20, 192000}, {12, 30, 20, 48000}};
    for (const Glide& glide : glides) {
        SmoothedValue value;
        value.prepare(glide.timeMs, glide.rateHz);
        value.jump(glide.from);
        value.target = glide.to;
        const double expected = stepsToArrive(glide);
        const long steps = stepUntilSettled(value, std::lround(1.005 * expected));
        EXPECT_TRUE(value.settled()) << glide.from << " to " << glide.to << " at " << glide.rateHz;
        EXPECT_EQ(value.current, glide.to);
        EXPECT_LE(static_cast<double>(steps), 1.005 * expected);
        EXPECT_EQ(value.step(), glide.to) << "stays once arrived";
    }
}

} // namespace
} // namespace qov::varlok
