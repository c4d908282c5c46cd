#include "varlok/chain/stages/Gate.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace qov::varlok {
namespace {

constexpr double rateHz = 48000;

Gate gateWith(const GateSettings& settings, bool on = true) {
    Gate gate;
    gate.prepare(rateHz);
    gate.applySettings(settings);
    gate.setOn(on);
    gate.reset();
    return gate;
}

/// The gain that the gate applies to a sample of 1 keyed by `key`.
float gainFor(Gate& gate, float key) {
    float left = 1, right = 1;
    gate.step(key, left, right);
    return left;
}

TEST(Gate, OpensAtTheThresholdStaysOpenAboveTheHysteresisThenHolds) {
    // Threshold -40 dB, hysteresis 6 dB: opens at 0.01, closes below 10^(-46/20) = 0.00501.
    Gate gate = gateWith({});
    EXPECT_FLOAT_EQ(gainFor(gate, 0.0099f), gate.closedGain());
    EXPECT_FALSE(gate.isOpen());
    gainFor(gate, 0.011f);
    EXPECT_TRUE(gate.isOpen());
    for (int n = 0; n < 4800; ++n) { // 100 ms at 0.006: below the threshold, above its hysteresis
        const float gain = gainFor(gate, 0.006f);
        if (n >= 480) { // once the attack has arrived
            ASSERT_EQ(gain, 1.0f) << n;
        }
    }
    // Silence: the detector falls from 0.006 over 10 ms, crossing 0.00501 after 480 ln(0.006 / 0.00501)
    // = 86.4 samples; the hold then keeps it open for 25 ms (1200 samples) before the release starts.
    const int crossing = 87, hold = 1200;
    int firstBelowOne = -1;
    for (int n = 0; n < 4000 && firstBelowOne < 0; ++n) {
        if (gainFor(gate, 0) < 1) {
            firstBelowOne = n;
        }
    }
    EXPECT_EQ(gate.holdSamples(), hold);
    EXPECT_NEAR(firstBelowOne, crossing + hold, 1);
}

TEST(Gate, GlidesToTheRangeWithItsReleaseAndBackWithItsAttack) {
    struct Row {
        float parameterDb, closedGain;
    };
    constexpr Row rows[]{{-80, 0}, {-100, 0}, {-20, 0.1f}, {-6, 0.501187f}, {0, 1}};
    for (const Row& row : rows) {
        GateSettings settings;
        settings.rangeDb = gateRangeDb(row.parameterDb);
        settings.holdMs = 0;
        Gate gate = gateWith(settings);
        EXPECT_FLOAT_EQ(gate.closedGain(), row.closedGain) << row.parameterDb;
        gainFor(gate, 0.5f);
        // The release: 1 - (1 - closed) (1 - e^(-t / 60 ms)), measured 60 ms after the detector lets go.
        std::vector<float> gains;
        gains.reserve(48000);
        for (int n = 0; n < 48000; ++n) {
            gains.push_back(gainFor(gate, 0));
        }
        const auto closing = static_cast<std::size_t>(480 * std::log(0.5 / 0.00501));
        const float expected = row.closedGain + (1 - row.closedGain) * std::exp(-1.0f);
        EXPECT_NEAR(gains[closing + 2880], expected, 0.01f) << row.parameterDb;
        EXPECT_EQ(gains.back(), gate.closedGain()) << "arrives exactly: " << row.parameterDb;

        // The attack: back towards 1 over 0.5 ms.
        for (int n = 0; n < 24; ++n) {
            gainFor(gate, 0.5f);
        }
        const float opened = gainFor(gate, 0.5f);
        EXPECT_NEAR(opened, 1 - (1 - row.closedGain) * std::exp(-25.0f / 24), 0.01f) << row.parameterDb;
    }
}

TEST(Gate, TimesOfZeroOrLessAreInstant) {
    for (const float ms : {0.0f, -1.0f}) {
        GateSettings settings;
        settings.attackMs = ms;
        settings.releaseMs = ms;
        settings.holdMs = 0;
        settings.rangeDb = -20;
        Gate gate = gateWith(settings);
        EXPECT_EQ(gainFor(gate, 0.5f), 1.0f) << "opens at once";
        float gain = 1;
        int samples = 0;
        while (gain == 1 && samples < 10000) {
            gain = gainFor(gate, 0);
            ++samples;
        }
        EXPECT_FLOAT_EQ(gain, 0.1f) << "closes at once, " << ms;
    }
}

TEST(Gate, AGateKeyedByTheCleanSignalIgnoresALoudTail) {
    // The gate's own input keeps ringing at 0.3 while the clean key stops after 10 ms.
    const std::size_t frames = 96000;
    std::vector<float> keys(frames, 0.0f);
    for (std::size_t n = 0; n < 480; ++n) {
        keys[n] = 0.3f;
    }
    GateSettings settings;
    settings.rangeDb = gateRangeDb(-80);
    for (const bool keyedBySelf : {false, true}) {
        Gate gate = gateWith(settings);
        std::vector<float> left(frames, 0.3f), right(frames, -0.3f);
        for (std::size_t start = 0; start < frames; start += 32) {
            if (keyedBySelf) {
                gate.processKeyedBySelf(left.data() + start, right.data() + start, 32);
            } else {
                gate.process(keys.data() + start, left.data() + start, right.data() + start, 32);
            }
        }
        EXPECT_EQ(left[1000], 0.3f) << "open once the attack has arrived";
        EXPECT_EQ(right[1000], -0.3f);
        EXPECT_EQ(left.back(), keyedBySelf ? 0.3f : 0.0f) << "keyed by itself: " << keyedBySelf;
    }
}

TEST(Gate, SwitchingFadesOverTenMillisecondsAndOffItLeavesTheSignalAlone) {
    Gate gate = gateWith({}, false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float left = nan, right = 0.25f;
    gate.step(0, left, right);
    EXPECT_TRUE(std::isnan(left)) << "off and faded out, the samples pass untouched";
    EXPECT_EQ(right, 0.25f);

    // Closed at silence and switched on: a quiet signal fades out as 1 - w, w = 1 - e^(-t / 10 ms).
    gate.setOn(true);
    float faded = 0;
    for (int n = 0; n < 480; ++n) {
        left = right = 0.001f;
        gate.step(0.001f, left, right);
        faded = left / 0.001f;
    }
    EXPECT_NEAR(faded, std::exp(-1.0f), 0.01f);

    // On, a sample that is not a number counts as silence, and does not stop the detector.
    left = nan;
    right = std::numeric_limits<float>::infinity();
    gate.step(nan, left, right);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
    EXPECT_EQ(gainFor(gate, 0.5f) > 0, true);
    EXPECT_TRUE(gate.isOpen());
}

} // namespace
} // namespace qov::varlok
