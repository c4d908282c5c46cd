/*
 * Checks how kickSettings turns flat parameter values into the settings of a kick with a main and
 * an offbeat half. Params starts at the kick's defaults, a test overwrites single values, and read
 * passes it through KickParamReader to kickSettings. The tests then look at fields of both halves,
 * so a value that lands in the wrong half can show up. Percent knobs arrive as fractions, choices
 * as whole numbers, and cells without a knob come from the chosen model. The last test puts a real
 * ParamStore in the place of Params, where limits apply before the reading.
 */
#include "varlok/instrument/KickSettingsFromParams.h"

#include "kit/ParamStore.h"
#include "varlok/instrument/InstrumentParamIds.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>

using namespace qov::varlok;

namespace {

/// Parameter values by id, as the modulation engine or the store would give them.
struct Params {
    // Ids outside the kick's range stay 0. The array must reach past the last kick id, since
    // writes through operator[] are not range-checked as reads through value() are.
    std::array<double, 228> values{};

    // The list must stand in id order, because entry i goes to id firstKickParam + i: ten shared
    // values, then 21 for main and 21 for offbeat. A value left out in the middle would shift all
    // later ones to the wrong knob.
    Params() {
        // The kick parameters' defaults.
        constexpr double defaults[kickParamCount]{
            0, 0, 0,  50, 0,  36,  38,  50,  0,   80,                                         // 158..167
            0, 1, 36, 90, 50, 0.5, 150, 600, -20, 30, 1, -14, 0, -28, 0, -6, 1, 1, 36, 0, 0,  // main
            0, 0, 24, 40, 60, 0.3, 10,  350, 40,  0,  1, -14, 1, -28, 0, -6, 1, 1, 36, 0, -3, // offbeat
        };
        for (kit::ParamId i = 0; i < kickParamCount; ++i) {
            values[firstKickParam + i] = defaults[i];
        }
    }
    [[nodiscard]] double value(kit::ParamId id) const noexcept { return id < values.size() ? values[id] : 0; }
    double& operator[](kit::ParamId id) { return values[id]; }
    double& operator[](KickParam param) { return values[paramId(param)]; }
};

// The tables go in the order main, offbeat. The result keeps pointers to them, so they must live
// as long as it is used; the Params may be a temporary, as it is read before the return.
KickSettings read(const Params& params, const WaveTable* main = nullptr, const WaveTable* offbeat = nullptr) {
    KickSettings out;
    return kickSettings(KickParamReader(params), {main, offbeat}, out);
}

} // namespace

// Besides the knobs this pins cells that follow the model number, 1 for main and 0 for offbeat.
// Where both have a value the knob wins: model 1 brings a noise level of -24 dB, yet main reads
// the parameter's -28.
TEST(KickSettingsFromParams, TheDefaultsPlayAGabberMainAndA909Offbeat) {
    const WaveTable mainWave{}, offbeatWave{};
    const KickSettings s = read(Params(), &mainWave, &offbeatWave);
    EXPECT_EQ(s.kickMode, 0);
    EXPECT_EQ(s.mapping, 0);
    EXPECT_EQ(s.split, 0);
    EXPECT_EQ(s.splitFree, 50);
    EXPECT_EQ(s.offbeatOffset, 0);
    EXPECT_EQ(s.mainKey, 36);
    EXPECT_EQ(s.offbeatKey, 38);

    struct Row {
        const HalfSettings& half;
        float pitch, pitchMs, pitchCurve, attack, hold, decay, decayCurve, drive;
        bool noise;
        float level, clickToneHz, clickMs, clickNoise, noiseHz, key;
        const WaveTable* wave;
    };
    // Percent becomes a fraction: main's decay curve of -20 reads as -0.2 and its drive of 30 as
    // 0.3.
    const Row rows[]{
        {s.main, 36, 90, 0.5f, 0.5f, 150, 600, -0.2f, 0.3f, false, 0, 1500, 3, 0.2f, 5000, 36, &mainWave},
        {s.offbeat, 24, 40, 0.6f, 0.3f, 10, 350, 0.4f, 0, true, -3, 2500, 1.5f, 0.4f, 6000, 38, &offbeatWave},
    };
    for (const Row& r : rows) {
        const VoiceSettings& v = r.half.voice;
        EXPECT_EQ(r.half.source, 0);
        EXPECT_EQ(v.body.pitchAmount, r.pitch);
        EXPECT_EQ(v.body.pitchTimeMs, r.pitchMs);
        EXPECT_EQ(v.body.pitchCurve, r.pitchCurve);
        EXPECT_EQ(v.body.envelope.attackMs, r.attack);
        EXPECT_EQ(v.body.envelope.holdMs, r.hold);
        EXPECT_EQ(v.body.envelope.decayMs, r.decay);
        EXPECT_EQ(v.body.envelope.decayCurve, r.decayCurve);
        EXPECT_EQ(v.body.drive, r.drive);
        EXPECT_TRUE(v.clickOn);
        EXPECT_EQ(v.clickLevelDb, -14);
        EXPECT_EQ(v.noiseOn, r.noise);
        EXPECT_EQ(v.noiseLevelDb, -28);
        EXPECT_FALSE(v.tail.on);
        EXPECT_EQ(v.tail.levelDb, -6);
        EXPECT_EQ(v.levelDb, r.level);
        EXPECT_EQ(v.velocityAmount, 0.5f);
        EXPECT_FALSE(v.legato);
        EXPECT_EQ(v.glideMs, 80);
        // The model's own cells.
        EXPECT_EQ(v.clickToneHz, r.clickToneHz);
        EXPECT_EQ(v.clickLengthMs, r.clickMs);
        EXPECT_EQ(v.clickNoise, r.clickNoise);
        EXPECT_EQ(v.noiseFreqHz, r.noiseHz);
        EXPECT_EQ(r.half.sampleRoot, 36);
        EXPECT_EQ(r.half.sampleLevelDb, 0);
        EXPECT_EQ(r.half.key, r.key);
        EXPECT_EQ(r.half.length, 1);
        EXPECT_TRUE(r.half.untilNext);
        EXPECT_EQ(r.half.drawnTable, r.wave);
        EXPECT_EQ(v.body.wave, nullptr); // the half sets it, for the Drawn source only
    }
}

// Each row runs once per half and checks two things: the value arrives in its own half, and the
// same field of the other half stays as the defaults leave it. The second check is what tells a
// knob wired to both halves from one wired to its own.
TEST(KickSettingsFromParams, EachKnobReachesItsField) {
    using Get = double (*)(const HalfSettings&);
    struct Row {
        HalfParamOffset offset;
        double value;
        // A lambda without captures converts to this pointer. Fields come back as double, so one
        // table can hold switches (0 or 1), whole numbers and fractions.
        Get get;
        double expected;
    };
    const Row rows[]{
        {HalfOffsetSource, 3, [](const HalfSettings& h) -> double { return h.source; }, 3},
        {HalfOffsetPitch, 12, [](const HalfSettings& h) -> double { return h.voice.body.pitchAmount; }, 12},
        {HalfOffsetPitchTime, 7, [](const HalfSettings& h) -> double { return h.voice.body.pitchTimeMs; }, 7},
        {HalfOffsetPitchCurve, -75, [](const HalfSettings& h) -> double { return h.voice.body.pitchCurve; },
         -0.75},
        {HalfOffsetAttack, 2, [](const HalfSettings& h) -> double { return h.voice.body.envelope.attackMs; },
         2},
        {HalfOffsetHold, 33, [](const HalfSettings& h) -> double { return h.voice.body.envelope.holdMs; },
         33},
        {HalfOffsetDecay, 1234, [](const HalfSettings& h) -> double { return h.voice.body.envelope.decayMs; },
         1234},
        {HalfOffsetDecayCurve, 25,
         [](const HalfSettings& h) -> double { return h.voice.body.envelope.decayCurve; }, 0.25},
        {HalfOffsetDrive, 75, [](const HalfSettings& h) -> double { return h.voice.body.drive; }, 0.75},
        {HalfOffsetClick, 0, [](const HalfSettings& h) -> double { return h.voice.clickOn; }, 0},
        {HalfOffsetClickLevel, -3, [](const HalfSettings& h) -> double { return h.voice.clickLevelDb; }, -3},
        {HalfOffsetNoise, 1, [](const HalfSettings& h) -> double { return h.voice.noiseOn; }, 1},
        {HalfOffsetNoiseLevel, -9, [](const HalfSettings& h) -> double { return h.voice.noiseLevelDb; }, -9},
        {HalfOffsetTail, 1, [](const HalfSettings& h) -> double { return h.voice.tail.on; }, 1},
        {HalfOffsetTailLevel, -2, [](const HalfSettings& h) -> double { return h.voice.tail.levelDb; }, -2},
        {HalfOffsetLength, 2.5, [](const HalfSettings& h) -> double { return h.length; }, 2.5},
        {HalfOffsetUntilNext, 0, [](const HalfSettings& h) -> double { return h.untilNext; }, 0},
        {HalfOffsetSampleRoot, 48, [](const HalfSettings& h) -> double { return h.sampleRoot; }, 48},
        {HalfOffsetSampleLevel, 6, [](const HalfSettings& h) -> double { return h.sampleLevelDb; }, 6},
        {HalfOffsetLevel, -12, [](const HalfSettings& h) -> double { return h.voice.levelDb; }, -12},
    };
    for (const Half half : {Half::Main, Half::Offbeat}) {
        for (const Row& row : rows) {
            Params params;
            params[halfParam(half, row.offset)] = row.value;
            const KickSettings s = read(params);
            const HalfSettings& mine = half == Half::Main ? s.main : s.offbeat;
            const HalfSettings& other = half == Half::Main ? s.offbeat : s.main;
            // The other half is compared with its own defaults and not with a fixed number, since
            // the halves start apart: pitch is 36 in main and 24 in offbeat.
            const KickSettings untouched = read(Params());
            const HalfSettings& otherAlone = half == Half::Main ? untouched.offbeat : untouched.main;
            EXPECT_NEAR(row.get(mine), row.expected, 1e-6)
                << static_cast<int>(half) << " offset " << row.offset;
            EXPECT_EQ(row.get(other), row.get(otherAlone)) << "the other half moved: " << row.offset;
        }
    }
}

// Choices drop their fraction and do not round, so 1.7 gives mode 1 and 6.9 gives split 6, while
// the free split keeps its 37.5. Each key is held twice, at the top and in its half, and both must
// agree.
TEST(KickSettingsFromParams, SharedAndEngineValuesReachBothHalves) {
    Params params;
    params[KickParam::KickMode] = 1.7;
    params[KickParam::Mapping] = 1;
    params[KickParam::Split] = 6.9;
    params[KickParam::SplitFree] = 37.5;
    params[KickParam::OffbeatOffset] = -7;
    params[KickParam::MainKey] = 40;
    params[KickParam::OffbeatKey] = 45;
    params[KickParam::Velocity] = 80;
    params[KickParam::Legato] = 1;
    params[KickParam::Glide] = 250;
    const KickSettings s = read(params);
    EXPECT_EQ(s.kickMode, 1);
    EXPECT_EQ(s.mapping, 1);
    EXPECT_EQ(s.split, 6);
    EXPECT_EQ(s.splitFree, 37.5f);
    EXPECT_EQ(s.offbeatOffset, -7);
    EXPECT_EQ(s.mainKey, 40);
    EXPECT_EQ(s.offbeatKey, 45);
    EXPECT_EQ(s.main.key, 40);
    EXPECT_EQ(s.offbeat.key, 45);
    for (const HalfSettings* h : {&s.main, &s.offbeat}) {
        EXPECT_EQ(h->voice.velocityAmount, 0.8f);
        EXPECT_TRUE(h->voice.legato);
        EXPECT_EQ(h->voice.glideMs, 250);
    }
    // halfSettings builds one half alone and must read the shared values itself, here the glide of
    // 250 and the offbeat key 45.
    const HalfSettings alone = halfSettings(KickParamReader(params), Half::Offbeat, nullptr);
    EXPECT_EQ(alone.voice.glideMs, 250);
    EXPECT_EQ(alone.key, 45);
}

// Values between the steps show which way a reading goes. Model 1.99 gives 1, with its click at
// 1500 Hz, and source -0.7 gives 0, where rounding down would give -1. A switch is on only above
// one half, so 0.5 is off. Glide 0 stays 0 and does not fall back to 80.
TEST(KickSettingsFromParams, ReadsModelsAndSwitchesAsTheyAreMeant) {
    struct Row {
        KickParam param;
        double value;
        double (*get)(const KickSettings&);
        double expected;
    };
    const Row rows[]{
        // A model number truncates; one past the last gives the base voice.
        {KickParam::MainModel, 2.9,
         [](const KickSettings& s) -> double { return s.main.voice.tail.pitchTimeMs; }, 150},
        {KickParam::MainModel, 3, [](const KickSettings& s) -> double { return s.main.voice.clickToneHz; },
         3000},
        {KickParam::OffbeatModel, 1.99,
         [](const KickSettings& s) -> double { return s.offbeat.voice.clickToneHz; }, 1500},
        {KickParam::Legato, 0.5, [](const KickSettings& s) -> double { return s.main.voice.legato; }, 0},
        {KickParam::Legato, 0.51, [](const KickSettings& s) -> double { return s.offbeat.voice.legato; }, 1},
        {KickParam::MainPitchCurve, 50,
         [](const KickSettings& s) -> double { return s.main.voice.body.pitchCurve; }, 0.5},
        {KickParam::Glide, 0, [](const KickSettings& s) -> double { return s.main.voice.glideMs; }, 0},
        {KickParam::OffbeatSource, -0.7, [](const KickSettings& s) -> double { return s.offbeat.source; }, 0},
    };
    for (const Row& row : rows) {
        Params params;
        params[row.param] = row.value;
        EXPECT_NEAR(row.get(read(params)), row.expected, 1e-6) << paramId(row.param) << " at " << row.value;
    }
}

TEST(KickSettingsFromParams, ThroughTheStoreTheStoreWins) {
    // The store clamps and rounds what it holds, so readings it cannot hold never reach the kick.
    using kit::ParamDef;
    using kit::ParamUnit;
    const std::array<ParamDef, 3> definitions{
        ParamDef{.id = paramId(KickParam::Legato), .key = "legato", .unit = ParamUnit::OnOff},
        ParamDef{.id = paramId(KickParam::Glide),
                 .key = "glide",
                 .unit = ParamUnit::Milliseconds,
                 .minimum = 1,
                 .maximum = 2000,
                 .defaultValue = 80,
                 .logarithmic = true},
        ParamDef{.id = paramId(KickParam::MainModel),
                 .key = "main_model",
                 .unit = ParamUnit::Choice,
                 .maximum = 2},
    };
    kit::ParamStore store(definitions);
    store.setValue(paramId(KickParam::Legato), 0.51);
    store.setValue(paramId(KickParam::Glide), 0);
    store.setValue(paramId(KickParam::MainModel), 2.9);
    KickSettings s;
    // The checks read s and not the return value, so kickSettings must fill the object it is
    // given.
    kickSettings(KickParamReader(store), {nullptr, nullptr}, s);
    EXPECT_TRUE(s.main.voice.legato);
    EXPECT_EQ(s.main.voice.glideMs, 1);
    EXPECT_EQ(s.main.voice.tail.pitchTimeMs, 150); // Hardstyle
    EXPECT_EQ(s.mainKey, 0);                       // ids the store does not hold read as 0
}
