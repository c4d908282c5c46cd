/*
 * Turns a fixed list of formulas into sampled transfer curves and serves them by number. Each list
 * entry pairs its display text with a plain function, and tableFromFunction samples that function
 * over -1..1, shifts it through the origin and scales its peak to 1. The first call of
 * libraryCurve does this for the whole list and adds the auto-gain tables; later calls only index
 * the finished block, which stays unchanged until the program ends. That first call allocates and
 * is slow, so it has to happen before a thread that must not wait asks for a curve.
 */
#include "varlok/chain/curves/CurveMath.h"
#include "varlok/chain/curves/CurveTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace qov::varlok {
namespace {

// Zero gives 0, not 1, and so does NaN, because both comparisons fail. Curves such as "1 Bit" rely
// on this to map silence to silence.
float sign(float v) noexcept {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// Several formulas are only meant for -1..1: a cubic turns back down beyond it, and std::acos
// gives NaN there.
float clampUnit(float v) noexcept {
    return std::clamp(v, -1.0f, 1.0f);
}

/// mu-law with mu = 255, quantised to 8 levels per side, and back.
float muCrush(float x) noexcept {
    // The logarithm spreads small values out before rounding: x = 0.5 gives log(128.5) / log(256),
    // about 0.876. The sign is taken off and put back because the logarithm needs a positive
    // argument.
    const float compressed = sign(x) * std::log(1 + 255 * std::abs(x)) / std::log(256.0f);
    // 0.876 * 8 is about 7.005 and rounds to 7, so the result is 0.875. Inputs below about 0.0016
    // round to level 0 and vanish.
    const float quantised = std::round(8 * compressed) / 8;
    // Undoes the compression: 256^0.875 is 128, and (128 - 1) / 255 is about 0.498. The next level
    // up is already 1, while the lowest one above zero is 1 / 255, about 0.004.
    return sign(quantised) * (std::pow(256.0f, std::abs(quantised)) - 1) / 255;
}

/// Twelve stairs, each up to 0.35 of a step off its even height by a fixed integer hash of its number, so
/// every build of the table is the same.
float brokenLadder(float x) noexcept {
    // For inputs in -1..1 this is 0 to 12. The magnitude is used because converting a negative
    // float to an unsigned integer is undefined.
    const auto stair = static_cast<std::uint32_t>(std::round(12 * std::abs(x)));
    // Inputs nearer to zero than 1/24 stay at exactly 0, with no offset, so the curve passes
    // through the origin.
    if (stair == 0) {
        return 0;
    }
    // Unsigned arithmetic wraps on overflow by definition, so the same stair number gives the same
    // hash on every platform.
    std::uint32_t hash = stair * 0x9E3779B1u;
    hash ^= hash >> 15;
    hash *= 0x85EBCA77u;
    hash ^= hash >> 13;
    // The remainder is 0 to 2000, which maps to -1..1 in steps of 0.001.
    const float offset = static_cast<float>(hash % 2001u) / 1000 - 1;
    // Two neighbouring stairs can move towards each other by 0.7 at most, so they stay at least
    // 0.3 of a step apart and the ladder keeps rising.
    const float level = static_cast<float>(stair) + 0.35f * offset;
    return sign(x) * level / 12;
}

// An entry's position is its curve choice, so inserting or reordering entries changes which curve
// an existing choice plays. The functions need not peak at 1 or pass through the origin, since
// tableFromFunction corrects both: "Arc" reaches about 1.37 and is divided by that. Lambdas here
// must not capture, or they would not convert to a function pointer.
constexpr std::array<CurveInfo, libraryCurveCount> library{{
    {"Soft Knee", CurveFamily::Clip, "A gentle tanh: rounds the peaks, warm. Start here.",
     [](float x) { return std::tanh(2 * x); }},
    {"Warm Round", CurveFamily::Clip,
     "A cubic that reaches its top smoothly: the softest clip, few harmonics.",
     [](float x) {
         // The limit is reached at |x| = 2/3. Without it the cubic would fall again: u = 1.5 gives
         // about 0.56.
         const float u = clampUnit(1.5f * x);
         // At u = 1 the value is 1 and the slope 1.5 - 1.5 * u * u is 0, so the curve meets its
         // flat top without a corner.
         return 1.5f * u - 0.5f * u * u * u;
     }},
    {"Arc", CurveFamily::Clip, "An arctangent: soft like tanh but never quite flat.",
     [](float x) { return std::atan(5 * x); }},
    {"Sine Top", CurveFamily::Clip, "A quarter sine up to the edge: round, then flat.",
     [](float x) { return std::sin(1.5707964f * clampUnit(1.5f * x)); }},
    {"Diode", CurveFamily::Clip, "Like a pair of diodes: bends early, keeps a little rise.",
     [](float x) { return sign(x) * (1 - std::exp(-3 * std::abs(x))); }},
    {"Late Knee", CurveFamily::Clip, "Clean up to half way, then a quick knee: quiet parts stay as they are.",
     [](float x) {
         // Both branches give 0.5 at the half-way point, so the curve has no jump there. At x = 1
         // the result is about 0.98.
         return std::abs(x) < 0.5f ? x : sign(x) * (0.5f + 0.5f * std::tanh(4 * (std::abs(x) - 0.5f)));
     }},
    {"Smooth Wall", CurveFamily::Clip, "A soft clip with a firm wall: smooth into a nearly hard top.",
     [](float x) {
         const float a = 3 * x;
         // The exponents multiply to 1 (2.5 * 0.4), so the result approaches 1 for large inputs; x
         // = 1 gives 3 / 3.08, about 0.98. The inner power needs the magnitude, as a negative base
         // with a fractional exponent gives NaN.
         return a / std::pow(std::pow(std::abs(a), 2.5f) + 1, 0.4f);
     }},
    {"Crunch", CurveFamily::Clip, "A hard tanh with some of the clean sound kept: grit that still moves.",
     [](float x) { return 0.7f * std::tanh(5 * x) + 0.3f * x; }},
    {"Fuzz Wall", CurveFamily::Clip, "Steep and soft-cornered: a fuzz box, most of the sound pressed flat.",
     [](float x) { return sign(x) * (1 - std::exp(-8 * std::abs(x))); }},
    {"Brick", CurveFamily::Clip, "A hard clip at half the range: flat tops, square and loud.",
     [](float x) { return clampUnit(2 * x); }},
    {"Rail", CurveFamily::Clip, "A hard clip almost at once: nearly a square wave. For the walls.",
     [](float x) { return clampUnit(6 * x); }},
    {"Gabber Wall", CurveFamily::Clip, "A very steep tanh: the gabber kick's square body with round corners.",
     [](float x) { return std::tanh(12 * x); }},
    {"Fold Once", CurveFamily::Fold, "Folds back once at the edge: loud parts turn into new peaks.",
     [](float x) { return triangleFold(2 * x); }},
    {"Fold Twice", CurveFamily::Fold, "Folds back twice: brighter, the peaks split into more.",
     [](float x) { return triangleFold(4 * x); }},
    {"Fold Deep", CurveFamily::Fold,
     "Folds back again and again: metallic, almost a ring modulator at full drive.",
     [](float x) { return triangleFold(8 * x); }},
    {"Sine Fold", CurveFamily::Fold, "A sine fold: like Fold Once, with round corners.",
     [](float x) { return std::sin(4.712389f * x); }},
    {"Sine Fold Deep", CurveFamily::Fold, "A sine folding many times: bells and buzz, smooth.",
     [](float x) { return std::sin(10.995575f * x); }},
    {"Bounce", CurveFamily::Fold, "A soft clip, then a gentle fold back: the peaks bounce off the top.",
     [](float x) { return std::sin(3.1415927f * std::tanh(2 * x)); }},
    {"Cheb 3", CurveFamily::Fold,
     "The third Chebyshev polynomial: a sine at full level becomes its third harmonic.",
     [](float x) { return std::cos(3 * std::acos(clampUnit(x))); }},
    {"Cheb 5", CurveFamily::Fold,
     "The fifth Chebyshev polynomial: a sine at full level becomes its fifth harmonic.",
     [](float x) { return std::cos(5 * std::acos(clampUnit(x))); }},
    {"Wrap Saw", CurveFamily::Fold,
     "Wraps around at the edge: loud parts jump to the other side, a saw's edge.",
     [](float x) { return 2 * x - 2 * std::round(x); }},
    {"Wrap Tight", CurveFamily::Fold, "Wraps around many times: harsh, digital teeth.",
     [](float x) { return 5 * x - 2 * std::round(2.5f * x); }},
    {"Half Rect", CurveFamily::Rectify, "Keeps the upper half, silences the lower: hollow, an octave in it.",
     [](float x) { return std::max(0.0f, x); }},
    {"Full Rect", CurveFamily::Rectify, "Turns the lower half up: the pitch jumps an octave.",
     [](float x) { return std::abs(x); }},
    {"Rect Soft", CurveFamily::Rectify, "Full Rect after a soft clip: the octave with rounder tops.",
     [](float x) { return std::abs(std::tanh(3 * x)); }},
    {"Soft Half", CurveFamily::Rectify,
     "A rounded half rectifier: the lower half fades out instead of stopping.",
     [](float x) { return std::log(1 + std::exp(8 * x)) / 8; }},
    {"Octave Up", CurveFamily::Rectify, "Squares the wave: pure second harmonic from a sine.",
     [](float x) { return x * x; }},
    {"Lopsided", CurveFamily::Rectify, "Upper half driven hard, lower half kept small: buzzy and uneven.",
     [](float x) { return x > 0 ? std::tanh(3 * x) : 0.35f * std::tanh(1.5f * x); }},
    {"Tube Lean", CurveFamily::Rectify,
     "A tube leaning to one side: soft clip, one half earlier. Warm even harmonics.",
     [](float x) { return std::tanh(3 * x + 0.6f); }},
    {"Crossover", CurveFamily::Rectify,
     "A dead zone around the middle: quiet parts vanish, a broken amp's rasp.",
     [](float x) { return sign(x) * std::max(0.0f, std::abs(x) - 0.15f); }},
    {"Half Fold", CurveFamily::Rectify,
     "Folds the upper half only, the lower stays clean: uneven and bright.",
     [](float x) { return x > 0 ? triangleFold(3 * x) : x; }},
    {"1 Bit", CurveFamily::Crush, "Only up or down: every wave becomes a square. Brutal.",
     [](float x) { return sign(x); }},
    {"Bit Crush 3", CurveFamily::Crush, "About 3 bits: few, coarse steps.",
     [](float x) { return std::round(4 * x) / 4; }},
    {"Bit Crush 4", CurveFamily::Crush, "About 4 bits: an old sampler's grit.",
     [](float x) { return std::round(8 * x) / 8; }},
    {"Bit Crush 6", CurveFamily::Crush, "About 6 bits: a fine fizz, loud parts stay clear.",
     [](float x) { return std::round(32 * x) / 32; }},
    {"Bit Crush 8", CurveFamily::Crush, "About 8 bits: a light digital haze, mostly on the tails.",
     [](float x) { return std::round(128 * x) / 128; }},
    {"Stair 5", CurveFamily::Crush, "Five even stairs over the range: chunky, almost chiptune.",
     [](float x) { return std::round(2.5f * x) / 2.5f; }},
    {"Stair 12", CurveFamily::Crush, "Twelve even stairs over the range: stepped but still the sound.",
     [](float x) { return std::round(6 * x) / 6; }},
    {"Mu Crush", CurveFamily::Crush,
     "4 bits on a mu-law scale: fine steps when quiet, coarse when loud. Telephone grit.",
     [](float x) { return muCrush(x); }},
    {"Teeth", CurveFamily::Crush, "Eight steps with each one's slope reversed: a saw-toothed, glitchy edge.",
     [](float x) {
         const float a = 8 * x;
         // Mirrors the value around its nearest step: x = 0.3 gives a = 2.4, which becomes 4 - 2.4
         // = 1.6 and then 0.2. Within a step the output therefore falls while the input rises.
         return (2 * std::round(a) - a) / 8;
     }},
    {"Broken Ladder", CurveFamily::Crush, "Stairs of uneven heights: a broken converter, odd and fixed.",
     [](float x) { return brokenLadder(x); }},
}};

/// The tables of every library curve, built once, in one block aligned for vector loads.
struct alignas(32) LibraryTables {
    std::array<CurveTable, libraryCurveCount> tables;
};

// The block takes about 690 KB (41 tables of 4097 + 109 floats), so it is built on the heap. Each
// table also runs the auto-gain sweep of 109 drives by 256 samples, which makes this slow.
std::unique_ptr<const LibraryTables> buildLibraryCurves() {
    auto built = std::make_unique<LibraryTables>();
    for (std::size_t index = 0; index < libraryCurveCount; ++index) {
        built->tables[index] = makeCurveTable(tableFromFunction(index));
    }
    return built;
}

} // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const CurveInfo> curveLibrary() {
    return library;
}

std::string_view curveFamilyName(CurveFamily family) {
    // Without a default label, a compiler that checks enum switches can warn when a new family has
    // no name here.
    switch (family) {
    case CurveFamily::Clip:
        return "Clip";
    case CurveFamily::Fold:
        return "Fold";
    case CurveFamily::Rectify:
        return "Rectify";
    case CurveFamily::Crush:
        return "Crush";
    }
    return {};
}

float triangleFold(float v) noexcept {
    // Adding 1 makes the rising half of the triangle start at phase 0. The magnitude is used
    // because std::fmod keeps the sign of its argument; the sign returns at the end.
    const float phase = std::fmod(std::abs(v) + 1, 4.0f);
    // Phase 0..2 rises from -1 to 1 and 2..4 falls back: v = 1.5 has phase 2.5 and gives 0.5, v =
    // 3 wraps to phase 0 and gives -1.
    const float folded = phase < 2 ? phase - 1 : 3 - phase;
    return sign(v) * folded;
}

CurveValues tableFromFunction(std::uint64_t index) {
    const CurveInfo& entry = library[index < libraryCurveCount ? index : 0];
    // Shifted through the origin first: "Soft Half" and "Tube Lean" would otherwise leave a constant offset.
    const float atZero = entry.transfer(0);
    CurveValues y{};
    for (std::size_t i = 0; i < curvePoints; ++i) {
        // The middle point, i = 2048, has input exactly 0, so it becomes exactly 0 here and a
        // silent input stays silent.
        y[i] = entry.transfer(curveInputAt(i)) - atZero;
    }
    // Has to follow the shift, which moves the peak: "Tube Lean" runs from about -1.52 to 0.46
    // once shifted, and ends as -1 to 0.30.
    normalisePeak(y);
    return y;
}

const CurveTable& libraryCurve(std::uint64_t index) {
    // A function-local static: concurrent first calls build it once, later calls only read.
    static const std::unique_ptr<const LibraryTables> tables = buildLibraryCurves();
    return tables->tables[index < libraryCurveCount ? index : 0];
}

} // namespace qov::varlok
