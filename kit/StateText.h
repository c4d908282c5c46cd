#pragma once

#include "kit/ParamStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace kit {

/// The first line of every state text; a reader takes any text whose first 11 bytes are these.
inline constexpr std::string_view stateHeader = "kit-state 1";

/// A numeric entry beyond the parameters, such as "ui.zoom".
struct StateValue {
    std::string key;
    double value = 0;
};

/// A text entry, written as "text.<key>=<text>"; the text holds no LF (see `escapeText`).
struct StateText {
    std::string key;
    std::string text;
};

/// The state text: the header, one line per parameter in table order, the values, then the texts.
/// Numbers are written as "%.17g" whatever the host's locale, so every double reads back exactly.
std::string writeState(const ParamStore& params, const std::vector<StateValue>& values,
                       const std::vector<StateText>& texts);

/// Appends "key=<%.17g of value>" and LF.
void appendStateNumber(std::string& out, std::string_view key, double value);

/// Reads a state text. False, with nothing changed, when the header is missing. Otherwise known parameter
/// keys set their values (clamped), other numeric keys land in `values` (cleared first) and "text." lines
/// are appended to `texts` when given. Lines whose number is missing or NaN are skipped.
/// Parameters are set only after the whole text has been read, so a failure part-way changes nothing.
bool readState(std::string_view text, ParamStore& params, std::vector<StateValue>& values,
               std::vector<StateText>* texts);

/// Backslash becomes two, LF becomes backslash-n, CR is dropped: a whole state kept on one line.
std::string escapeText(std::string_view text);
std::string unescapeText(std::string_view text);

} // namespace kit
