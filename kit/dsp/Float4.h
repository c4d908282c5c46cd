#pragma once

// The one small vector type of the DSP code: four floats in an SSE register. SSE2 is part of baseline
// x86-64, so nothing here needs a newer processor.

#include <cstdint>
#include <emmintrin.h>

namespace kit::dsp {

/// Four 32-bit integers beside the floats, for bit work on them: exponents, signs, parities.
struct Int4 {
    __m128i v;

    Int4() noexcept : v(_mm_setzero_si128()) {}
    Int4(__m128i value) noexcept : v(value) {}
    explicit Int4(std::int32_t value) noexcept : v(_mm_set1_epi32(value)) {}

    friend Int4 operator+(Int4 a, Int4 b) noexcept { return _mm_add_epi32(a.v, b.v); }
    friend Int4 operator-(Int4 a, Int4 b) noexcept { return _mm_sub_epi32(a.v, b.v); }
    friend Int4 operator&(Int4 a, Int4 b) noexcept { return _mm_and_si128(a.v, b.v); }
    friend Int4 operator|(Int4 a, Int4 b) noexcept { return _mm_or_si128(a.v, b.v); }
    friend Int4 operator^(Int4 a, Int4 b) noexcept { return _mm_xor_si128(a.v, b.v); }
    friend Int4 operator<<(Int4 a, int bits) noexcept { return _mm_slli_epi32(a.v, bits); }
    /// Arithmetic, as for std::int32_t.
    friend Int4 operator>>(Int4 a, int bits) noexcept { return _mm_srai_epi32(a.v, bits); }

    void store(std::int32_t* p) const noexcept { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
};

struct Float4 {
    __m128 v;

    Float4() noexcept : v(_mm_setzero_ps()) {}
    Float4(__m128 value) noexcept : v(value) {}
    explicit Float4(float value) noexcept : v(_mm_set1_ps(value)) {}
    Float4(float a, float b, float c, float d) noexcept : v(_mm_setr_ps(a, b, c, d)) {}

    static Float4 load(const float* p) noexcept { return _mm_loadu_ps(p); }
    void store(float* p) const noexcept { _mm_storeu_ps(p, v); }
    [[nodiscard]] float first() const noexcept { return _mm_cvtss_f32(v); }

    friend Float4 operator+(Float4 a, Float4 b) noexcept { return _mm_add_ps(a.v, b.v); }
    friend Float4 operator-(Float4 a, Float4 b) noexcept { return _mm_sub_ps(a.v, b.v); }
    friend Float4 operator*(Float4 a, Float4 b) noexcept { return _mm_mul_ps(a.v, b.v); }
    friend Float4 operator/(Float4 a, Float4 b) noexcept { return _mm_div_ps(a.v, b.v); }
    Float4& operator+=(Float4 b) noexcept { return *this = *this + b; }
    Float4& operator-=(Float4 b) noexcept { return *this = *this - b; }
    Float4& operator*=(Float4 b) noexcept { return *this = *this * b; }

    friend Float4 min(Float4 a, Float4 b) noexcept { return _mm_min_ps(a.v, b.v); }
    friend Float4 max(Float4 a, Float4 b) noexcept { return _mm_max_ps(a.v, b.v); }
    friend Float4 abs(Float4 a) noexcept { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a.v); }
    /// Each lane of `a` where `mask` is set, else of `b`; masks come from the comparisons.
    friend Float4 select(Float4 mask, Float4 a, Float4 b) noexcept {
        return _mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v));
    }
    friend Float4 operator<(Float4 a, Float4 b) noexcept { return _mm_cmplt_ps(a.v, b.v); }
    friend Float4 operator>(Float4 a, Float4 b) noexcept { return _mm_cmpgt_ps(a.v, b.v); }
    friend Float4 operator>=(Float4 a, Float4 b) noexcept { return _mm_cmpge_ps(a.v, b.v); }
    friend Float4 operator<=(Float4 a, Float4 b) noexcept { return _mm_cmple_ps(a.v, b.v); }
    /// Largest of the four lanes.
    [[nodiscard]] float maxLane() const noexcept {
        const __m128 pairs = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtss_f32(_mm_max_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2))));
    }
    /// Smallest of the four lanes.
    [[nodiscard]] float minLane() const noexcept {
        const __m128 pairs = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtss_f32(_mm_min_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2))));
    }
    [[nodiscard]] float sum() const noexcept {
        const __m128 pairs = _mm_add_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtss_f32(_mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2))));
    }
};

/// Two neighbouring floats from each of four places: p[0] of each into the lanes of `first`, p[1] into
/// those of `second`. One 64-bit load a place: the gather of a table that keeps pairs side by side.
inline void gatherPairs(const float* p0, const float* p1, const float* p2, const float* p3, Float4& first,
                        Float4& second) noexcept {
    const __m128 zero = _mm_setzero_ps();
    const __m128 a = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(p0));
    const __m128 b = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(p1));
    const __m128 c = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(p2));
    const __m128 d = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(p3));
    const __m128 ab = _mm_unpacklo_ps(a, b); // a0 b0 a1 b1
    const __m128 cd = _mm_unpacklo_ps(c, d); // c0 d0 c1 d1
    first = _mm_movelh_ps(ab, cd);
    second = _mm_movehl_ps(cd, ab);
}

/// Whether any lane of a comparison's mask is set.
inline bool any(Float4 mask) noexcept {
    return _mm_movemask_ps(mask.v) != 0;
}

/// The bits of each lane, and back.
inline Int4 bitsOf(Float4 x) noexcept {
    return _mm_castps_si128(x.v);
}
inline Float4 fromBits(Int4 bits) noexcept {
    return _mm_castsi128_ps(bits.v);
}

/// The nearest integer, ties to even (the processor's default rounding). Lanes outside the int32 range,
/// infinities and NaNs give INT32_MIN.
inline Int4 roundToInt(Float4 x) noexcept {
    return _mm_cvtps_epi32(x.v);
}
inline Float4 toFloat(Int4 n) noexcept {
    return _mm_cvtepi32_ps(n.v);
}

} // namespace kit::dsp
