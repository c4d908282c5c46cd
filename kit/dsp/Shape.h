#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit {

enum class ShapeMode : std::uint32_t { Curve = 0, Steps = 1 };

/// One corner of a curve shape. The tension bends the segment that starts here: 0 is a straight line,
/// positive rises early, negative rises late.
struct ShapePoint {
    float x = 0;
    float y = 0;
    float tension = 0;
};

/// A function over 0..1 with values in 0..1, drawn by hand: either a curve through 2 to 128 points with a
/// tension per segment, or a row of 1 to 64 equal-width steps. A plain value, copied whole; its owners render
/// it into tables for the audio thread, which never reads a shape.
///
/// Every edit keeps the invariants: the first point at x = 0, the last at x = 1, x rising from point to point
/// and neighbours at least `minPointGap` apart. Edits that would break them are refused silently. Steps
/// beyond the step count keep their levels, so halving and doubling again gives them back.
///
/// [main-thread] Not thread-safe.
struct Shape {
    static constexpr std::size_t maxPoints = 128;
    static constexpr std::size_t maxSteps = 64;
    static constexpr std::size_t renderPoints = 2048;
    static constexpr float minPointGap = 0.0005f;

    ShapeMode mode = ShapeMode::Curve;
    std::array<ShapePoint, maxPoints> points{};
    std::size_t pointCount = 2;
    std::array<float, maxSteps> steps{};
    std::size_t stepCount = 16;

    Shape() { reset(); }

    /// A curve from (0, 0) to (1, 1) rising early (tension 0.5), and sixteen steps at 1.
    void reset();

    /// The value at x (limited to 0..1) in the current mode.
    [[nodiscard]] float valueAt(float x) const;
    /// out[i] = valueAt((i + 0.5) / 2048).
    void render(std::span<float, renderPoints> out) const;

    /// The new point's index, or -1 when the shape is full or x lies within `minPointGap` of a neighbour.
    /// The split segment keeps its tension on both sides.
    int addPoint(float x, float y);
    /// The first and the last point move only up and down; the others stay between their neighbours.
    void movePoint(std::size_t index, float x, float y);
    /// Nothing for the first or last point.
    void removePoint(std::size_t index);
    void setTension(std::size_t index, float tension);
    /// One step of freehand drawing, from the previous pointer x to the current one: the inner points passed
    /// over are removed and a point (toX, y) joins the others with straight segments. The point that the
    /// previous step placed at fromX stays, or a stroke would erase itself as it goes.
    void removePointsBetween(float fromX, float toX, float y);

    void setStep(std::size_t index, float level);
    /// Every level twice (a b c becomes a a b b c c); refused above 32 steps.
    bool doubleSteps();
    /// Every other level (an odd count loses its last); refused at 1 step.
    bool halveSteps();

    /// "curve;" or "steps;", the points as x,y,tension, ";", the step levels; numbers as "%.5g".
    [[nodiscard]] std::string toText() const;
    /// Takes the text form; false, with the shape unchanged, for anything malformed.
    bool parse(std::string_view text);
};

} // namespace kit
