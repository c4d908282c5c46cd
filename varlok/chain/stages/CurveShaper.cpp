#include "varlok/chain/stages/CurveShaper.h"

#include <array>
#include <cstdint>
#include <utility>

namespace qov::varlok {
namespace {

using kit::dsp::Float4;

constexpr float stepsPerUnit = 2048; ///< table intervals per unit of input
/// Positions are kept 1.5 above the table's (x + 1) * 2048: adding and taking away 2^23 rounds a float to a
/// whole number only from 1 up (below, single precision keeps halves there).
constexpr float positionLift = 1.5f;
constexpr float roundingMagic = 8388608.0f; // 2^23

/// Where four inputs fall in a table: the interval n + 2 and the fraction into it.
struct TablePoints {
    std::array<std::int32_t, 4> index{}; ///< the interval plus 2
    Float4 fraction;
};

/// x = v * drive + bias, as a lifted table position: position = v * scale + offset with scale = drive * 2048
/// and offset = (bias + 1) * 2048 + 1.5, limited to the table (x to -1..1).
TablePoints locate(Float4 v, Float4 scale, Float4 offset) noexcept {
    // max first: maxps returns its second operand when the first is NaN, so NaN reads as -1.
    const Float4 position = min(max(v * scale + offset, Float4(positionLift)),
                                Float4(static_cast<float>(curveSteps) + positionLift));
    // Rounding to an integer n with |position - n| <= 1/2 gives the interval n - 2 at or below x and a
    // fraction 0..1 into it; at an integral position either neighbour's interval, the same point within
    // rounding. The top interval is 4095: the table has 4097 points.
    const Float4 rounded = min((position + Float4(roundingMagic)) - Float4(roundingMagic),
                               Float4(static_cast<float>(curveSteps + 1)));
    TablePoints at;
    roundToInt(rounded).store(at.index.data()); // whole already: exact
    at.fraction = (position + Float4(0.5f)) - rounded;
    return at;
}

Float4 scaleOf(Float4 driveGain) noexcept {
    return driveGain * Float4(stepsPerUnit);
}

Float4 offsetOf(Float4 bias) noexcept {
    return (bias + Float4(1.0f)) * Float4(stepsPerUnit) + Float4(positionLift);
}

/// The pairs of floats at pairs[Stride * index + Offset] for the four lanes.
template <std::size_t Stride, std::ptrdiff_t Offset>
void gatherAt(const float* pairs, const TablePoints& at, Float4& first, Float4& second) noexcept {
    const auto place = [&](std::size_t lane) {
        // Unsigned: the index is never negative, and a 32-bit unsigned widens for free.
        return pairs + Stride * static_cast<std::uint32_t>(at.index[lane]) + Offset;
    };
    gatherPairs(place(0), place(1), place(2), place(3), first, second);
}

Float4 blendAt(const CurveBank& bank, const TablePoints& at) noexcept {
    Float4 value, slope;
    gatherAt<2, 0>(bank.blendTable.data(), at, value, slope);
    return value + slope * at.fraction;
}

Float4 tableAt(const float* table, const TablePoints& at) noexcept {
    Float4 below, above;
    gatherAt<1, -2>(table, at, below, above);
    return below + (above - below) * at.fraction;
}

/// The pair's lookup with a morph per sample: m * b + (1 - m) * a, and a alone where m is 0.
Float4 morphedAt(const CurveBank& bank, const TablePoints& at, Float4 morph) noexcept {
    const Float4 a = tableAt(bank.pair.a.data(), at);
    const Float4 b = tableAt(bank.pair.b.data(), at);
    return select(morph > Float4(), morph * b + (Float4(1.0f) - morph) * a, a);
}

template <bool Blended> Float4 curveAt(const CurveBank& bank, const TablePoints& at, Float4 morph) noexcept {
    if constexpr (Blended) {
        return blendAt(bank, at);
    } else {
        return morphedAt(bank, at, morph);
    }
}

/// s = curve(v * drive + bias) * output gain for every sample of every phase (rounded up to four).
template <bool PerSample, bool Blended, bool Crossfade>
void curvePass(const PhaseView& signal, std::size_t count, const ShapeRun& run,
               const PhaseView& out) noexcept {
    const CurveBank& current = *run.current;
    const CurveBank& other = Crossfade ? *run.other : current;
    if constexpr (PerSample) {
        for (std::size_t p = 0; p < signal.phases; ++p) {
            const float* v = signal.phase(p);
            float* s = out.phase(p);
            for (std::size_t m = 0; m < count; m += 4) {
                const TablePoints at = locate(Float4::load(v + m), scaleOf(Float4::load(run.driveGain + m)),
                                              offsetOf(Float4::load(run.bias + m)));
                const Float4 morph = Blended ? Float4() : Float4::load(run.morph + m);
                Float4 y = curveAt<Blended>(current, at, morph);
                if constexpr (Crossfade) {
                    const Float4 from = curveAt<Blended>(other, at, morph);
                    y = from + (y - from) * Float4::load(run.crossfade + m);
                }
                (y * Float4::load(run.outputGain + m)).store(s + m);
            }
        }
    } else {
        const Float4 scale = scaleOf(Float4(*run.driveGain));
        const Float4 offset = offsetOf(Float4(*run.bias));
        const Float4 gain(*run.outputGain);
        const Float4 morph = Blended ? Float4() : Float4(*run.morph);
        const Float4 crossfade = Crossfade ? Float4(*run.crossfade) : Float4();
        for (std::size_t p = 0; p < signal.phases; ++p) {
            const float* v = signal.phase(p);
            float* s = out.phase(p);
            for (std::size_t m = 0; m < count; m += 4) {
                const TablePoints at = locate(Float4::load(v + m), scale, offset);
                Float4 y = curveAt<Blended>(current, at, morph);
                if constexpr (Crossfade) {
                    const Float4 from = curveAt<Blended>(other, at, morph);
                    y = from + (y - from) * crossfade;
                }
                (y * gain).store(s + m);
            }
        }
    }
}

using CurvePass = void (*)(const PhaseView&, std::size_t, const ShapeRun&, const PhaseView&) noexcept;

CurvePass choosePass(const ShapeRun& run) noexcept {
    const bool crossfade = run.other != nullptr;
    if (run.perSample) {
        if (run.blended) {
            return crossfade ? curvePass<true, true, true> : curvePass<true, true, false>;
        }
        return crossfade ? curvePass<true, false, true> : curvePass<true, false, false>;
    }
    if (run.blended) {
        return crossfade ? curvePass<false, true, true> : curvePass<false, true, false>;
    }
    return crossfade ? curvePass<false, false, true> : curvePass<false, false, false>;
}

constexpr std::size_t scratchStride = shapeScratchStride;

/// The DC blocker (see DcBlocker) over `count` base-rate samples (rounded up to four) of the P phases of s
/// (scratch arrays), into out. Reads s.phase(P - 1)[-1], the previous input; writes the differences into d,
/// their weighted sums into a (a[-3..-1] must be 0) and, for P above 1, the last phase's outputs into last
/// (last[-1] must be the previous output).
template <std::size_t P>
void blockDc(const float* s, std::size_t count, const DcBlocker& blocker, float previousOut, float* d,
             float* a, float* last, const PhaseView& out) noexcept {
    const Float4 c(blocker.coefficient);
    constexpr std::size_t stride = scratchStride;
    for (std::size_t m = 0; m < count; m += 4) {
        Float4 previous = Float4::load(s + (P - 1) * stride + m - 1);
        Float4 sum;
        [&]<std::size_t... Phase>(std::index_sequence<Phase...>) {
            (
                [&] {
                    const Float4 x = Float4::load(s + Phase * stride + m);
                    const Float4 difference = x - previous;
                    if constexpr (P > 1) {
                        difference.store(d + Phase * stride + m);
                    }
                    sum = sum * c + difference;
                    previous = x;
                }(),
                ...);
        }
        (std::make_index_sequence<P>{});
        sum.store(a + m);
    }
    float* chain = P > 1 ? last : out.phase(0);
    float carried = previousOut;
    for (std::size_t m = 0; m < count; m += 4) {
        const Float4 o = Float4::load(a + m) + blocker.shift1 * Float4::load(a + m - 1) +
                         blocker.shift2 * Float4::load(a + m - 2) + blocker.shift3 * Float4::load(a + m - 3) +
                         blocker.carry * Float4(carried);
        o.store(chain + m);
        carried = chain[m + 3];
    }
    if constexpr (P > 1) {
        for (std::size_t m = 0; m < count; m += 4) {
            Float4 o = Float4::load(last + m - 1);
            float* target = out.first + m;
            for (std::size_t p = 0; p + 1 < P; ++p) {
                o = Float4::load(d + p * stride + m) + c * o;
                o.store(target);
                target += out.stride;
            }
            Float4::load(last + m).store(target);
        }
    }
}

using DcPass = void (*)(const float*, std::size_t, const DcBlocker&, float, float*, float*, float*,
                        const PhaseView&) noexcept;

DcPass chooseDc(std::size_t phases) noexcept {
    switch (phases) {
    case 1:
        return blockDc<1>;
    case 2:
        return blockDc<2>;
    case 4:
        return blockDc<4>;
    case 8:
        return blockDc<8>;
    default:
        return blockDc<16>;
    }
}

} // namespace

DcBlocker::DcBlocker(float c, std::size_t phases) noexcept : coefficient(c) {
    double pole = 1;
    for (std::size_t p = 0; p < phases; ++p) {
        pole *= static_cast<double>(c);
    }
    const auto lane = [](double w, double x, double y, double z) {
        return Float4(static_cast<float>(w), static_cast<float>(x), static_cast<float>(y),
                      static_cast<float>(z));
    };
    const double p2 = pole * pole;
    shift1 = lane(0, pole, pole, pole);
    shift2 = lane(0, 0, p2, p2);
    shift3 = lane(0, 0, 0, p2 * pole);
    carry = lane(pole, p2, p2 * pole, p2 * p2);
}

void shapeRun(const PhaseView& signal, std::size_t count, const ShapeRun& run, DcBlockerState& dc,
              float* scratch) noexcept {
    if (count == 0) {
        return;
    }
    // scratch, in arrays of scratchStride: the shaped phases, their differences, the weighted sums, the last
    // phase's outputs, and the blocked phases when they do not go straight back.
    const std::size_t phases = signal.phases;
    constexpr std::size_t stride = scratchStride;
    const PhaseView shaped{scratch + 4, stride, phases};
    float* differences = shaped.first + phases * stride;
    float* sums = differences + phases * stride;
    float* last = sums + stride;
    const PhaseView blocked = run.fullWeight ? signal : PhaseView{last + stride, stride, phases};
    shaped.phase(phases - 1)[-1] = dc.previousIn;
    sums[-3] = sums[-2] = sums[-1] = 0;
    last[-1] = dc.previousOut;

    choosePass(run)(signal, count, run, shaped);
    chooseDc(phases)(shaped.first, count, *run.dcBlocker, dc.previousOut, differences, sums, last, blocked);
    dc.previousIn = shaped.phase(phases - 1)[count - 1];
    dc.previousOut = blocked.phase(phases - 1)[count - 1];
    if (run.fullWeight) {
        return;
    }
    for (std::size_t p = 0; p < phases; ++p) {
        float* v = signal.phase(p);
        const float* o = blocked.phase(p);
        for (std::size_t m = 0; m < count; m += 4) {
            const Float4 x = Float4::load(v + m);
            const Float4 weight = run.perSample ? Float4::load(run.weight + m) : Float4(*run.weight);
            (x + (Float4::load(o + m) - x) * weight).store(v + m);
        }
    }
}

void lookupBlend(const CurveBank& bank, const float* x, float* y) noexcept {
    blendAt(bank, locate(Float4::load(x), scaleOf(Float4(1.0f)), offsetOf(Float4()))).store(y);
}

} // namespace qov::varlok
