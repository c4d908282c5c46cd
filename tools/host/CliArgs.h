#pragma once

#include "kit/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

enum class CliCommand { Help, Info, Render, State, Show };

struct NoteArg {
    double beat = 0;
    std::int16_t key = 36;
    double velocity = 1; ///< 0..1
    double lengthBeats = 0.25;
};

struct SettingArg {
    std::string param; ///< a name or a decimal id
    std::string text;  ///< read by the plug-in's text_to_value
};

struct AutomationArg {
    std::string param;
    double beat = 0;
    double value = 0; ///< plain
};

/// The editor's size, as a host asks for it.
struct SizeArg {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// A click at a pixel of the editor (from its top left), some seconds after it opened.
struct ClickArg {
    std::int32_t x = 0;
    std::int32_t y = 0;
    double atSeconds = 1;
    bool right = false;
};

/// The largest editor width or height, and click coordinate, that the command line takes.
inline constexpr std::int64_t maxEditorPixels = 16384;

/// The command line of varlok-host, checked but not yet applied (files are neither opened nor read).
struct CliOptions {
    CliCommand command = CliCommand::Help;
    std::string module;
    std::string out;
    std::optional<std::string> pluginId;
    std::optional<std::string> input;
    std::optional<std::string> sidechain;
    std::optional<std::string> stateIn;
    std::optional<std::string> stateOut;
    std::optional<double> sampleRateHz;
    std::uint32_t blockFrames = 512;
    std::optional<double> seconds;
    std::optional<std::int64_t> frames;
    double tempoBpm = 120;
    std::optional<std::int16_t> kicksKey;
    std::vector<NoteArg> notes;
    std::vector<SettingArg> settings;
    std::vector<AutomationArg> automation;
    bool offline = false;
    bool vst3 = false; ///< through the module's VST3 entry points instead of its CLAP entry
    std::optional<SizeArg> editorSize;
    std::vector<ClickArg> clicks; ///< in the order given
    std::optional<std::string> untilFile;
};

/// The arguments after the program's name; a failure is a one-line message.
kit::Result<CliOptions> parseCli(std::span<const std::string> args);
std::string cliUsage();

/// "beat:key:velocity:lengthBeats,..." (each field required).
kit::Result<std::vector<NoteArg>> parseNotes(std::string_view text);
/// "PARAM@beat=value".
kit::Result<AutomationArg> parseAutomation(std::string_view text);
/// "WIDTHxHEIGHT", each a whole number from 1 to maxEditorPixels.
kit::Result<SizeArg> parseSize(std::string_view text);
/// "X,Y" or "X,Y@SECONDS" for `option` (--click or --right-click).
kit::Result<ClickArg> parseClick(std::string_view option, std::string_view text);
/// The whole text as one number, without a leading "+".
std::optional<double> parseNumber(std::string_view text);

} // namespace testhost
