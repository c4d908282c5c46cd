#pragma once

#include "kit/Wav.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kit {

/// [main-thread] The audio at another rate, by Kaiser-windowed sinc interpolation (32 zero crossings a side).
/// Equal rates, or a rate of 0 or less (or not finite), return a copy unchanged.
SampleData resample(const SampleData& data, double targetRate);

/// One channel at `ratio` = target rate / source rate, `outputLength` samples long; silence unless the ratio
/// is finite and above 0.
std::vector<float> resampleChannel(std::span<const float> samples, double ratio, std::uint64_t outputLength);

/// [any-thread] The shared kernel table: 16386 values of sinc x Kaiser at arguments k / 512, built once.
std::span<const float> sincKernelTable();

/// The modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x) noexcept;

} // namespace kit
