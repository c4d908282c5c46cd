// The layer's pieces on their own: hashing, class ids, sub-categories, parameter values, transport, texts.

#include "kit/ClapExtra.h"
#include "kit/vst3/ClassId.h"
#include "kit/vst3/ParamMap.h"
#include "kit/vst3/Sha1.h"
#include "kit/vst3/SubCategories.h"
#include "kit/vst3/Transport.h"
#include "kit/vst3/Utf16.h"

#include <clap/plugin-features.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace kit::vst3 {
namespace {

// Calls the layer's functions directly with fixed inputs and compares the results with expected
// values, so no module or host has to be loaded. Most tests walk a table of rows, and many stream
// the row's input into the failure message so that a failing row can be told apart. The hash and
// class id tests share the hex output below, and both ParamMap tests build their parameters
// through one helper. No test leaves state behind for another, so they can run in any order.
std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // High half first, and two digits even for a small byte: 0x0A gives "0a". A 20-byte digest
        // therefore has 40 characters.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Only a view: the text must outlive the span. The length is the text's own, so no terminating
// zero gets hashed.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Sha1, MatchesTheStandardsExamples) {
    struct Row {
        std::string message;
        const char* digest;
    };
    // The last message is 15625 blocks of 64 bytes exactly, so its padding needs a block of its
    // own.
    const Row rows[]{
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hex(sha1(bytesOf(row.message))), row.digest) << row.message.size() << " bytes";
    }
}

// VST3 hosts find a class by this id, so the same CLAP id must give the same bytes in every build.
// The third group of both texts starts with 5, the UUID version for SHA-1 names.
TEST(ClassId, IsTheNameBasedUuidOfTheClapId) {
    struct Row {
        const char* clapId;
        const char* uuid;
        // The GUID layout stores the first three groups little-endian: 24290512 becomes 12 05 29
        // 24, 6bf1 becomes F1 6B and 5cef becomes EF 5C. The last eight bytes keep their order.
        std::uint8_t windowsBytes[16];
    };
    const Row rows[]{
        {"com.zentu.varlok",
         "24290512-6bf1-5cef-8aaa-fa82777da52e",
         {0x12, 0x05, 0x29, 0x24, 0xF1, 0x6B, 0xEF, 0x5C, 0x8A, 0xAA, 0xFA, 0x82, 0x77, 0x7D, 0xA5, 0x2E}},
        {"com.zentu.varlok-fx",
         "fac43752-d134-5a0e-90ac-09e77591d834",
         {0x52, 0x37, 0xC4, 0xFA, 0x34, 0xD1, 0x0E, 0x5A, 0x90, 0xAC, 0x09, 0xE7, 0x75, 0x91, 0xD8, 0x34}},
    };
    for (const Row& row : rows) {
        const Uuid uuid = nameUuid(row.clapId);
        std::string text = hex(uuid);
        // From the back, so that an inserted dash does not shift the places still to come. 32
        // digits become groups of 8, 4, 4, 4 and 12.
        for (const std::size_t at : {20u, 16u, 12u, 8u}) {
            text.insert(at, "-");
        }
        EXPECT_EQ(text, row.uuid) << row.clapId;

        v3_tuid tuid{};
        toTuid(uuid, tuid);
#ifdef _WIN32
        EXPECT_EQ(std::memcmp(tuid, row.windowsBytes, 16), 0) << row.clapId;
#else
        EXPECT_EQ(std::memcmp(tuid, uuid.data(), 16), 0) << row.clapId;
#endif
    }
}

TEST(SubCategories, PutTheMainCategoryFirstAndDropWordlessFeatures) {
    struct Row {
        std::vector<const char*> features;
        const char* expected;
    };
    const Row rows[]{
        {{CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_DRUM, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
          CLAP_PLUGIN_FEATURE_DISTORTION, CLAP_PLUGIN_FEATURE_STEREO},
         "Instrument|Drum|Synth|Distortion"},
        {{CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_DISTORTION, CLAP_PLUGIN_FEATURE_STEREO},
         "Fx|Distortion"},
        // Order of the features does not move the main category; a repeated word comes once.
        {{CLAP_PLUGIN_FEATURE_DISTORTION, CLAP_PLUGIN_FEATURE_INSTRUMENT, "drum-machine",
          CLAP_PLUGIN_FEATURE_DRUM},
         "Instrument|Distortion|Drum"},
        {{CLAP_PLUGIN_FEATURE_STEREO}, "Fx"},
        {{}, "Fx"},
    };
    for (const Row& row : rows) {
        std::vector<const char*> features = row.features;
        // The list is read up to a null pointer, as in a CLAP descriptor. For the empty row this
        // null is the whole list.
        features.push_back(nullptr);
        EXPECT_EQ(subCategories(features.data()), row.expected);
    }
    // A missing list counts like an empty one.
    EXPECT_EQ(subCategories(nullptr), "Fx");
}

// The id is 7, apart from the vstId of 12 that the flags test sets, so mixing up the two would
// show.
ParamEntry entry(double minimum, double maximum, std::uint32_t flags) {
    ParamEntry made;
    made.info.id = 7;
    made.info.min_value = minimum;
    made.info.max_value = maximum;
    made.info.flags = flags;
    const double range = maximum - minimum;
    // Steps are one fewer than values: -2 to 2 has four steps and five values. Zero means
    // continuous.
    made.steps =
        (flags & (CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM)) != 0 ? static_cast<std::int32_t>(range) : 0;
    return made;
}

TEST(ParamMap, CountsSteppedValuesAsVst3Does) {
    // Four steps from -2: VST3 cuts 0..1 into five equal parts, one per value.
    const ParamEntry stepped = entry(-2, 2, CLAP_PARAM_IS_STEPPED);
    struct Row {
        double normalised;
        double plain;
    };
    // 0.19 * 5 = 0.95 is still in the first part and 0.2 starts the second. 1 would land on a
    // sixth part and is held at the last, and inputs outside 0..1 are clamped.
    const Row toPlain[]{{0, -2},  {0.19, -2}, {0.2, -1}, {0.5, 0}, {0.79, 1},
                        {0.8, 2}, {1, 2},     {-1, -2},  {7, 2}};
    for (const Row& row : toPlain) {
        EXPECT_EQ(ParamMap::toPlain(stepped, row.normalised), row.plain) << row.normalised;
    }
    // The way back divides by the four steps, not the five parts: -1 gives (-1 + 2) / 4 = 0.25.
    // 1.4 is rounded to 1 first, hence 0.75, and 9 is held at 2.
    const Row toNormalised[]{{0, -2}, {0.25, -1}, {0.5, 0}, {0.75, 1.4}, {1, 2}, {1, 9}};
    for (const Row& row : toNormalised) {
        EXPECT_EQ(ParamMap::toNormalised(stepped, row.plain), row.normalised) << row.plain;
    }
    // Continuous: linear, clamped, and exact where the fraction is.
    const ParamEntry gain = entry(-60, 12, CLAP_PARAM_IS_AUTOMATABLE);
    // (-24 + 60) / 72 = 0.5; the way back for 0.25 is -60 + 0.25 * 72 = -42.
    EXPECT_EQ(ParamMap::toNormalised(gain, -24), 0.5);
    EXPECT_EQ(ParamMap::toPlain(gain, 0.5), -24);
    EXPECT_EQ(ParamMap::toPlain(gain, 0.25), -42);
    EXPECT_EQ(ParamMap::toNormalised(gain, 100), 1);
    // NaN compares false with both bounds, so a clamp alone could let it through to the host.
    EXPECT_EQ(ParamMap::toNormalised(gain, std::nan("")), 0);
    EXPECT_EQ(ParamMap::toPlain(entry(3, 3, 0), 0.7), 3); // an empty range has one value
}

TEST(ParamMap, FlagsFollowWhatVst3Allows) {
    struct Row {
        std::uint32_t clapFlags;
        std::int32_t vstFlags;
    };
    const Row rows[]{
        {CLAP_PARAM_IS_AUTOMATABLE, V3_PARAM_CAN_AUTOMATE},
        {CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM,
         V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_LIST},
        {CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED, V3_PARAM_CAN_AUTOMATE},
        // Hidden comes with read-only, and cannot be automated.
        {CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_AUTOMATABLE, V3_PARAM_IS_HIDDEN | V3_PARAM_READ_ONLY},
        {CLAP_PARAM_IS_READONLY, V3_PARAM_READ_ONLY},
        {CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED,
         V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_BYPASS},
        {CLAP_PARAM_IS_PERIODIC, V3_PARAM_WRAP_AROUND},
    };
    for (const Row& row : rows) {
        ParamEntry made = entry(0, 1, row.clapFlags);
        made.vstId = 12;
        made.info.default_value = 1;
        v3_param_info info{};
        ParamMap::fill(made, info);
        EXPECT_EQ(info.flags, row.vstFlags) << row.clapFlags;
        EXPECT_EQ(info.param_id, 12u);
        EXPECT_EQ(info.step_count, made.steps);
        EXPECT_EQ(info.default_normalised_value, 1.0);
    }
}

TEST(Transport, CarriesWhatTheContextMarksValid) {
    // The fields are filled but the state stays zero, so the first conversion has to ignore the
    // tempo, metre and positions given here.
    v3_process_context context{};
    context.sample_rate = 48000;
    context.project_time_in_samples = 72000;
    context.project_time_quarters = 3.25;
    context.bar_position_quarters = 3;
    context.cycle_start_quarters = 4;
    context.cycle_end_quarters = 8;
    context.bpm = 150;
    context.time_sig_numerator = 3;
    context.time_sig_denom = 4;

    // Nothing valid: only the seconds, with 120 and 4/4 to fall back on.
    clap_event_transport bare = toClapTransport(context, 44100);
    EXPECT_EQ(bare.flags, std::uint32_t{CLAP_TRANSPORT_HAS_SECONDS_TIMELINE});
    EXPECT_EQ(bare.tempo, 120);
    EXPECT_EQ(bare.tsig_num, 4);
    // 72000 / 48000 = 1.5 seconds: the context's own rate counts, not the 44100 passed beside it,
    // which would give about 1.63.
    EXPECT_EQ(bare.song_pos_seconds, std::llround(1.5 * static_cast<double>(CLAP_SECTIME_FACTOR)));

    context.state = V3_PROCESS_CTX_PLAYING | V3_PROCESS_CTX_RECORDING | V3_PROCESS_CTX_CYCLE_ACTIVE |
                    V3_PROCESS_CTX_TEMPO_VALID | V3_PROCESS_CTX_PROJECT_TIME_VALID |
                    V3_PROCESS_CTX_BAR_POSITION_VALID | V3_PROCESS_CTX_TIME_SIG_VALID |
                    V3_PROCESS_CTX_CYCLE_VALID;
    const clap_event_transport full = toClapTransport(context, 44100);
    EXPECT_EQ(full.flags, std::uint32_t{CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING |
                                        CLAP_TRANSPORT_IS_RECORDING | CLAP_TRANSPORT_IS_LOOP_ACTIVE |
                                        CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                                        CLAP_TRANSPORT_HAS_TIME_SIGNATURE});
    EXPECT_EQ(full.tempo, 150);
    EXPECT_EQ(full.song_pos_beats, std::llround(3.25 * static_cast<double>(CLAP_BEATTIME_FACTOR)));
    EXPECT_EQ(full.bar_start, 3 * CLAP_BEATTIME_FACTOR);
    // Counted from zero: the bar starts at quarter 3 and a 3/4 bar is three quarters long, so 3 /
    // 3 = 1.
    EXPECT_EQ(full.bar_number, 1); // bars of three quarters
    EXPECT_EQ(full.tsig_num, 3);
    EXPECT_EQ(full.loop_start_beats, 4 * CLAP_BEATTIME_FACTOR);
    // At 150 bpm a quarter lasts 60 / 150 = 0.4 seconds, so the loop's end at quarter 8 is at 3.2
    // seconds.
    EXPECT_EQ(full.loop_end_seconds, std::llround(3.2 * static_cast<double>(CLAP_SECTIME_FACTOR)));
    EXPECT_EQ(full.header.type, CLAP_EVENT_TRANSPORT);
}

TEST(Utf16, RoundTripsAndCutsAtWholeCharacters) {
    // Exactly enough: five single units, two for the pair and one for the terminating zero.
    std::int16_t wide[8];
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // of "ck" is one.
    toUtf16("K\xC3\xBC"
            "ck \xF0\x9F\xA5\x81",
            wide, std::size(wide)); // "Kück " and a drum, which needs a pair
    EXPECT_EQ(fromUtf16(wide, std::size(wide)), "K\xC3\xBC"
                                                "ck \xF0\x9F\xA5\x81");
    // Seven units of room: the pair does not fit whole, so it is left out.
    std::int16_t narrow[7];
    toUtf16("K\xC3\xBC"
            "ck \xF0\x9F\xA5\x81",
            narrow, std::size(narrow));
    EXPECT_EQ(fromUtf16(narrow, std::size(narrow)), "K\xC3\xBC"
                                                    "ck ");
    // Broken UTF-8 and a lone surrogate become the replacement character.
    toUtf16("a\xFF", wide, std::size(wide));
    // The array still held the longer text, so this also needs the reading to stop after two
    // units.
    EXPECT_EQ(fromUtf16(wide, std::size(wide)), "a\xEF\xBF\xBD");
    // 0x42 is no second half of a pair, so it must survive as "B" and not be swallowed with the
    // surrogate. The cast is needed because braces refuse a constant that does not fit the type.
    const std::int16_t lone[]{0x41, static_cast<std::int16_t>(0xD800), 0x42, 0};
    EXPECT_EQ(fromUtf16(lone, std::size(lone)), "A\xEF\xBF\xBD"
                                                "B");
}

} // namespace
} // namespace kit::vst3
