/*
 * Converts a parameter's plain value to a 0..1 position or a display text, and back. Values are
 * clamped before they are converted, and positions and typed numbers are clamped on the way back.
 * Text is written in the unit's own style and read after white space and case are folded away, so
 * "1.50 kHz" reads back as 1500.
 */
#include "kit/ParamDef.h"

#include "kit/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

double roundHalfAway(double value) noexcept {
    return std::round(value);
}

/// A value that two decimals show from 0.01 to 0.99: "%.0f" would read 0 (or 1 for 0.5) and lie. Decided
/// on the formatted text itself, so that the rule and what is shown never disagree; a value that shows
/// as 0.00 is 0 to the reader as well, and shows as "0".
bool isBelowOne(double value) {
    // 0.996 gives "1.00" here and is not below one, so the caller's "%.0f" shows it as 1.
    const std::string twoDecimals = formatNumber("%.2f", value);
    return value > 0 && twoDecimals.starts_with("0.") && twoDecimals != "0.00";
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

} // namespace

double ParamDef::clamp(double value) const noexcept {
    // NaN goes first: comparisons with it are false, so std::clamp would hand it through
    // unchanged.
    if (std::isnan(value)) {
        return minimum;
    }
    const double limited = std::clamp(value, minimum, maximum);
    return stepped() ? roundHalfAway(limited) : limited;
}

double ParamDef::normalize(double plain) const noexcept {
    const double v = clamp(plain);
    // Equal ratios take equal distances: from 20 to 20000, the value 200 lies at log(10) /
    // log(1000), a third of the way. This needs a minimum above zero.
    if (logarithmic) {
        return std::log(v / minimum) / std::log(maximum / minimum);
    }
    return (v - minimum) / (maximum - minimum);
}

double ParamDef::denormalize(double position) const noexcept {
    const double p = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
    const double plain =
        logarithmic ? minimum * std::pow(maximum / minimum, p) : minimum + (maximum - minimum) * p;
    // Clamping again also snaps stepped parameters: on a linear range of 0 to 4, position 0.6
    // gives 2.4 and then 2.
    return clamp(plain);
}

std::string ParamDef::toText(double value) const {
    const double v = clamp(value);
    switch (unit) {
    case ParamUnit::Decibels:
        if (minusInfinity && v <= minimum) {
            return "-inf dB";
        }
        // Such values would otherwise print with a sign, as "+0.0 dB" or "-0.0 dB".
        if (std::abs(v) < 0.05) {
            return "0.0 dB";
        }
        return formatNumber("%+.1f dB", v);
    case ParamUnit::Percent:
        return formatNumber("%.0f %%", v);
    case ParamUnit::Hertz:
        if (isBelowOne(v)) {
            return formatNumber("%.2f Hz", v);
        }
        // The rounded value picks the unit, so 999.6 shows as "1.00 kHz" and not as "1000 Hz".
        return roundHalfAway(v) < 1000 ? formatNumber("%.0f Hz", v) : formatNumber("%.2f kHz", v / 1000);
    case ParamUnit::Milliseconds:
        if (isBelowOne(v)) {
            return formatNumber("%.2f ms", v);
        }
        return roundHalfAway(v) < 1000 ? formatNumber("%.0f ms", v) : formatNumber("%.2f s", v / 1000);
    case ParamUnit::Pan:
        if (std::abs(v) < 0.5) {
            return "C";
        }
        return v < 0 ? formatNumber("L%.0f", std::abs(v)) : formatNumber("R%.0f", v);
    case ParamUnit::OnOff:
        return v > 0.5 ? "On" : "Off";
    case ParamUnit::Choice:
        // v is whole and within the range; compare as double so no conversion can leave the size type.
        if (v >= 0 && v < static_cast<double>(choices.size())) {
            return std::string(choices[static_cast<std::size_t>(v)]);
        }
        return formatNumber("%.0f", v);
    case ParamUnit::Plain:
        break;
    }
    return formatNumber("%.2f", v);
}

std::optional<double> ParamDef::fromText(std::string_view text) const {
    // The views used below, the suffix among them, point into this string, so it has to outlive
    // them.
    const std::string f = foldText(text);
    if (f.empty()) {
        return std::nullopt;
    }
    const auto readNumber = [&](std::string_view digits, std::string_view* suffix) -> std::optional<double> {
        const std::optional<double> number = readLeadingNumber(digits, true, suffix);
        // NaN is refused here because clamp would turn it into the minimum. An infinity passes and
        // ends at one of the limits.
        if (!number || std::isnan(*number)) {
            return std::nullopt;
        }
        return number;
    };
    switch (unit) {
    case ParamUnit::OnOff:
        if (f == "on" || f == "1") {
            return 1.0;
        }
        if (f == "off" || f == "0") {
            return 0.0;
        }
        return std::nullopt;
    case ParamUnit::Choice:
        // Names win over numbers: with a choice called "4" at index 1, the text "4" gives 1. Text
        // that matches no name is read as an index below.
        for (std::size_t i = 0; i < choices.size(); ++i) {
            if (foldText(choices[i]) == f) {
                return static_cast<double>(i);
            }
        }
        break;
    case ParamUnit::Decibels:
        if (startsWith(f, "-inf")) {
            return minimum;
        }
        break;
    case ParamUnit::Pan:
        if (f == "c") {
            return 0.0;
        }
        // "L30" becomes -30 and "R30" becomes 30, the reverse of toText. A number without a letter
        // is read below with its own sign.
        if (f[0] == 'l' || f[0] == 'r') {
            const std::optional<double> number = readNumber(std::string_view(f).substr(1), nullptr);
            if (!number) {
                return std::nullopt;
            }
            return clamp(f[0] == 'l' ? -*number : *number);
        }
        break;
    default:
        break;
    }
    // Whatever follows the number is ignored, except for the two suffixes that scale it: "5 ms"
    // stays 5 because its suffix starts with "m".
    std::string_view suffix;
    std::optional<double> number = readNumber(f, &suffix);
    if (!number) {
        return std::nullopt;
    }
    // "2k" in hertz and "1.5 s" in milliseconds.
    if ((unit == ParamUnit::Hertz && startsWith(suffix, "k")) ||
        (unit == ParamUnit::Milliseconds && startsWith(suffix, "s"))) {
        *number *= 1000;
    }
    return clamp(*number);
}

// The first definition with the id wins. The pointer leads into the caller's array and is valid
// only as long as that is.
const ParamDef* findParamDef(std::span<const ParamDef> definitions, ParamId id) noexcept {
    const auto found = std::ranges::find(definitions, id, &ParamDef::id);
    return found == definitions.end() ? nullptr : &*found;
}

} // namespace kit
