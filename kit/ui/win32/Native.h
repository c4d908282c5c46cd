#pragma once

// What the editor needs from Windows beyond the pugl window. Windows' own headers stay inside these files'
// sources: a native window is passed as void* (an HWND).

#include "kit/ui/WidgetRecords.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit::ui {

/// What the window does with files dragged from the desktop or a file manager. Points are client pixels.
struct DropCallbacks {
    /// Files are dragged over this point: would they be taken?
    std::function<bool(double x, double y, std::span<const std::filesystem::path> paths)> over;
    /// The drag left the window or was cancelled.
    std::function<void()> leave;
    /// The files were dropped here: did a widget take them?
    std::function<bool(double x, double y, std::span<const std::filesystem::path> paths)> drop;
};

/// File drops installed on a window: the OLE drag-and-drop protocol, which gives feedback while dragging,
/// and the older dropped-files message, which still works without OLE.
struct DropSupport;

/// [main-thread]
[[nodiscard]] DropSupport* installDropSupport(void* window, DropCallbacks callbacks);
/// [main-thread] Null is allowed. A drag the system still holds does nothing afterwards.
void removeDropSupport(DropSupport* support);

/// Watches a window for a left button that came up where the window did not see it: the pointer then
/// moves over the window without the button held.
struct ButtonWatch;

/// [main-thread] `lost` runs on such a move; whether anything was pressed is for it to know.
[[nodiscard]] ButtonWatch* installButtonWatch(void* window, std::function<void()> lost);
/// [main-thread] Null is allowed.
void removeButtonWatch(ButtonWatch* watch);

/// [main-thread] The system's modal file-open dialog for one file type, owned by the top-level window
/// above `owner` (the host's). Nothing when cancelled or when the dialog cannot be made.
[[nodiscard]] std::optional<std::filesystem::path> openFileDialog(void* owner, const FileFilter& filter);

/// [main-thread] The clipboard's text as UTF-8; empty when it holds none or cannot be opened.
[[nodiscard]] std::string clipboardText();

/// [main-thread] Whether the window holds the keyboard focus.
[[nodiscard]] bool holdsKeyboardFocus(void* window);
/// [main-thread] Gives the keyboard focus back to the window's parent: the host's window.
void handFocusToParent(void* window);

/// UTF-8 and the UTF-16 of Windows' wide calls. Invalid input converts to what the system makes of it.
[[nodiscard]] std::wstring wideFromUtf8(std::string_view text);
[[nodiscard]] std::string utf8FromWide(std::wstring_view text);

} // namespace kit::ui
