#pragma once

// Approximations of the functions that the audio code calls per sample. The C library's versions are
// correct to the last bit but slow, up to fifteen times slower in the Windows build, whose runtime uses x87
// code. These use float arithmetic and bit work only, without branches, and each comes for one float and
// for four lanes, with equal results.
//
// Each states its worst error over its range, as measured against double precision; tests hold it there.
// The polynomials are minimax fits (Remez exchange in double on a dense grid), rounded to float; each
// comment gives the fit's own error, before the rounding of float arithmetic adds to it.

#include "kit/dsp/Float4.h"

#include <bit>
#include <cstdint>

namespace kit::dsp {

/// 2^x. Relative error below 1.5e-7 for -126 <= x <= 127. Below -126 it gives 0 (never a denormal), above
/// 127 it gives 2^127, and NaN gives 0.
inline float exp2Fast(float x) noexcept;
inline Float4 exp2Fast(Float4 x) noexcept;

/// log2(x). Absolute error below 1.5e-7 plus the rounding of the float result, half an ulp of log2 x: so
/// below 4e-7 while |log2 x| < 8, and up to 3.9e-6 at x = 1e30. Any x below 2^-126, including 0,
/// negatives, denormals and NaN, gives -126; infinity gives 128.
inline float log2Fast(float x) noexcept;
inline Float4 log2Fast(Float4 x) noexcept;

/// 10^(db / 20). Relative error below 1.5e-7 for -200..200 dB. Below -750 dB it gives 0, above 764 dB it
/// stays at 10^(764 / 20) (about 2^127); NaN gives 0.
inline float dbToGain(float db) noexcept;
inline Float4 dbToGain(Float4 db) noexcept;

/// sin(2 pi t) for a phase in turns. Absolute error below 1e-6 for any t: the phase is reduced without
/// error, so the only limit on large t is the resolution of t itself. 0 at whole and half turns and +-1 at
/// quarter turns, exactly; infinities and NaN give 0.
inline float sinTurns(float t) noexcept;
inline Float4 sinTurns(Float4 t) noexcept;

/// cos(2 pi t) for a phase in turns. Absolute error below 1e-6, as sinTurns; infinities and NaN give 1.
inline float cosTurns(float t) noexcept;
inline Float4 cosTurns(Float4 t) noexcept;

/// tanh(x). Absolute error below 1.5e-7 for all x, and relative error below 4e-7 for |x| <= 1/2, so quiet
/// signals keep their accuracy. Odd to the bit, exactly 0 at 0, never beyond +-1; exactly +-1 from
/// |x| = 9.02 on (where tanh is 1 - 3e-8). NaN gives +-1.
inline float tanhFast(float x) noexcept;
inline Float4 tanhFast(Float4 x) noexcept;

// -----------------------------------------------------------------------------------------------------------

namespace fastMath {

constexpr std::int32_t signBit = std::bit_cast<std::int32_t>(-0.0f);

/// c0 + c1 x + c2 x^2 + ..., by Horner's rule.
inline Float4 polynomial(Float4, float c0) noexcept {
    return Float4(c0);
}
template <class... Rest> Float4 polynomial(Float4 x, float c0, Rest... rest) noexcept {
    return Float4(c0) + x * polynomial(x, rest...);
}

/// 2^f - 1 = f q(f) for |f| <= 1/2: q of degree 5, from the minimax fit of 2^f = 1 + f q(f) in relative
/// error on [-0.5, 0.5] (2.5e-9 before rounding). The product keeps its relative accuracy as f -> 0.
inline Float4 exp2MinusOne(Float4 f) noexcept {
    return f * polynomial(f, 0.693147182f, 0.240226477f, 0.0555032156f, 0.00961836800f, 0.00134029391f,
                          0.000153788482f);
}

/// 2^n from its exponent field; n must lie in [-126, 127].
inline Float4 exp2Int(Int4 n) noexcept {
    return fromBits((n + Int4(127)) << 23);
}

inline Float4 exp2(Float4 x) noexcept {
    // x = n + f with n the nearest integer, so |f| <= 1/2; the clamp keeps 2^n a normal float.
    const Float4 clamped = min(max(x, Float4(-126.0f)), Float4(127.0f));
    const Int4 n = roundToInt(clamped);
    const Float4 f = clamped - toFloat(n); // exact
    return select(x >= Float4(-126.0f), (Float4(1.0f) + exp2MinusOne(f)) * exp2Int(n), Float4());
}

inline Float4 dbToGain(Float4 db) noexcept {
    // 2^(db k) with k = log2(10) / 20. The float product db k alone is off by up to half an ulp, which
    // at 200 dB (db k = 33) costs 1.3e-6 of relative error, so it is formed in two parts: db's top 12
    // bits times k's top 12 bits is exact, and the rest is small enough that its rounding does not count.
    constexpr float k = 0.166096404744368f;
    constexpr float kHead = 0.16607666015625f; // k cut to 12 significant bits
    constexpr float kTail = 1.97445879e-5f;    // k - kHead
    const Float4 clamped = min(max(db, Float4(-750.0f)), Float4(764.0f));
    const Float4 dbHead = fromBits(bitsOf(clamped) & Int4(~0xfff)); // 12 significant bits
    const Float4 dbTail = clamped - dbHead;
    const Float4 yHead = dbHead * Float4(kHead);
    const Float4 yTail = dbHead * Float4(kTail) + dbTail * Float4(k);
    const Int4 n = roundToInt(clamped * Float4(k)); // -125..127
    const Float4 f = (yHead - toFloat(n)) + yTail;  // the difference is exact; |f| <= 0.52
    return select(db >= Float4(-750.0f), (Float4(1.0f) + exp2MinusOne(f)) * exp2Int(n), Float4());
}

inline Float4 log2(Float4 x) noexcept {
    // x = 2^e m with m in [sqrt(1/2), sqrt(2)), taken from the bits: moving the mantissa's origin to
    // sqrt(1/2) makes the exponent field carry e. Then log2 m = u P(u), u = m - 1, P of degree 7: the
    // minimax fit in absolute error on [sqrt(1/2) - 1, sqrt(2) - 1] (6.3e-8 before rounding).
    const Int4 sqrtHalf(0x3f3504f3);
    const Int4 shifted = bitsOf(max(x, Float4(0x1p-126f))) - sqrtHalf;
    const Float4 u = fromBits((shifted & Int4(0x7fffff)) + sqrtHalf) - Float4(1.0f); // exact
    return toFloat(shifted >> 23) + u * polynomial(u, 1.44269478f, -0.721358538f, 0.480937749f, -0.360025883f,
                                                   0.286723316f, -0.250783652f, 0.237085745f, -0.143890783f);
}

/// sin(pi s) for |s| <= 1/2 = s P(s^2), P of degree 3 (7 in s): the minimax fit in absolute error on
/// [0, 1/2] with P(1/4) = 2, so that the peaks come out at 1 (6.8e-7 before rounding).
inline Float4 sinHalfTurns(Float4 s) noexcept {
    return s * polynomial(s * s, 3.14158058f, -5.16708851f, 2.54138732f, -0.553291202f);
}

/// 2t = n + s with n the nearest integer: s exactly, and n's parity as a sign bit, for
/// sin(2 pi t) = (-1)^n sin(pi s) and cos(2 pi t) = (-1)^n cos(pi s).
struct HalfTurns {
    Float4 s;
    Int4 sign;
};

inline HalfTurns reduceHalfTurns(Float4 t) noexcept {
    const Float4 twice = t + t;
    const Int4 n = roundToInt(twice);
    // From 2^31 half turns on (and for infinities and NaN, which give n = INT32_MIN, an even number) a
    // float phase is a whole number of turns, beyond reach of the conversion.
    return {select(abs(twice) < Float4(0x1p31f), twice - toFloat(n), Float4()), n << 31};
}

inline Float4 sinTurns(Float4 t) noexcept {
    const HalfTurns r = reduceHalfTurns(t);
    return fromBits(bitsOf(sinHalfTurns(r.s)) ^ r.sign);
}

inline Float4 cosTurns(Float4 t) noexcept {
    const HalfTurns r = reduceHalfTurns(t);
    // cos(pi s) = sin(pi (1/2 - |s|)); the subtraction rounds only where sin is flat.
    return fromBits(bitsOf(sinHalfTurns(Float4(0.5f) - abs(r.s))) ^ r.sign);
}

inline Float4 tanh(Float4 x) noexcept {
    // tanh a = E / (E + 2) with E = e^(2a) - 1 = 2^y - 1, y = 2a log2(e) = n + f. E is formed as
    // (2^n - 1) + 2^n (2^f - 1): for small a, n = 0 and E keeps its relative accuracy. E >= 0, so the
    // quotient lies in [0, 1]; the sign is put back on last, which makes the function odd to the bit.
    const Float4 a = min(abs(x), Float4(9.5f)); // beyond 9.02, E + 2 rounds to E
    const Float4 y = a * Float4(2.88539008177792681f);
    const Int4 n = roundToInt(y);
    const Float4 scale = exp2Int(n);
    const Float4 e = (scale - Float4(1.0f)) + scale * exp2MinusOne(y - toFloat(n));
    const Float4 magnitude = e / (e + Float4(2.0f));
    return fromBits(bitsOf(magnitude) | (bitsOf(x) & Int4(signBit)));
}

} // namespace fastMath

// The float versions run the four-lane code in one lane: SSE costs the same for one lane as for four, and
// this keeps them free of branches and equal to the lanes of the Float4 versions.
inline Float4 exp2Fast(Float4 x) noexcept {
    return fastMath::exp2(x);
}
inline float exp2Fast(float x) noexcept {
    return fastMath::exp2(Float4(x)).first();
}
inline Float4 log2Fast(Float4 x) noexcept {
    return fastMath::log2(x);
}
inline float log2Fast(float x) noexcept {
    return fastMath::log2(Float4(x)).first();
}
inline Float4 dbToGain(Float4 db) noexcept {
    return fastMath::dbToGain(db);
}
inline float dbToGain(float db) noexcept {
    return fastMath::dbToGain(Float4(db)).first();
}
inline Float4 sinTurns(Float4 t) noexcept {
    return fastMath::sinTurns(t);
}
inline float sinTurns(float t) noexcept {
    return fastMath::sinTurns(Float4(t)).first();
}
inline Float4 cosTurns(Float4 t) noexcept {
    return fastMath::cosTurns(t);
}
inline float cosTurns(float t) noexcept {
    return fastMath::cosTurns(Float4(t)).first();
}
inline Float4 tanhFast(Float4 x) noexcept {
    return fastMath::tanh(x);
}
inline float tanhFast(float x) noexcept {
    return fastMath::tanh(Float4(x)).first();
}

} // namespace kit::dsp
