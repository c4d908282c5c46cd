#pragma once

#include "kit/ParamDef.h"

#include <atomic>
#include <memory>
#include <span>

namespace kit {

/// The current plain value of every parameter of a product's table.
///
/// Values cross threads: the main thread (editor, state, presets) and the audio thread (host events) both
/// write, the audio thread reads. Each value is a relaxed atomic, so a reader sees the old or the new value
/// and never a torn one; nothing orders one parameter against another.
class ParamStore {
public:
    /// [main-thread] Keeps the span (not a copy) and starts every value at its default.
    explicit ParamStore(std::span<const ParamDef> definitions);

    [[nodiscard]] std::span<const ParamDef> definitions() const noexcept { return definitions_; }
    [[nodiscard]] std::size_t size() const noexcept { return definitions_.size(); }
    /// The definition with that id, or null.
    [[nodiscard]] const ParamDef* definition(ParamId id) const noexcept;

    /// [any-thread] The current value; 0 for an id that no definition has.
    [[nodiscard]] double value(ParamId id) const noexcept;
    /// [any-thread] Stores the clamped value. False, and nothing stored, for an unknown id or NaN.
    bool setValue(ParamId id, double value) noexcept;

private:
    [[nodiscard]] std::ptrdiff_t indexOf(ParamId id) const noexcept;

    std::span<const ParamDef> definitions_;
    std::unique_ptr<std::atomic<double>[]> values_;
};

} // namespace kit
