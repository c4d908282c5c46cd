#pragma once

// The one small vector type of the DSP code: four floats in an SSE register. SSE2 is part of baseline
// x86-64, so nothing here needs a newer processor.

#include <emmintrin.h>

namespace kit::dsp {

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
    /// Largest of the four lanes.
    [[nodiscard]] float maxLane() const noexcept {
        const __m128 pairs = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtss_f32(_mm_max_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2))));
    }
    [[nodiscard]] float sum() const noexcept {
        const __m128 pairs = _mm_add_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtss_f32(_mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2))));
    }
};

} // namespace kit::dsp
