#pragma once

#include "kit/Process.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kit {

/// A ring of 1 ms columns (minimum, maximum, song position) that the audio thread fills and the editor's
/// traces read without locks: a column is complete before the counter that covers it grows.
class ScopeBuffer {
public:
    static constexpr std::size_t columnCount = 8192;

    struct Column {
        float minimum = 0;
        float maximum = 0;
        double beats = -1; ///< the column's start in song beats; -1 while the transport was stopped
    };

    /// [main-thread] The rate and a column length of 1 ms; the columns and the counter stay.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Adds n stereo samples, summarised as their mean.
    void write(const float* left, const float* right, std::uint32_t n, const Transport& transport) noexcept;
    /// [audio-thread] Adds n samples that are already the means, for a writer that keeps them for a ring too.
    void writeMono(const float* mono, std::uint32_t n, const Transport& transport) noexcept;

    /// [any-thread] How many columns were ever completed; column k lives at index k & (columnCount - 1).
    [[nodiscard]] std::uint64_t columnsWritten() const noexcept {
        return written_.load(std::memory_order_acquire);
    }
    [[nodiscard]] Column column(std::uint64_t k) const noexcept;
    [[nodiscard]] double sampleRate() const noexcept { return sampleRateHz_; }
    [[nodiscard]] std::uint32_t columnLength() const noexcept { return columnLength_; }

private:
    struct AtomicColumn {
        std::atomic<float> minimum{0};
        std::atomic<float> maximum{0};
        std::atomic<double> beats{-1};
    };

    std::array<AtomicColumn, columnCount> columns_{};
    std::atomic<std::uint64_t> written_{0};
    double sampleRateHz_ = 48000;
    std::uint32_t columnLength_ = 48;
    std::uint32_t openSamples_ = 0;
    float openMinimum_ = 0;
    float openMaximum_ = 0;
};

/// The newest 65536 mono samples, (left + right) / 2, for the editor's traces.
class SampleRing {
public:
    static constexpr std::size_t capacity = 65536;

    void prepare(double sampleRateHz) noexcept { sampleRateHz_ = sampleRateHz; }

    /// [audio-thread]
    void write(const float* left, const float* right, std::uint32_t n) noexcept;
    /// [audio-thread] n samples that are already the means.
    void writeMono(const float* mono, std::uint32_t n) noexcept;

    /// [any-thread] Sample k lives at index k & (capacity - 1); a reader keeps a copied range only while the
    /// count has not moved past it by a whole ring.
    [[nodiscard]] std::uint64_t samplesWritten() const noexcept {
        return written_.load(std::memory_order_acquire);
    }
    [[nodiscard]] float sample(std::uint64_t k) const noexcept {
        return samples_[k & (capacity - 1)].load(std::memory_order_relaxed);
    }
    [[nodiscard]] double sampleRate() const noexcept { return sampleRateHz_; }

private:
    static void storeRun(std::atomic<float>* to, const float* from, std::size_t count) noexcept;

    std::array<std::atomic<float>, capacity> samples_{};
    std::atomic<std::uint64_t> written_{0};
    double sampleRateHz_ = 48000;
};

} // namespace kit
