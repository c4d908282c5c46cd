#include "varlok/chain/Chain.h"

#include "kit/dsp/Modulation.h"
#include "kit/dsp/ModulationParams.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace qov::varlok {
namespace {

std::array<kit::ParamDef, chainParamCount + kit::modulationParamCount> tableFor(bool effect) {
    std::array<kit::ParamDef, kit::modulationParamCount> modulation{};
    kit::modulationParamDefs(modulation, chainParamCount);
    return kit::joinParamDefs(chainParamDefs(effect), modulation);
}

/// A chain over its own parameters, in either mode, at 48 kHz. Megabytes of rings and scopes: keep it on
/// the heap, as the plug-in object is.
struct ChainRig {
    explicit ChainRig(std::int32_t mode)
        : table(tableFor(mode == Chain::EffectMode)), store(table),
          modulation(store, chainParamCount, kit::Modulation::maxMacros), chain(modulation, mode) {}

    void start(double rate = 48000) {
        modulation.prepare(rate);
        chain.prepare(rate);
        modulation.reset();
        chain.reset(false);
    }
    void switchEverythingOff() {
        for (const kit::ParamId id : {Disto1On, Disto2On, LimiterOn, GateOn, FeedbackOn, RingOn, CombOn,
                                      PhaserOn, BoostOn, CleanSubOn, MonoOn}) {
            store.setValue(id, 0);
        }
    }
    /// Renders the input through the chain in sub-blocks of `block` frames.
    std::vector<float> run(const std::vector<float>& input, std::uint32_t block = 32) {
        std::vector<float> left(input.size()), right(input.size());
        for (std::size_t start = 0; start < input.size(); start += block) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block, input.size() - start));
            chain.process(input.data() + start, input.data() + start, left.data() + start,
                          right.data() + start, n, {});
        }
        return left;
    }

    std::array<kit::ParamDef, chainParamCount + kit::modulationParamCount> table;
    kit::ParamStore store;
    kit::Modulation modulation;
    Chain chain;
};

/// `input` through the rig, with `id` set to `value` before the sub-block at `frame` (a whole number of
/// sub-blocks in) and read as a host's automation is read: without snap.
std::vector<float> runSwitching(ChainRig& rig, const std::vector<float>& input, std::size_t frame,
                                kit::ParamId id, double value) {
    const auto at = input.begin() + static_cast<std::ptrdiff_t>(frame);
    std::vector<float> output = rig.run(std::vector<float>(input.begin(), at));
    rig.store.setValue(id, value);
    rig.chain.applyParams(kit::Transport{}, false, false);
    const std::vector<float> rest = rig.run(std::vector<float>(at, input.end()));
    output.insert(output.end(), rest.begin(), rest.end());
    return output;
}

/// The largest |a[i] - b[i]| over the frames from .. to.
float largestDifference(const std::vector<float>& a, const std::vector<float>& b, std::size_t from,
                        std::size_t to) {
    float largest = 0;
    for (std::size_t i = from; i < to; ++i) {
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

/// 0.5 sin(2 pi hz n / 48000).
std::vector<float> tone(double hz, std::size_t length) {
    std::vector<float> signal(length);
    for (std::size_t i = 0; i < length; ++i) {
        signal[i] =
            0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 48000));
    }
    return signal;
}

std::vector<float> testSignal(std::size_t length) {
    std::vector<float> signal(length);
    for (std::size_t i = 0; i < length; ++i) {
        signal[i] =
            0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 110 * static_cast<double>(i) / 48000)) +
            (i % 97 == 0 ? 0.25f : 0.0f);
    }
    return signal;
}

TEST(Chain, ReportsTheLatencyOfItsLookAheads) {
    struct Row {
        double rate;
        std::int32_t mode;
        std::uint32_t latency;
    };
    const Row rows[]{{48000, Chain::InstrumentMode, 127},
                     {48000, Chain::EffectMode, 1567},
                     {44100, Chain::EffectMode, 1444},
                     {96000, Chain::EffectMode, 3079}};
    for (const Row& row : rows) {
        EXPECT_EQ(Chain::latencySamples(row.rate, row.mode), row.latency) << row.rate << " " << row.mode;
    }
}

TEST(Chain, WithEverythingOffItDelaysTheInputByItsLatency) {
    for (const std::int32_t mode : {Chain::InstrumentMode, Chain::EffectMode}) {
        auto rig_ = std::make_unique<ChainRig>(mode);
        ChainRig& rig = *rig_;
        rig.switchEverythingOff();
        rig.start();
        const std::vector<float> input = testSignal(4000);
        const std::vector<float> output = rig.run(input, 29);
        const std::uint32_t latency = Chain::latencySamples(48000, mode);
        for (std::size_t i = latency; i < input.size(); ++i) {
            ASSERT_NEAR(output[i], input[i - latency], 1e-6) << "mode " << mode << " frame " << i;
        }
    }
}

TEST(Chain, MixAndDeltaBlendTheDelayedDryPath) {
    struct Row {
        double mix;
        bool delta;
        double wetWeight, dryWeight;
    };
    const Row rows[]{{0, false, 0, 1}, {100, true, 1, -1}, {50, false, 0.5, 0.5}};
    const std::vector<float> input = testSignal(3000);
    auto wetRig_ = std::make_unique<ChainRig>(Chain::InstrumentMode);
    ChainRig& wetRig = *wetRig_;
    wetRig.start();
    const std::vector<float> wet = wetRig.run(input);
    for (const Row& row : rows) {
        auto rig_ = std::make_unique<ChainRig>(Chain::InstrumentMode);
        ChainRig& rig = *rig_;
        rig.store.setValue(Mix, row.mix);
        rig.store.setValue(Delta, row.delta ? 1 : 0);
        rig.start();
        const std::vector<float> output = rig.run(input);
        for (std::size_t i = 127; i < input.size(); ++i) {
            const double expected = row.wetWeight * static_cast<double>(wet[i]) +
                                    row.dryWeight * static_cast<double>(input[i - 127]);
            ASSERT_NEAR(output[i], expected, 1e-5) << "mix " << row.mix << " frame " << i;
        }
    }
}

TEST(Chain, RendersAtMost32FramesACall) {
    auto rig_ = std::make_unique<ChainRig>(Chain::InstrumentMode);
    ChainRig& rig = *rig_;
    rig.start();
    std::vector<float> input(40, 0.25f), left(40, 7.0f), right(40, 7.0f);
    rig.chain.process(input.data(), input.data(), left.data(), right.data(), 40, {});
    EXPECT_NE(left[31], 7.0f);
    EXPECT_EQ(left[32], 7.0f);
    EXPECT_EQ(right[39], 7.0f);
}

TEST(Chain, MeasuresTheRawInputBeforeItsGain) {
    auto rig_ = std::make_unique<ChainRig>(Chain::InstrumentMode);
    ChainRig& rig = *rig_;
    rig.store.setValue(InputGain, -24);
    rig.start();
    std::vector<float> input(32, 0.0f), out(32);
    input[5] = -0.75f;
    input[9] = std::nanf("");
    rig.chain.process(input.data(), input.data(), out.data(), out.data(), 32, {});
    EXPECT_EQ(rig.chain.takeInputPeak(0), 0.75f);
    EXPECT_EQ(rig.chain.takeInputPeak(0), 0.0f);
    EXPECT_EQ(rig.chain.inputRing().sample(5), -0.75f);
    EXPECT_EQ(rig.chain.inputRing().sample(9), 0.0f) << "a sample that is not a number counts as silence";
    for (const float sample : out) {
        EXPECT_TRUE(std::isfinite(sample));
    }
}

TEST(Chain, AfterResetGainsAndTheGateStartAtTheirTargets) {
    struct Row {
        double inputDb, outputDb;
        bool gateOn;
        double gateRangeDb;
        double gain; // of the whole chain, from the first frame
    };
    // The gate at 0 dB never opens on this signal, so it stays at its range; -80 dB is silence.
    const Row rows[]{
        {-6, 12, false, -80, 1.9952623149688795}, {0, 0, true, -20, 0.1}, {0, 0, true, -80, 0.0}};
    const std::vector<float> input = testSignal(600);
    for (const Row& row : rows) {
        auto rig_ = std::make_unique<ChainRig>(Chain::InstrumentMode);
        ChainRig& rig = *rig_;
        rig.switchEverythingOff();
        rig.store.setValue(InputGain, row.inputDb);
        rig.store.setValue(OutputGain, row.outputDb);
        rig.store.setValue(GateOn, row.gateOn ? 1 : 0);
        rig.store.setValue(GateThreshold, 0);
        rig.store.setValue(GateRange, row.gateRangeDb);
        rig.start();
        const std::vector<float> output = rig.run(input);
        for (std::size_t i = 127; i < input.size(); ++i) {
            ASSERT_NEAR(output[i], row.gain * static_cast<double>(input[i - 127]), 1e-5)
                << "input " << row.inputDb << " range " << row.gateRangeDb << " frame " << i;
        }
    }
}

TEST(Chain, ANegativeKeyLeavesTheTunedStagesAlone) {
    const std::vector<float> input = testSignal(3000);
    const auto render = [&](std::int32_t key) {
        auto rig_ = std::make_unique<ChainRig>(Chain::InstrumentMode);
        ChainRig& rig = *rig_;
        rig.switchEverythingOff();
        rig.store.setValue(CombOn, 1);
        rig.store.setValue(CombFollow, 1);
        rig.start();
        rig.chain.noteOn(key);
        return rig.run(input);
    };
    const std::vector<float> untouched = render(-1);
    EXPECT_EQ(untouched, render(-128));
    EXPECT_NE(untouched, render(40)) << "a note-on retunes the comb, so the comparison can see it";
}

TEST(Chain, IdsItDoesNotMapReadAsZeroAndKeepTheEqDefaults) {
    auto rig_ = std::make_unique<ChainRig>(Chain::InstrumentMode);
    ChainRig& rig = *rig_;
    rig.store.setValue(EqBand2Hz, 555);
    rig.start();
    EXPECT_EQ(rig.chain.eqSettings(EqLowCutOn).bands[1].hz, 555) << "a mapped field reads its parameter";
    const kit::ParamId outside = chainParamCount + kit::modulationParamCount + 100;
    EXPECT_EQ(rig.chain.paramValue(outside), 0.0);
    const EqSettings eq = rig.chain.eqSettings(outside);
    const float bandHz[]{80, 400, 2000, 8000};
    for (std::size_t b = 0; b < 4; ++b) {
        EXPECT_FALSE(eq.bands[b].on);
        EXPECT_EQ(eq.bands[b].hz, bandHz[b]);
        EXPECT_FLOAT_EQ(eq.bands[b].q, 0.707f);
    }
    EXPECT_FALSE(eq.lowCut.on);
    EXPECT_FALSE(eq.highCut.on);
    EXPECT_EQ(eq.lowCut.hz, 30);
    EXPECT_EQ(eq.highCut.hz, 18000);
    EXPECT_EQ(eq.lowCut.slope, 1);
    EXPECT_EQ(eq.highCut.slope, 1);
}

TEST(Chain, AHitToolSwitchedOnInASteadyToneMakesNoHitOfItsOwn) {
    // The tone's one hit is its first sample: its peak never again reaches twice its average. Switched on
    // half a second in, Click and Pitch Drop find no hit to work on. The Tail Gate has been closed since
    // 200 ms after that hit (and its 20 ms release): it fades the tone out within 100 ms and keeps it out.
    constexpr std::size_t switchFrame = 24000;
    const std::vector<float> input = tone(50, 72000);
    auto plainRig = std::make_unique<ChainRig>(Chain::EffectMode);
    plainRig->switchEverythingOff();
    plainRig->start();
    const std::vector<float> plain = plainRig->run(input);
    for (const kit::ParamId tool : {ClickOn, DropOn, TailOn}) {
        auto rig = std::make_unique<ChainRig>(Chain::EffectMode);
        rig->switchEverythingOff();
        rig->start();
        const std::vector<float> output = runSwitching(*rig, input, switchFrame, tool, 1);
        if (tool != TailOn) {
            EXPECT_EQ(largestDifference(output, plain, 0, output.size()), 0.0f) << "tool " << tool;
            continue;
        }
        EXPECT_EQ(largestDifference(output, plain, 0, switchFrame), 0.0f);
        for (std::size_t i = switchFrame + 4800; i < output.size(); ++i) {
            ASSERT_EQ(output[i], 0.0f) << i;
        }
    }
}

TEST(Chain, AGateSwitchedOnDuringALoudSoundIsOpenAlready) {
    // Off, the gate goes on following its key; switched on a second into a loud tone it is open (its
    // slowest attack, 50 ms, comes within 10^-6 of open after 0.69 s), so the tone passes as it was, keyed
    // by the clean signal or by itself.
    constexpr std::size_t switchFrame = 48000;
    const std::vector<float> input = tone(50, 72000);
    auto plainRig = std::make_unique<ChainRig>(Chain::EffectMode);
    plainRig->switchEverythingOff();
    plainRig->start();
    const std::vector<float> plain = plainRig->run(input);
    for (const double key : {0.0, 1.0}) {
        auto rig = std::make_unique<ChainRig>(Chain::EffectMode);
        rig->switchEverythingOff();
        rig->store.setValue(GateAttack, 50);
        rig->store.setValue(GateKey, key);
        rig->start();
        const std::vector<float> output = runSwitching(*rig, input, switchFrame, GateOn, 1);
        EXPECT_LT(largestDifference(output, plain, 0, output.size()), 1e-6f) << "key " << key;
    }
}

TEST(Chain, BetweenPiecesOnlyWhatTheModulationMovesIsReadAgain) {
    // Two chains with the same routes and links: one reads every setting before every sub-block, the other
    // everything at each piece's start and only the moved settings in between. A stored value changes only
    // at a piece's start, as the host's events do; a new matrix arrives in the middle of a piece.
    constexpr std::uint32_t subBlock = 32;
    constexpr std::uint32_t subBlocksPerPiece = 8;
    const auto mod = [](kit::ModParam offset) { return chainParamCount + offset; };
    // The third reads at the pieces' starts only, to show that the modulation moves the sound in between.
    std::array<std::unique_ptr<ChainRig>, 3> rigs{std::make_unique<ChainRig>(Chain::EffectMode),
                                                  std::make_unique<ChainRig>(Chain::EffectMode),
                                                  std::make_unique<ChainRig>(Chain::EffectMode)};
    for (auto& rig : rigs) {
        rig->store.setValue(EqBand1On, 1);
        rig->store.setValue(FeedbackOn, 1);
        rig->store.setValue(mod(kit::Lfo1Rate), 0); // Free
        rig->store.setValue(mod(kit::Lfo1Hz), 7);
        rig->store.setValue(mod(kit::Macro1), 30);
        kit::ModMatrix& matrix = rig->modulation.matrix();
        matrix.addRoute({.source = 0, .param = Disto1Morph, .amount = 0.8f, .index = Disto1Morph});
        matrix.addRoute({.source = 0, .param = EqBand1Gain, .amount = 0.5f, .index = EqBand1Gain});
        matrix.addLink({.macro = 0, .param = FeedbackAmount, .from = 0, .to = 0.6f, .index = FeedbackAmount});
        matrix.addLink({.macro = 0, .param = EqBand1Hz, .from = -0.2f, .to = 0.2f, .index = EqBand1Hz});
        rig->modulation.publishMatrix();
        rig->start();
    }
    const std::vector<float> input = testSignal(32 * subBlocksPerPiece * 12);
    std::array<std::vector<float>, 3> outputs;
    std::vector<float> right(input.size());
    for (std::size_t r = 0; r < rigs.size(); ++r) {
        ChainRig& rig = *rigs[r];
        outputs[r].resize(input.size());
        for (std::uint32_t k = 0; k * subBlock < input.size(); ++k) {
            const std::uint32_t piece = k / subBlocksPerPiece;
            const bool pieceStart = k % subBlocksPerPiece == 0;
            if (pieceStart && piece == 3) {
                rig.store.setValue(Mix, 70);
                rig.store.setValue(mod(kit::Macro1), 80);
            }
            if (k == 6 * subBlocksPerPiece + 4) { // mid-piece: the morph route goes, a drive route comes
                kit::ModMatrix& matrix = rig.modulation.matrix();
                matrix.clear();
                matrix.addRoute({.source = 0, .param = Disto1Drive, .amount = 0.3f, .index = Disto1Drive});
                rig.modulation.publishMatrix();
            }
            const float* in = input.data() + k * subBlock;
            const kit::Transport transport{};
            rig.modulation.process(transport, in, in, subBlock);
            if (r == 0 || pieceStart) {
                rig.chain.applyParams(transport, false, false);
            } else if (r == 1) {
                rig.chain.applyModulation(transport, false);
            }
            rig.chain.process(in, in, outputs[r].data() + k * subBlock, right.data() + k * subBlock, subBlock,
                              {});
        }
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_NE(outputs[0], outputs[2]);
}

} // namespace
} // namespace qov::varlok
