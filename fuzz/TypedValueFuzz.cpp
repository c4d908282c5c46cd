// Typed values as a user types them into a parameter, and numbers as the state text reads and writes them:
// any bytes. The first three bytes pick the product and the parameter, the rest is the text.
// - A read value is within the parameter's range (whole for stepped ones), and its shown text reads back to
//   a value that shows the same text.
// - readLeadingNumber reads what strtod reads in the C locale, and formatNumber writes what snprintf writes.

#include "kit/NumberText.h"
#include "kit/ParamDef.h"
#include "varlok/effect/EffectParams.h"
#include "varlok/instrument/InstrumentParams.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fault(const char* what, std::string_view text, std::string_view detail = {}) {
    std::fprintf(stderr, "fault: %s\ntext: \"%.*s\"\n%.*s\n", what, static_cast<int>(text.size()),
                 text.data(), static_cast<int>(detail.size()), detail.data());
    std::abort();
}

bool sameNumber(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

void checkTyped(const kit::ParamDef& definition, std::string_view text) {
    const std::optional<double> value = definition.fromText(text);
    if (!value) {
        return;
    }
    if (!(*value >= definition.minimum && *value <= definition.maximum)) {
        fault("a typed value beyond the range", text, definition.key);
    }
    if (definition.stepped() && *value != std::round(*value)) {
        fault("a stepped parameter typed between its steps", text, definition.key);
    }
    const std::string shown = definition.toText(*value);
    const std::optional<double> again = definition.fromText(shown);
    if (!again) {
        fault("a shown text that does not read", text, shown);
    }
    if (definition.toText(*again) != shown) {
        fault("a shown text that reads as another value", text, shown + " / " + definition.toText(*again));
    }
}

/// readLeadingNumber against strtod in the C locale, for texts that strtod sees whole and that start
/// without the white space that strtod alone skips.
void checkReading(std::string_view text) {
    if (text.empty() || text.find('\0') != std::string_view::npos ||
        std::strchr(" \t\n\v\f\r", text[0]) != nullptr) {
        return;
    }
    const std::string terminated(text);
    char* end = nullptr;
    const double expected = std::strtod(terminated.c_str(), &end);
    const auto consumed = static_cast<std::size_t>(end - terminated.c_str());
    std::string_view rest;
    const std::optional<double> read = kit::readLeadingNumber(text, true, &rest);
    if (consumed == 0) {
        if (read) {
            fault("a number where strtod reads none", text);
        }
        return;
    }
    if (!read) {
        fault("no number where strtod reads one", text);
    }
    if (!sameNumber(*read, expected) || text.size() - rest.size() != consumed) {
        fault("a number other than strtod's", text);
    }
    if (text[0] == '+' && kit::readLeadingNumber(text, false)) {
        fault("a plus read where none is allowed", text);
    }
}

/// formatNumber against snprintf, in the formats that parameters and states use.
void checkWriting(double value) {
    static constexpr const char* formats[]{"%.17g",  "%+.1f dB", "%.0f %%", "%.2f kHz", "%.0f Hz",
                                           "%.2f s", "L%.0f",    "%.2f",    "%.5g",     "%.3e"};
    for (const char* format : formats) {
        char expected[32];
        std::snprintf(expected, sizeof expected, format, value);
        const std::string written = kit::formatNumber(format, value);
        if (written != expected) {
            fault("a number written other than snprintf writes it", format, written + " / " + expected);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::span<const kit::ParamDef> instrument = qov::varlok::instrumentParams();
    const std::span<const kit::ParamDef> effect = qov::varlok::effectParams();
    const std::span<const kit::ParamDef> table = (data[0] & 1) != 0 ? effect : instrument;
    const std::size_t index = (std::size_t{data[1]} | std::size_t{data[2]} << 8) % table.size();
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

    checkTyped(table[index], text);
    checkReading(text);
    if (size >= 3 + sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data + 3, sizeof value);
        checkWriting(value);
    }
    return 0;
}
