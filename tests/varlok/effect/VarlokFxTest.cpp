// The effect's note walks: a note-on moves the modulation's sources in the sub-block it falls in, before the
// modulation engine runs on that sub-block, retunes the chain, and reaches the chain's event list at its time
// inside that sub-block.

#include "EffectRig.h"
#include "kit/dsp/ModMatrix.h"
#include "tests/varlok/InPlace.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace qov::testing {
namespace {

/// Plays `frames` of silence with `notes` and returns the modulation's sources afterwards.
std::array<float, kit::modSourceCount> sourcesAfter(VarlokFx& fx, std::uint32_t frames,
                                                    const std::vector<kit::NoteEvent>& notes) {
    std::vector<float> left(frames + 1, 0.0f), right(frames + 1, 0.0f);
    kit::ProcessContext context = inPlace(left, right, frames);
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

/// Plays the kick track through the effect in pieces of the given sizes (the last one repeated to the end),
/// with the note-ons `notes` at absolute frames, and returns the left output.
std::vector<float> renderCut(VarlokFx& fx, std::size_t frames, std::initializer_list<std::uint32_t> pieces,
                             const std::vector<kit::NoteEvent>& notes) {
    fx.activate(sampleRateHz);
    const std::vector<float> input = kickTrack(frames);
    std::vector<float> left(frames), right(frames);
    auto piece = pieces.begin();
    for (std::size_t start = 0; start < frames;) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(*piece, frames - start));
        if (piece + 1 != pieces.end()) {
            ++piece;
        }
        std::vector<kit::NoteEvent> inPiece;
        for (kit::NoteEvent event : notes) {
            if (event.time >= start && event.time < start + n) {
                event.time -= static_cast<std::uint32_t>(start);
                inPiece.push_back(event);
            }
        }
        kit::ProcessContext context;
        context.inLeft = input.data() + start;
        context.inRight = input.data() + start;
        context.outLeft = left.data() + start;
        context.outRight = right.data() + start;
        context.frames = n;
        context.notes = inPiece.data();
        context.noteCount = inPiece.size();
        fx.process(context);
        start += n;
    }
    return left;
}

TEST(VarlokFx, ANoteReachesTheHitToolsAtItsFrameInsideItsSubBlock) {
    // Hits from the notes, each with a loud click: a note at frame 32 of a 64-frame piece lies at frame 0 of
    // the piece's second sub-block, so the piece sounds as two pieces of 32 with the note starting the
    // second.
    const auto withClick = [] {
        auto fx = makeEffect();
        fx->params().setValue(varlok::HitSource, 2);
        fx->params().setValue(varlok::ClickOn, 1);
        fx->params().setValue(varlok::ClickLevel, 0);
        return fx;
    };
    constexpr std::size_t frames = 4096; // past the look-ahead of 1567 frames and the click
    const std::vector<kit::NoteEvent> atFrame32{{.time = 32, .on = true, .key = 36, .velocity = 1}};
    const std::vector<float> onePiece = renderCut(*withClick(), frames, {64}, atFrame32);
    const std::vector<float> twoPieces = renderCut(*withClick(), frames, {32, 32, 64}, atFrame32);
    const std::vector<float> withoutNote = renderCut(*withClick(), frames, {64}, {});
    EXPECT_NE(onePiece, withoutNote) << "the note must be heard";
    EXPECT_EQ(onePiece, twoPieces);
}

TEST(VarlokFx, SeventyNoteOnsInOneSubBlockAllCount) {
    // Seventy note-ons in one sub-block, in time order, the last on key 57 (A3): the sources and the ring,
    // which follows the played note, end on it as after that one note alone. The hit tools take their hits
    // from the input, so the 64 events handed to the chain change nothing else.
    const auto ringing = [] {
        auto fx = makeEffect();
        fx->params().setValue(varlok::RingOn, 1);
        fx->params().setValue(varlok::RingFollow, 1);
        return fx;
    };
    std::vector<kit::NoteEvent> seventy;
    seventy.reserve(69);
    for (std::int16_t i = 0; i < 69; ++i) {
        seventy.push_back({.time = static_cast<std::uint32_t>(i / 3),
                           .on = true,
                           .key = static_cast<std::int16_t>(30 + i % 12),
                           .velocity = 0.25f});
    }
    seventy.push_back({.time = 25, .on = true, .key = 57, .velocity = 0.75f});
    const std::vector<kit::NoteEvent> last{seventy.back()};

    const auto many = ringing();
    const auto one = ringing();
    constexpr std::size_t frames = 4096;
    EXPECT_EQ(renderCut(*many, frames, {32}, seventy), renderCut(*one, frames, {32}, last));
    EXPECT_EQ(many->modulation()->sources(), one->modulation()->sources());
    EXPECT_FLOAT_EQ(many->modulation()->sources()[velocity], 0.75f);
}

} // namespace
} // namespace qov::testing
