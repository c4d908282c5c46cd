// The effect's note walks: a note-on moves the modulation's sources in the sub-block it falls in, before the
// modulation engine runs on that sub-block.

#include "EffectRig.h"
#include "kit/dsp/ModMatrix.h"

#include <gtest/gtest.h>
#include <vector>

namespace qov::testing {
namespace {

/// Plays `frames` of silence with `notes` and returns the modulation's sources afterwards.
std::array<float, kit::modSourceCount> sourcesAfter(VarlokFx& fx, std::uint32_t frames,
                                                    const std::vector<kit::NoteEvent>& notes) {
    std::vector<float> left(frames + 1, 0.0f), right(frames + 1, 0.0f);
    kit::ProcessContext context;
    context.inLeft = left.data();
    context.inRight = right.data();
    context.outLeft = left.data();
    context.outRight = right.data();
    context.frames = frames;
    context.notes = notes.data();
    context.noteCount = notes.size();
    fx.process(context);
    return fx.modulation()->sources();
}

constexpr auto note = static_cast<std::size_t>(kit::ModSource::Note);
constexpr auto velocity = static_cast<std::size_t>(kit::ModSource::Vel);

TEST(VarlokFx, ANoteOnSetsTheSourcesOfItsOwnSubBlock) {
    struct Case {
        std::uint32_t frames;
        std::uint32_t time; ///< in the last sub-block of the piece
        std::int16_t key;
        float note;
    };
    for (const Case c : {Case{32, 0, 0, -1.0f}, Case{64, 32, 60, 0.0f}, Case{70, 69, 127, 1.0f}}) {
        const auto fx = makeEffect();
        fx->activate(sampleRateHz);
        const auto sources =
            sourcesAfter(*fx, c.frames, {{.time = c.time, .on = true, .key = c.key, .velocity = 0.5f}});
        EXPECT_FLOAT_EQ(sources[note], c.note) << "key " << c.key;
        EXPECT_FLOAT_EQ(sources[velocity], 0.5f) << "key " << c.key;
    }
}

} // namespace
} // namespace qov::testing
