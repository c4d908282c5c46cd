/*
 * Loads a curve from disk into a slot and then switches the matching parameter to it. The
 * extension picks the route: WAV data goes to the slots as bytes, anything else as text together
 * with the file's stem. Both routes report through one message, and only an empty one lets the
 * parameter change.
 */
#include "kit/FileData.h"
#include "kit/NumberText.h"
#include "kit/Plugin.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/chain/curves/CurveFile.h"
#include "varlok/chain/curves/CurveSlots.h"

#include <array>
#include <fstream>
#include <optional>

namespace qov::varlok {
namespace {

/// A path component as UTF-8; nothing when it cannot be converted (unpaired surrogates on Windows).
std::optional<std::string> utf8(const std::filesystem::path& component) noexcept {
    // The conversion and the string can both throw, and an exception leaving this noexcept
    // function would end the program.
    try {
        const std::u8string text = component.u8string();
        return std::string(reinterpret_cast<const char*>(text.data()), text.size());
    } catch (...) {
        return std::nullopt;
    }
}

/// The whole file, however large; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) noexcept {
    try {
        std::ifstream stream(path, std::ios::binary);
        if (!stream) {
            return std::nullopt;
        }
        std::string contents;
        std::array<char, 65536> chunk{};
        // A short last read fails the stream but still delivers bytes, so gcount decides: 100000
        // bytes arrive as 65536 and then 34464.
        while (stream.read(chunk.data(), chunk.size()) || stream.gcount() > 0) {
            contents.append(chunk.data(), static_cast<std::size_t>(stream.gcount()));
        }
        // End of file also stops the loop; bad() tells a real read error from it.
        if (stream.bad()) {
            return std::nullopt;
        }
        return contents;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

kit::Result<void> loadCurveFile(kit::Plugin& plugin, CurveSlots& slots, int stage, int b,
                                const std::filesystem::path& path) {
    if (stage < 0 || stage > 1 || b < 0 || b > 1) {
        return kit::failure("no such curve slot");
    }
    const std::size_t slot = curveSlotIndex(stage, b);
    // An extension that cannot be converted counts as empty, so the file is read as curve text.
    const std::string extension = kit::lowerAscii(utf8(path.extension()).value_or(""));
    std::string message;
    if (extension == ".wav" || extension == ".wave") {
        const kit::Result<kit::FileData> file = kit::readFile(path);
        message = file ? slots.loadWav(slot, *file) : file.error();
    } else if (const std::optional<std::string> text = readWholeFile(path)) {
        message = slots.loadCurveText(slot, *text, utf8(path.stem()).value_or(""));
    } else {
        message = "The file could not be read";
    }
    if (!message.empty()) {
        return kit::failure(std::move(message));
    }
    // `disto1_curve_a`, `disto1_curve_b`, `disto2_curve_a` or `disto2_curve_b`.
    const kit::ParamId id = distoStageFirstParam(stage) + DistoOffsetCurveA + static_cast<kit::ParamId>(b);
    // Comes after the load, so a failed one leaves the parameter alone.
    plugin.beginGesture(id);
    plugin.setParam(id, static_cast<double>(fileCurveChoice));
    plugin.endGesture(id);
    return {};
}

} // namespace qov::varlok
