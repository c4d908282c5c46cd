#include "kit/Process.h"
#include "kit/dsp/ScopeBuffer.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/widgets/FlowTrace.h"
#include "kit/ui/widgets/SpectrumTrace.h"
#include "kit/ui/widgets/TransferTrace.h"
#include "kit/ui/widgets/WaveformTrace.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::over;
using test::Rgba;

/// What the audio thread leaves for the editor: a scope and a ring fed the same mono signal, in blocks of
/// 10 ms, with a transport that moves on while it plays.
struct Source {
    explicit Source(double rate = 48000) : rateHz(rate) {
        scope.prepare(rateHz);
        ring.prepare(rateHz);
    }

    /// Writes `seconds` of signal(t), t counting from the first sample ever written.
    template <class Signal> void write(double seconds, Signal&& signal) {
        const auto total = static_cast<std::size_t>(std::lround(seconds * rateHz));
        const auto block = static_cast<std::size_t>(std::lround(rateHz / 100));
        std::vector<float> samples;
        for (std::size_t done = 0; done < total; done += block) {
            const std::size_t n = std::min(block, total - done);
            samples.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                samples[i] = signal(static_cast<double>(written + i) / rateHz);
            }
            scope.write(samples.data(), samples.data(), static_cast<std::uint32_t>(n), transport);
            ring.write(samples.data(), samples.data(), static_cast<std::uint32_t>(n));
            written += n;
            if (transport.playing) {
                transport.songPosition += static_cast<double>(n) / rateHz * transport.tempo / 60;
            }
        }
    }
    void silence(double seconds) {
        write(seconds, [](double) { return 0.0f; });
    }

    double rateHz;
    ScopeBuffer scope;
    SampleRing ring;
    Transport transport;
    std::uint64_t written = 0;
};

auto sine(double hz, double amplitude = 1) {
    return [hz, amplitude](double t) {
        return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * t));
    };
}

/// The loudest bin and where it is.
std::pair<std::size_t, float> peak(const SpectrumTrace& trace) {
    const auto& bins = trace.bins();
    const auto loudest = std::max_element(bins.begin(), bins.end());
    return {static_cast<std::size_t>(loudest - bins.begin()), *loudest};
}

/// The log bin (of 256 from 20 Hz to 20 kHz) that holds a frequency.
std::size_t binOf(double hz) {
    return static_cast<std::size_t>(std::floor(256 * std::log(hz / 20) / std::log(1000.0)));
}

class Traces : public ::testing::Test {
protected:
    // Heap-made: a scope and a ring are large for a Windows thread's stack.
    std::unique_ptr<Source> source = std::make_unique<Source>();
};

// --- Spectrum ---------------------------------------------------------------------------------------------

TEST_F(Traces, SpectrumPeaksNearZeroDbWhereAFullScaleSineIs) {
    // Below about 870 Hz the log bins are narrower than the 23.4 Hz FFT bins and read between them; above,
    // each takes the loudest FFT bin it spans. Either way a Hann window loses at most 1.42 dB between bins.
    for (const double hz : {200.0, 1000.0, 5000.0}) {
        SCOPED_TRACE(hz);
        const auto tone = std::make_unique<Source>();
        tone->write(0.5, sine(hz));
        SpectrumTrace trace(tone->ring, 1, {});
        trace.collect(1.0 / 60);
        const auto [bin, level] = peak(trace);
        EXPECT_NEAR(level, 0, 1.6);
        EXPECT_LE(std::abs(static_cast<double>(bin) - static_cast<double>(binOf(hz))), 1);
        // An octave (25.7 bins) away the window's side lobes are far down.
        EXPECT_LT(trace.bins()[bin - 26], -40);
        EXPECT_LT(trace.bins()[std::min<std::size_t>(bin + 26, 255)], -40);
    }
}

TEST_F(Traces, LogBinsNarrowerThanAnFftBinReadBetweenTwoAndWiderOnesTakeTheLoudest) {
    // A sine on FFT bin 37 at 48 kHz (867.19 Hz): through a Hann window it reads 0 dB there and exactly
    // -6.02 dB in bins 36 and 38. Log bin 139 (851 to 874 Hz) is 23.3 Hz wide, narrower than the FFT's
    // 23.4375 Hz: it reads between bins 36 and 37 at its middle. Log bin 140 (874 to 898 Hz) is wider and
    // spans FFT bins 37 and 38: it takes bin 37's 0 dB.
    const double binHz = 48000.0 / 2048;
    source->write(0.5, sine(37 * binHz));
    SpectrumTrace trace(source->ring, 1, {});
    trace.collect(1.0 / 60);

    const auto edge = [](int bin) { return 20 * std::pow(1000.0, bin / 256.0); };
    const double middle = (edge(139) + edge(140)) / 2 / binHz; // 36.81
    const double neighbourDb = 20 * std::log10(0.5);
    EXPECT_NEAR(trace.bins()[139], neighbourDb * (37 - middle), 0.01);
    EXPECT_NEAR(trace.bins()[140], 0, 0.01);
}

TEST_F(Traces, SpectrumPeaksFallThirtySixDbASecondToTheFloor) {
    source->write(0.5, sine(1000));
    SpectrumTrace trace(source->ring, 1, {});
    trace.collect(1.0 / 60);
    const float start = peak(trace).second;

    // Silence at 60 frames a second: the windows that still hold some of the tone read lower than the
    // falling peak, so after half a second the peak is 18 dB down.
    for (int frame = 0; frame < 30; ++frame) {
        source->silence(1.0 / 60);
        trace.collect(1.0 / 60);
    }
    EXPECT_NEAR(peak(trace).second, start - 18, 0.01);

    for (int frame = 0; frame < 150; ++frame) {
        source->silence(1.0 / 60);
        trace.collect(1.0 / 60);
    }
    EXPECT_TRUE(
        std::all_of(trace.bins().begin(), trace.bins().end(), [](float level) { return level == -84; }));
    source->silence(1.0 / 60);
    EXPECT_TRUE(trace.hasActivity()) << "the ring is still being written";
    trace.collect(1.0 / 60);
    EXPECT_FALSE(trace.hasActivity()) << "all quiet: the ring stands and every bin is at the floor";
}

TEST_F(Traces, ANewSpectrumStartsFromTheLastHalfSecond) {
    struct Row {
        double silenceSeconds;
        bool toneShows;
    };
    for (const Row row : {Row{0.1, true}, Row{0.6, false}}) {
        SCOPED_TRACE(row.silenceSeconds);
        const auto tone = std::make_unique<Source>();
        tone->write(0.3, sine(1000));
        tone->silence(row.silenceSeconds);
        SpectrumTrace trace(tone->ring, 0, {});
        trace.collect(1.0 / 60);
        const float level = peak(trace).second;
        if (row.toneShows) {
            EXPECT_GT(level, -6) << "the tone, faded by 0.6 dB for each later look";
        } else {
            EXPECT_EQ(level, -84) << "older than the look-back";
        }
    }
}

TEST_F(Traces, SpectrumAtSlowRatesReadsNoFurtherThanTheLastFftBin) {
    // Below 40 kHz the top log bins lie above the Nyquist frequency: their spans end at the last FFT bin.
    for (const double rate : {32000.0, 22050.0}) {
        SCOPED_TRACE(rate);
        const auto tone = std::make_unique<Source>(rate);
        tone->write(0.5, sine(1000));
        SpectrumTrace trace(tone->ring, 1, {});
        trace.collect(1.0 / 60);
        EXPECT_NEAR(peak(trace).second, 0, 1.6);
        for (std::size_t bin = binOf(rate / 2) + 1; bin < SpectrumTrace::binCount; ++bin) {
            EXPECT_EQ(trace.bins()[bin], -84) << bin;
        }
    }
}

// --- Waveform ---------------------------------------------------------------------------------------------

/// Whether columns [first, end) all show about that peak, or are all silent for 0.
::testing::AssertionResult columnsShow(const WaveformTrace& trace, std::size_t first, std::size_t end,
                                       float amplitude) {
    for (std::size_t k = first; k < end; ++k) {
        const WaveformTrace::MinMax c = trace.columns()[k];
        if (std::abs(c.maximum - amplitude) > 0.02f || std::abs(c.minimum + amplitude) > 0.02f) {
            return ::testing::AssertionFailure()
                   << "column " << k << " shows " << c.minimum << ".." << c.maximum;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Traces, AScrollingWaveformShowsTheLastFourSeconds) {
    // 256 columns a second. A second of tone, then a second of silence, collected every 10 ms.
    WaveformTrace trace(source->scope, {});
    for (int block = 0; block < 200; ++block) {
        if (block < 100) {
            source->write(0.01, sine(1000, 0.5));
        } else {
            source->silence(0.01);
        }
        trace.collect(0.01);
    }
    EXPECT_FALSE(trace.folding());
    EXPECT_TRUE(columnsShow(trace, 0, 510, 0)) << "before anything was written";
    EXPECT_TRUE(columnsShow(trace, 514, 766, 0.5f)) << "two seconds ago to one second ago";
    EXPECT_TRUE(columnsShow(trace, 770, 1024, 0)) << "the last second";
}

TEST_F(Traces, AWaveformReadsAYoungScopeFromItsFirstColumn) {
    // Fewer columns than the scope holds: reading starts at column 0, not at a count wrapped below it.
    source->write(0.1, sine(1000, 0.5));
    WaveformTrace trace(source->scope, {});
    trace.collect(0.1);
    EXPECT_FALSE(trace.empty());
    EXPECT_TRUE(columnsShow(trace, 1000, 1024, 0.5f));
}

TEST_F(Traces, AFoldedWaveformLaysEachBeatOverTheLast) {
    // 120 beats a minute, a cycle of one beat (0.5 s); the tone sounds in each beat's second quarter.
    source->transport.playing = true;
    const auto secondQuarter = [](double t) {
        const double phase = std::fmod(t / 0.5, 1.0);
        return phase >= 0.25 && phase < 0.5 ? sine(1000, 0.5)(t) : 0.0f;
    };
    WaveformTrace trace(source->scope, [] { return 1.0; });
    source->write(1.1, secondQuarter);
    trace.collect(1.1);
    EXPECT_TRUE(trace.folding());
    EXPECT_NEAR(trace.phase(), 0.2, 0.01) << "the newest column starts 1 ms before beat 2.2";
    EXPECT_TRUE(columnsShow(trace, 262, 506, 0.5f));
    EXPECT_TRUE(columnsShow(trace, 0, 250, 0));
    EXPECT_TRUE(columnsShow(trace, 518, 1024, 0));
    EXPECT_TRUE(trace.hasActivity());

    // The transport stops: folding stops, the picture stays.
    source->transport.playing = false;
    source->silence(0.1);
    trace.collect(0.1);
    EXPECT_FALSE(trace.folding());
    EXPECT_TRUE(columnsShow(trace, 262, 506, 0.5f));

    // Starting again elsewhere in the song clears nothing, nor does it fill the columns between where it
    // stopped and where it starts: only the columns played over change.
    source->transport.playing = true;
    source->transport.songPosition = 7.75;
    source->silence(0.05);
    trace.collect(0.05);
    EXPECT_TRUE(trace.folding());
    EXPECT_TRUE(columnsShow(trace, 262, 506, 0.5f));
    EXPECT_TRUE(columnsShow(trace, 770, 790, 0)) << "from beat 7.75 on, silence";
}

TEST_F(Traces, AWaveformClearsWhenTheCycleChangesAndNeverFoldsWithoutOne) {
    source->transport.playing = true;
    double cycleBeats = 1;
    WaveformTrace trace(source->scope, [&cycleBeats] { return cycleBeats; });
    source->write(0.5, sine(1000, 0.5));
    trace.collect(0.5);
    ASSERT_FALSE(trace.empty());

    cycleBeats = 2;
    trace.collect(0.01);
    EXPECT_TRUE(trace.empty()) << "a new cycle length starts a new picture";

    cycleBeats = 0;
    source->write(0.5, sine(1000, 0.5));
    trace.collect(0.5);
    EXPECT_FALSE(trace.folding());
    EXPECT_TRUE(trace.empty()) << "a cycle of no length folds nothing";
}

// --- Flow -------------------------------------------------------------------------------------------------

/// A hit: 10 ms at 0.8.
void hit(Source& source) {
    source.write(0.01, [](double) { return 0.8f; });
}

TEST_F(Traces, AFlowPulseStartsWhenTheEnvelopeOpensAgain) {
    // With a 50 ms release a hit of 0.8 falls to 0.05 after 50 ms x ln 16 = 139 ms.
    struct Row {
        double gapSeconds;
        std::size_t pulses;
    };
    for (const Row row : {Row{0.02, 1}, Row{0.13, 1}, Row{0.15, 2}, Row{0.3, 2}}) {
        SCOPED_TRACE(row.gapSeconds);
        const auto input = std::make_unique<Source>();
        FlowTrace trace(input->scope, {});
        hit(*input);
        trace.collect(0);
        ASSERT_EQ(trace.markers().size(), 1U) << "the first hit, in the scope's first columns";
        input->silence(row.gapSeconds);
        hit(*input);
        trace.collect(0);
        EXPECT_EQ(trace.markers().size(), row.pulses);
    }
}

TEST_F(Traces, FlowPulsesCrossInSixTenthsOfASecondEightAtMost) {
    FlowTrace trace(source->scope, {});
    for (int i = 0; i < 9; ++i) {
        hit(*source);
        source->silence(0.3);
    }
    trace.collect(0);
    EXPECT_EQ(trace.markers().size(), 8U) << "a ninth is not started while eight travel";

    trace.collect(0.3);
    ASSERT_EQ(trace.markers().size(), 8U);
    EXPECT_DOUBLE_EQ(trace.markers()[0].pos, 0.5);
    EXPECT_TRUE(trace.hasActivity());
    trace.collect(0.31);
    EXPECT_TRUE(trace.markers().empty());
    EXPECT_FALSE(trace.hasActivity()) << "no pulses, nothing new in the scope";
}

// --- Transfer ---------------------------------------------------------------------------------------------

TEST_F(Traces, TransferPlotPointsSpanThePlotAreaAndStayInIt) {
    // The plot area of (10, 20, 212, 112) is (16, 26, 200, 100).
    const Rect rect{10, 20, 212, 112};
    struct Row {
        float x{}, y{};
        Point expected;
    };
    const std::array rows{
        Row{-1, -1, {16, 126}},     Row{1, 1, {216, 26}},   Row{0, 0, {116, 76}},
        Row{-0.5f, 0.5f, {66, 51}}, Row{3, -3, {216, 126}}, Row{-2, 9, {16, 26}},
    };
    for (const Row& row : rows) {
        const Point p = TransferTrace::plotPoint(row.x, row.y, rect);
        EXPECT_FLOAT_EQ(p.x, row.expected.x) << row.x;
        EXPECT_FLOAT_EQ(p.y, row.expected.y) << row.y;
    }
}

TEST_F(Traces, ATransferTraceRidesTheNewestSamplesThroughItsInput) {
    struct Row {
        const char* what;
        double amplitude;
        bool enabled;
        bool active;
    };
    const std::array rows{
        Row{"a signal", 0.4, true, true},
        Row{"below 1e-4", 5e-5, true, false},
        Row{"switched off", 0.4, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto input = std::make_unique<Source>();
        input->write(0.2, sine(110, row.amplitude));
        const float last = sine(110, row.amplitude)(static_cast<double>(input->written - 1) / input->rateHz);
        TransferTrace trace(input->ring, {.curve = [](float x) { return std::tanh(x); },
                                          .input = [](float x) { return 4 * x; },
                                          .enabled = [&row] { return row.enabled; }});
        trace.collect(1.0 / 60);
        EXPECT_EQ(trace.active(), row.active);
        if (!row.active) {
            EXPECT_TRUE(trace.points().empty());
            continue;
        }
        // Driven 4 times, the 0.4 sine goes past the curve's ends and is held at them.
        EXPECT_FLOAT_EQ(trace.current(), std::clamp(4 * last, -1.0f, 1.0f));
        EXPECT_GE(trace.points().size(), 160U);
        EXPECT_LE(trace.points().size(), 320U);
        EXPECT_EQ(*std::max_element(trace.points().begin(), trace.points().end()), 1);
        EXPECT_EQ(*std::min_element(trace.points().begin(), trace.points().end()), -1);

        trace.collect(1.0 / 60);
        EXPECT_FALSE(trace.active()) << "nothing new";
        EXPECT_FALSE(trace.hasActivity());
    }
}

// --- Drawing ----------------------------------------------------------------------------------------------

class TraceDrawing : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    Canvas canvas{360, 120};
    std::unique_ptr<Source> source = std::make_unique<Source>();
};

TEST_F(TraceDrawing, FlowBoxesLightWhenOnAndBrighterWhileAPulsePasses) {
    // Three slots of 101 between x 28 and 332; a pulse at 1/6 sits in the middle of the first box.
    const Rect rect{0, 0, 360, 120};
    FlowTrace trace(
        source->scope,
        {{"Drive", [] { return true; }}, {"Gate", [] { return true; }}, {"Comb", [] { return false; }}});
    hit(*source);
    trace.collect(0);
    trace.collect(0.1);
    canvas.begin();
    trace.draw(canvas.nvg(), rect, 0.5f);
    canvas.end();
    canvas.save("traces-flow");

    const std::uint32_t accent = findTheme("ambro").accent;
    const float insideY = 60 - 22 + 5; // in the box, above its label and the line
    EXPECT_LE(distance(canvas.at(60, insideY), over(accent, palette::background, 0.45)), 1);
    EXPECT_LE(distance(canvas.at(160, insideY), over(accent, palette::background, 0.28)), 1);
    EXPECT_EQ(canvas.at(260, insideY), opaque(palette::background));
}

TEST_F(TraceDrawing, ATransferTraceSwitchedOffDrawsOnlyItsGrid) {
    // The curve y = -x runs across the dashed identity line only at the centre.
    const Rect rect{0, 0, 120, 120};
    bool on = false;
    TransferTrace trace(source->ring,
                        {.curve = [](float x) { return -x; }, .enabled = [&on] { return on; }, .grid = true});
    const Point onCurve = TransferTrace::plotPoint(0.5f, -0.5f, rect);
    const Point onIdentity = TransferTrace::plotPoint(-23.0f / 24, -23.0f / 24, rect); // in the first dash
    for (const bool enabled : {false, true}) {
        on = enabled;
        canvas.begin();
        trace.draw(canvas.nvg(), rect, 0);
        canvas.end();
        canvas.save(enabled ? "traces-transfer-on" : "traces-transfer-off");
        EXPECT_NE(canvas.at(onIdentity.x, onIdentity.y), opaque(palette::background));
        EXPECT_EQ(distance(canvas.at(onCurve.x, onCurve.y), opaque(findTheme("ambro").accent)) <= 2, enabled);
    }
}

TEST_F(TraceDrawing, LooksAtEveryTrace) {
    // Not a check: pictures of the traces for a person to look at.
    source->transport.playing = true;
    source->write(0.6, [](double t) {
        const double phase = std::fmod(t / 0.5, 1.0);
        return static_cast<float>(std::exp(-phase * 12) * std::sin(2 * std::numbers::pi * 60 * t));
    });
    WaveformTrace waveform(source->scope, [] { return 1.0; });
    waveform.collect(0.6);
    SpectrumTrace background(source->ring, 0, [] { return themeColour(palette::mutedText); });
    SpectrumTrace foreground(source->ring, 1, [] { return themeColour(findTheme("ambro").accent); });
    background.collect(1.0 / 60);
    foreground.collect(1.0 / 60);
    TransferTrace transfer(source->ring, {.curve = [](float x) { return std::tanh(3 * x); }, .grid = true});
    transfer.collect(1.0 / 60);
    for (const auto& [name, trace] : {std::pair<const char*, Trace*>{"traces-waveform", &waveform},
                                      {"traces-spectrum", &background},
                                      {"traces-transfer", &transfer}}) {
        canvas.begin();
        trace->draw(canvas.nvg(), {0, 0, 360, 120}, 0.5f);
        if (trace == &background) {
            foreground.draw(canvas.nvg(), {0, 0, 360, 120}, 0.5f);
        }
        canvas.end();
        canvas.save(name);
    }
}

} // namespace
} // namespace kit::ui
