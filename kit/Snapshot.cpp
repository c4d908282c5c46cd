/*
 * Splits a state text into parameter lines and keyed texts, and joins them again. Both make and
 * parse pass each text through one lookup in an optional base snapshot, so successive snapshots
 * share a single string for an unchanged text, and sameTexts can settle such a pair by pointer.
 * The joined text puts parameters first, so text lines that stood between them move to the end;
 * the preset name is not part of it.
 */
#include "kit/Snapshot.h"

#include <utility>

namespace kit {
namespace {

constexpr std::string_view textPrefix = "text.";

/// The base's string for this entry when it holds the same key with an equal text, else a new string.
std::shared_ptr<const std::string> sharedWithBase(std::string_view key, std::string text,
                                                  const Snapshot* base) {
    // The strings are const and reference-counted, so a shared one cannot change under another
    // snapshot and stays alive after the base is gone.
    if (base != nullptr) {
        for (const SharedText& entry : base->texts) {
            if (entry.key == key && entry.text != nullptr && *entry.text == text) {
                return entry.text;
            }
        }
    }
    return std::make_shared<const std::string>(std::move(text));
}

} // namespace

Snapshot Snapshot::make(std::string paramsText, const std::vector<StateText>& texts, std::string presetName,
                        const Snapshot* base) {
    Snapshot snapshot{.paramsText = std::move(paramsText), .texts = {}, .presetName = std::move(presetName)};
    snapshot.texts.reserve(texts.size());
    for (const StateText& entry : texts) {
        snapshot.texts.push_back({entry.key, sharedWithBase(entry.key, entry.text, base)});
    }
    return snapshot;
}

Snapshot Snapshot::parse(std::string_view fullText, const Snapshot* base) {
    Snapshot snapshot;
    while (!fullText.empty()) {
        const std::size_t end = fullText.find('\n');
        const std::string_view line = fullText.substr(0, end);
        fullText = end == std::string_view::npos ? std::string_view{} : fullText.substr(end + 1);

        const std::size_t equals = line.find('=');
        // Splits at the first '=', so "text.kick=a|QQ==" gives the key "kick" and the text
        // "a|QQ==" with its own '=' signs intact. The prefix holds no '=', so the key length
        // cannot drop below zero; a prefixed line without '=' stays with the parameters.
        if (line.starts_with(textPrefix) && equals != line.npos) {
            std::string key(line.substr(textPrefix.size(), equals - textPrefix.size()));
            std::shared_ptr<const std::string> text =
                sharedWithBase(key, std::string(line.substr(equals + 1)), base);
            snapshot.texts.push_back({std::move(key), std::move(text)});
        } else {
            snapshot.paramsText.append(line);
            // Ends an unterminated last line as well, because toText appends the first text entry
            // with no separator of its own.
            snapshot.paramsText.push_back('\n');
        }
    }
    return snapshot;
}

std::string Snapshot::toText() const {
    std::string text = paramsText;
    for (const SharedText& entry : texts) {
        text.append(textPrefix).append(entry.key).push_back('=');
        if (entry.text != nullptr) {
            text.append(*entry.text);
        }
        text.push_back('\n');
    }
    return text;
}

std::vector<StateText> Snapshot::textList() const {
    std::vector<StateText> list;
    list.reserve(texts.size());
    for (const SharedText& entry : texts) {
        list.push_back({entry.key, entry.text != nullptr ? *entry.text : std::string{}});
    }
    return list;
}

bool Snapshot::sameTexts(const Snapshot& other) const {
    if (texts.size() != other.texts.size()) {
        return false;
    }
    // Entries are compared by position, so the same texts in another order count as different; a
    // null text equals an empty one.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const SharedText& mine = texts[i];
        const SharedText& theirs = other.texts[i];
        if (mine.key != theirs.key) {
            return false;
        }
        if (mine.text == theirs.text) {
            continue; // one string: equal without reading it
        }
        const std::string_view myText =
            mine.text != nullptr ? std::string_view(*mine.text) : std::string_view{};
        const std::string_view theirText =
            theirs.text != nullptr ? std::string_view(*theirs.text) : std::string_view{};
        if (myText != theirText) {
            return false;
        }
    }
    return true;
}

} // namespace kit
