/*
 * Holds a stereo signal as two separate sample vectors, and takes its length from the left one
 * alone.
 */
#pragma once

#include <cstddef>
#include <vector>

namespace testhost {

/// Two channels of equal length.
struct Stereo {
    std::vector<float> left;
    std::vector<float> right;

    Stereo() = default;
    explicit Stereo(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    [[nodiscard]] std::size_t frames() const noexcept { return left.size(); }
};

} // namespace testhost
