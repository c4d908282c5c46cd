/*
 * Writes parameters, extra numbers and texts as lines of key=value under a header, and reads them
 * back. The reader sorts each line by its key and gathers the results in local lists before it
 * touches its outputs. A line ends at LF, so a text with line breaks has to go through escapeText
 * before writeState and through unescapeText after readState; neither of the two does this itself.
 */
#include "kit/StateText.h"

#include "kit/NumberText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit {

namespace {

/// A value's longest leading decimal or exponent form; the state never holds hexadecimal, so "0x10" reads
/// as its leading "0".
std::optional<double> readStateNumber(std::string_view value) {
    const std::string_view digits = value.starts_with('-') ? value.substr(1) : value;
    // The sign is set aside first so that "-0x10" is caught as well; it gives -0.0.
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        return value.starts_with('-') ? -0.0 : 0.0;
    }
    return readLeadingNumber(value, false);
}

} // namespace

void appendStateNumber(std::string& out, std::string_view key, double value) {
    out.append(key);
    out += '=';
    out += formatNumber("%.17g", value);
    out += '\n';
}

std::string writeState(const ParamStore& params, const std::vector<StateValue>& values,
                       const std::vector<StateText>& texts) {
    std::string out(stateHeader);
    out += '\n';
    for (const ParamDef& definition : params.definitions()) {
        appendStateNumber(out, definition.key, params.value(definition.id));
    }
    for (const StateValue& value : values) {
        appendStateNumber(out, value.key, value.value);
    }
    // Keys and texts go in as they are: an LF inside one would end its line, and readState would
    // take the rest for another entry.
    for (const StateText& text : texts) {
        out += "text.";
        out += text.key;
        out += '=';
        out += text.text;
        out += '\n';
    }
    return out;
}

bool readState(std::string_view text, ParamStore& params, std::vector<StateValue>& values,
               std::vector<StateText>* texts) {
    if (text.size() < stateHeader.size() || text.substr(0, stateHeader.size()) != stateHeader) {
        return false;
    }
    // Everything is gathered first and applied at the end: a text that runs us out of memory part-way
    // leaves the store as it was.
    std::vector<std::pair<ParamId, double>> paramValues;
    std::vector<StateValue> readValues;
    std::vector<StateText> readTexts;
    const std::size_t firstBreak = text.find('\n');
    // The rest of the first line is skipped unread. A header without LF leaves no lines to read,
    // yet the call succeeds and empties `values`.
    std::size_t position = firstBreak == std::string_view::npos ? text.size() : firstBreak + 1;
    while (position < text.size()) {
        // npos is the largest size_t, so min turns a missing LF into the end of the text and the
        // last line needs none.
        const std::size_t lineEnd = std::min(text.find('\n', position), text.size());
        std::string_view line = text.substr(position, lineEnd - position);
        position = lineEnd + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Only the first '=' splits, so "text.a=b=c" gives key "a" and text "b=c".
        const std::size_t equals = line.find('=');
        if (line.empty() || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        // Taken out before the number is read even when `texts` is null, or "text.a=5" would land
        // in `values`.
        if (key.size() >= 5 && key.substr(0, 5) == "text.") {
            if (texts != nullptr) {
                readTexts.push_back({std::string(key.substr(5)), std::string(value)});
            }
            continue;
        }
        const std::optional<double> number = readStateNumber(value);
        if (!number || std::isnan(*number)) {
            continue;
        }
        const auto definitions = params.definitions();
        const auto found = std::ranges::find(definitions, key, &ParamDef::key);
        if (found != definitions.end()) {
            paramValues.emplace_back(found->id, *number);
        } else {
            readValues.push_back({std::string(key), *number});
        }
    }
    // This insert may allocate, so it runs while `values` and the parameters are still untouched.
    if (texts != nullptr) {
        texts->insert(texts->end(), std::make_move_iterator(readTexts.begin()),
                      std::make_move_iterator(readTexts.end()));
    }
    values = std::move(readValues);
    for (const auto& [id, number] : paramValues) {
        params.setValue(id, number);
    }
    return true;
}

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        // Doubling keeps a backslash followed by the letter n apart from an escaped LF.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string unescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Pairs are consumed from the left. A backslash before any character but n yields that
        // character, and one at the very end stays.
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace kit
