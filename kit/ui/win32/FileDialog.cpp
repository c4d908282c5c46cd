/*
 * Shows the system's file-open dialog through COM and returns the chosen path, or nothing if any
 * step on the way fails.
 */
#include "kit/ui/win32/Native.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <shobjidl.h>

namespace kit::ui {

std::optional<std::filesystem::path> openFileDialog(void* owner, const FileFilter& filter) {
    // This fails if the thread already runs COM in another mode. The dialog is tried all the same,
    // and CoUninitialize is then left out.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<std::filesystem::path> chosen;
    IFileOpenDialog* dialog = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                   reinterpret_cast<void**>(&dialog)))) {
        // Named strings, because the filter below only points to their characters.
        const std::wstring name = wideFromUtf8(filter.name);
        const std::wstring pattern = wideFromUtf8(filter.pattern);
        const COMDLG_FILTERSPEC type{name.c_str(), pattern.c_str()};
        dialog->SetFileTypes(1, &type);
        FILEOPENDIALOGOPTIONS options = 0;
        if (SUCCEEDED(dialog->GetOptions(&options))) {
            // Added to the dialog's default options, so that only existing files with a real file
            // system path can be chosen.
            dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST);
        }
        HWND parent = owner != nullptr ? GetAncestor(static_cast<HWND>(owner), GA_ROOT) : nullptr;
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->Show(parent)) && SUCCEEDED(dialog->GetResult(&item)) && item != nullptr) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path != nullptr) {
                chosen = std::filesystem::path(path);
                // The shell allocated the path; the caller frees it once it is copied.
                CoTaskMemFree(path);
            }
            item->Release();
        }
        dialog->Release();
    }
    // S_FALSE (already initialised) also counts: every successful call is balanced.
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return chosen;
}

} // namespace kit::ui
