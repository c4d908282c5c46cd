/*
 * Shows a file's name, a hint or the last failure, and hands a path from a click or a drop to the
 * owner's load function. Both routes end in keepAnswer, which overwrites one shared error string,
 * so a success clears the failure before it. A drop is checked for count and extension in
 * acceptsFiles, while the dialog is given the filter itself. The name is asked from the owner at
 * each draw and not stored here.
 */
#include "kit/ui/widgets/FileSlot.h"

#include "kit/NumberText.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"

#include <algorithm>
#include <utility>

namespace kit::ui {

namespace {

constexpr float radius = 4;
constexpr float textInset = 8;
constexpr std::string_view emptyHint = "DROP OR CLICK";

/// The lower-cased extension with its dot, or empty. Both separators count, whatever the platform.
std::string extensionOf(const std::filesystem::path& path) {
    // In UTF-8 the bytes of a multi-byte character are never ASCII, so the searches for separators
    // and dots cannot hit the middle of one. The views below point into this string, so it has to
    // stay alive until the return.
    const std::u8string utf8 = path.u8string();
    const std::string_view whole(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    const std::size_t slash = whole.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // The last dot counts: "a.tar.gz" gives ".gz", and ".wav" gives ".wav" although nothing
    // precedes the dot. "Kick." gives a lone ".", which only the any-extension patterns match.
    if (dot == std::string_view::npos || name == "." || name == "..") {
        return {};
    }
    return lowerAscii(name.substr(dot));
}

/// The loader's answer as the text the slot shows: its message, or nothing after a success.
void keepAnswer(std::string& error, const FileSlot::LoadFunction& load, const std::filesystem::path& path) {
    // An empty load function is not called; a default Result stands in for its answer.
    const Result<void> loaded = load ? load(path) : Result<void>{};
    error = loaded ? std::string() : loaded.error();
}

} // namespace

bool extensionMatches(const std::filesystem::path& path, std::string_view patterns) {
    const std::string extension = extensionOf(path);
    if (extension.empty()) {
        return false;
    }
    std::size_t start = 0;
    // With "*.wav;*.mp3" (11 characters) the first pass takes 0 to 5, the second 6 to 11, and
    // start becomes 12, which ends the loop. The min turns a missing ';' into the end of the text.
    // An empty list or a trailing ';' yields an empty pattern, which matches nothing because the
    // extension is not empty here.
    while (start <= patterns.size()) {
        const std::size_t end = std::min(patterns.find(';', start), patterns.size());
        std::string_view pattern = patterns.substr(start, end - start);
        if (pattern.starts_with('*')) {
            pattern.remove_prefix(1);
        }
        // "." is any extension, and so is the usual "*.*".
        if (pattern == "." || pattern == ".*" || lowerAscii(pattern) == extension) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

FileSlot::FileSlot(View& view, Rect bounds, std::string label, FileFilter filter, NameFunction name,
                   LoadFunction load)
    : Widget(bounds), view_(view), label_(std::move(label)), filter_(std::move(filter)),
      name_(std::move(name)), load_(std::move(load)) {}

FileSlot::~FileSlot() = default;

void FileSlot::draw(NVGcontext* context) {
    fillRoundedRect(context, rect, radius, themeColour(palette::panel));
    if (fileTarget || hovered) {
        roundedRect(context, rect, radius);
        nvgStrokeWidth(context, fileTarget ? 2.0f : 1.0f);
        nvgStrokeColor(context, themeColour(fileTarget ? currentTheme().accent : palette::grip));
        nvgStroke(context);
    }

    // Clips long names and messages to the frame. The reset at the end is needed, or the clip
    // would also cut whatever is drawn next.
    nvgScissor(context, rect.x, rect.y, rect.w, rect.h);
    const float x = rect.x + textInset;
    const float y = rect.y + rect.h / 2;
    constexpr int align = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    const std::string name = name_ ? name_() : std::string();
    // A failure takes precedence over the name, so it stays visible even while an earlier file is
    // still loaded, until a later load succeeds.
    if (!error_->empty()) {
        drawText(context, x, y, upper(*error_), fonts::mono, 12, themeColour(palette::errorText), align, 1);
    } else if (!name.empty()) {
        drawText(context, x, y, name, fonts::mono, 13, themeColour(currentTheme().text), align);
    } else {
        const NVGcolor muted = themeColour(palette::mutedText);
        drawLabel(context, x, y, label_, muted, align);
        drawText(context, x + labelWidth(context, label_) + textInset, y, emptyHint, fonts::mono, 9, muted,
                 align, 1);
    }
    nvgResetScissor(context);
}

std::optional<Help> FileSlot::help() const {
    return Help{label_, "Drop a file here (" + filter_.pattern +
                            ") from FL's browser or Explorer, or click to choose one. It is kept inside the "
                            "project, so the project opens with it anywhere."};
}

void FileSlot::press(Point, Modifiers) {
    // The callback holds what it needs, so an answer that comes after a rebuild still lands safely.
    view_.openFile(filter_, [error = error_, load = load_](const std::filesystem::path& path) {
        keepAnswer(*error, load, path);
    });
}

bool FileSlot::acceptsFiles(std::span<const std::filesystem::path> paths) const {
    // Several files dropped together are refused as a whole; the first is not picked out of them.
    return paths.size() == 1 && extensionMatches(paths.front(), filter_.pattern);
}

void FileSlot::dropFiles(std::span<const std::filesystem::path> paths) {
    // front() is undefined on an empty span, so an empty drop leaves the old message as it was.
    // The extension is not tested again here.
    if (!paths.empty()) {
        keepAnswer(*error_, load_, paths.front());
    }
}

} // namespace kit::ui
