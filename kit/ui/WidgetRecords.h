#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kit::ui {

/// Held keys that change how a gesture acts; passed to press, drag, wheel and the View's motion.
struct Modifiers {
    bool fine = false; ///< Shift or Ctrl: finer steps
};

/// What a widget says about itself in help mode.
struct Help {
    std::string title;
    std::string body;
};

/// How a widget's text entry takes typed text.
struct TextEntryOptions {
    std::uint64_t maxLength = 16;
    bool numeric = true;    ///< a typed ',' becomes '.'
    bool multiline = false; ///< a typed line feed is accepted only when true
};

/// The editing keys that the Window passes on.
enum class KeyCommand : std::uint8_t {
    Commit, ///< Enter and keypad Enter
    Next,   ///< Tab
    Cancel, ///< Escape
    Backspace,
    Up,
    Down,
};

/// One file type of the open dialog.
struct FileFilter {
    std::string name;    ///< the dialog's label for the type
    std::string pattern; ///< such as "*.wav;*.wave"
};

/// A file-open request that a widget leaves for the Window, which shows the dialog outside event handling.
struct FileRequest {
    FileFilter filter;
    std::function<void(const std::filesystem::path&)> callback; ///< called with the chosen file
};

} // namespace kit::ui
