/*
 * Keeps the lists of routes and links, works out how far they can push a parameter, and converts
 * them to and from the state text. The text names parameters by key, while the entries in memory
 * hold an id and a table index, so both directions go through ModTargets. Parsing resolves each
 * key once and stores the index in the entry, which therefore fits only the definition table it
 * was parsed against.
 */
#include "kit/dsp/ModMatrix.h"

#include "kit/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kit {

// Keeps only a view of the definitions, so the table must outlive this object. The lookup vector
// has a slot for every id up to the largest, -1 where no definition has that id, which makes
// indexOf a single array read.
ModTargets::ModTargets(std::span<const ParamDef> definitions, ParamId firstModId, std::int32_t macroCount)
    : definitions_(definitions), firstModId_(firstModId), macroCount_(macroCount) {
    ParamId largest = 0;
    for (const ParamDef& def : definitions) {
        largest = std::max(largest, def.id);
    }
    indexById_.assign(definitions.empty() ? 0 : static_cast<std::size_t>(largest) + 1, -1);
    // The first definition with an id wins, as the store's lookup does.
    for (std::size_t i = definitions.size(); i-- > 0;) {
        indexById_[definitions[i].id] = static_cast<std::int32_t>(i);
    }
}

const ParamDef* ModTargets::findKey(std::string_view key) const noexcept {
    // A linear search by text; the pointer it returns points into the definition table itself.
    const auto found = std::ranges::find(definitions_, key, &ParamDef::key);
    return found == definitions_.end() ? nullptr : &*found;
}

bool ModMatrix::hasRoute(std::uint8_t source, ParamId param) const noexcept {
    return std::ranges::any_of(activeRoutes(),
                               [&](const ModRoute& r) { return r.source == source && r.param == param; });
}

bool ModMatrix::hasLink(std::int32_t macro, ParamId param) const noexcept {
    return std::ranges::any_of(activeLinks(),
                               [&](const MacroLink& l) { return l.macro == macro && l.param == param; });
}

bool ModMatrix::addRoute(const ModRoute& route) noexcept {
    // The fixed arrays never grow: a full list is left as it was and the caller learns of it from
    // the result.
    if (routeCount >= maxRoutes) {
        return false;
    }
    routes[static_cast<std::size_t>(routeCount++)] = route;
    return true;
}

bool ModMatrix::addLink(const MacroLink& link) noexcept {
    if (linkCount >= maxLinks) {
        return false;
    }
    links[static_cast<std::size_t>(linkCount++)] = link;
    return true;
}

ModSpan ModMatrix::span(ParamId param) const noexcept {
    ModSpan reach;
    for (const ModRoute& route : activeRoutes()) {
        if (route.param != param) {
            continue;
        }
        reach.any = true;
        // Contributions add up without a limit. An LFO route of amount -0.3 gives -0.3 and 0.3; a
        // link from 0.1 to 0.5 then makes the reach -0.2 to 0.8. A source number outside the known
        // ones counts as unipolar.
        if (route.source < modSourceCount && isBipolar(static_cast<ModSource>(route.source))) {
            reach.down -= std::abs(route.amount);
            reach.up += std::abs(route.amount);
        } else {
            reach.down += std::min(0.0f, route.amount);
            reach.up += std::max(0.0f, route.amount);
        }
    }
    for (const MacroLink& link : activeLinks()) {
        if (link.param != param) {
            continue;
        }
        reach.any = true;
        reach.down += std::min(link.from, link.to);
        reach.up += std::max(link.from, link.to);
    }
    return reach;
}

// --- State text ------------------------------------------------------------------------------------------

namespace {

std::string_view keyOf(const ModTargets& targets, ParamId param) {
    const std::int32_t index = targets.indexOf(param);
    return index < 0 ? std::string_view{} : targets.definitions()[static_cast<std::size_t>(index)].key;
}

/// The state text's plain number reader; anything unreadable or not finite counts as 0.
double readField(std::string_view field) {
    const std::optional<double> number = readLeadingNumber(field, false);
    return number && std::isfinite(*number) ? *number : 0.0;
}

float readUnit(std::string_view field) {
    return static_cast<float>(std::clamp(readField(field), -1.0, 1.0));
}

/// The whole part, or nothing outside -2^31..2^31 (where it could not name anything anyway).
std::optional<std::int64_t> wholePart(double value) {
    // Written as a negated comparison so that NaN is turned away too, before the cast to an
    // integer.
    if (!(std::abs(value) < 2147483648.0)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::trunc(value));
}

/// Splits `text` at `separator`, calling `take` for every piece, empty ones included.
template <class Take> void forEachField(std::string_view text, char separator, Take&& take) {
    // Even an empty text yields one empty piece. The callback returns false to stop early; after
    // the last piece its answer no longer matters.
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = text.find(separator, begin);
        if (end == std::string_view::npos) {
            take(text.substr(begin));
            return;
        }
        if (!take(text.substr(begin, end - begin))) {
            return;
        }
        begin = end + 1;
    }
}

} // namespace

std::string ModMatrix::toText(const ModTargets& targets) const {
    std::string text;
    const auto separate = [&] {
        if (!text.empty()) {
            text += ';';
        }
    };
    // Amounts keep four significant digits, so 0.123456 comes back as 0.1235 after a save and
    // load.
    for (const ModRoute& route : activeRoutes()) {
        separate();
        text += "s,";
        text += route.source < modSourceCount ? modSourceKeys[route.source] : std::string_view{};
        text += ',';
        text += keyOf(targets, route.param);
        text += formatNumber(",%.4g", static_cast<double>(route.amount));
        text += formatNumber(",%.0f", static_cast<double>(route.curve));
    }
    for (const MacroLink& link : activeLinks()) {
        separate();
        // Macros count from 0 in memory and from 1 in the text; parse subtracts the 1 again.
        text += formatNumber("m,%.0f,", static_cast<double>(link.macro) + 1);
        text += keyOf(targets, link.param);
        text += formatNumber(",%.4g", static_cast<double>(link.from));
        text += formatNumber(",%.4g", static_cast<double>(link.to));
    }
    return text;
}

void ModMatrix::parse(std::string_view text, const ModTargets& targets) {
    // Appends to the lists, so a caller that wants to replace them must clear the matrix first.
    // The callback returns true for skipped records as well, because one bad record must not end
    // the reading of those after it.
    forEachField(text, ';', [&](std::string_view record) {
        std::array<std::string_view, 5> fields{};
        std::size_t count = 0;
        forEachField(record, ',', [&](std::string_view field) {
            fields[count++] = field;
            // Stops after the fifth field, which keeps count inside the array; further fields in
            // the record are ignored.
            return count < fields.size();
        });
        if (count < fields.size()) {
            return true;
        }
        const ParamDef* target = targets.findKey(fields[2]);
        if (target == nullptr || !targets.accepts(target->id) || fields[0].size() != 1) {
            return true;
        }
        const auto index = static_cast<std::uint32_t>(targets.indexOf(target->id));
        if (fields[0] == "s" && routeCount < maxRoutes) {
            // The position in the key array becomes the source number, so the array must keep the
            // order of ModSource.
            const auto source = std::ranges::find(modSourceKeys, fields[1]);
            // An unreadable curve counts as 0 and the route is kept as Linear, while a curve of 4
            // or more drops the route.
            const std::optional<std::int64_t> curve = wholePart(readField(fields[4]));
            if (source != modSourceKeys.end() && curve && *curve >= 0 && *curve < modCurveCount) {
                addRoute({.source = static_cast<std::uint8_t>(source - modSourceKeys.begin()),
                          .param = target->id,
                          .amount = readUnit(fields[3]),
                          .curve = static_cast<std::uint8_t>(*curve),
                          .index = index});
            }
        } else if (fields[0] == "m" && linkCount < maxLinks) {
            const std::optional<std::int64_t> number = wholePart(readField(fields[1]));
            // Macro "3" becomes 2. An unreadable number reads as 0, becomes -1 and drops the link.
            if (number && *number - 1 >= 0 && *number - 1 < targets.macroCount()) {
                addLink({.macro = static_cast<std::int32_t>(*number - 1),
                         .param = target->id,
                         .from = readUnit(fields[3]),
                         .to = readUnit(fields[4]),
                         .index = index});
            }
        }
        return true;
    });
}

} // namespace kit
