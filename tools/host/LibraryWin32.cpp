/*
 * Loads a library with LoadLibraryW from a UTF-8 path and turns the system's error code into text
 * for the caller. The handle is kept as a plain pointer and cast back to HMODULE for lookups and
 * unloading.
 */
#include "tools/host/Library.h"
#include "tools/host/Win32Text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace testhost {
namespace {

// FormatMessageW allocates the buffer, so the text is copied out before LocalFree. Trailing line
// breaks, spaces and full stops go, to let the message sit in brackets; a code without a message,
// say 126, gives just "Windows error 126".
std::string systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? narrow({buffer, length}) : std::string();
    LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return "Windows error " + std::to_string(code) + (text.empty() ? "" : " (" + text + ")");
}

} // namespace

kit::Result<Library> Library::open(const std::string& pathUtf8) {
    const std::wstring path = widen(pathUtf8);
    if (path.empty()) {
        return kit::failure("cannot load " + pathUtf8 + ": the path is not UTF-8");
    }
    // No message box for a broken file: the caller reports the failure itself.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE handle = LoadLibraryW(path.c_str());
    // Read before the error mode is restored, because a later system call may overwrite the
    // thread's last error.
    const DWORD code = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (handle == nullptr) {
        return kit::failure("cannot load " + pathUtf8 + ": " + systemMessage(code));
    }
    return Library(reinterpret_cast<void*>(handle));
}

Library& Library::operator=(Library&& other) noexcept {
    // Without this test, moving an object onto itself would unload the library it should keep.
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

const void* Library::symbol(const char* name) const {
    if (handle_ == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void Library::close() {
    if (handle_ != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle_));
        handle_ = nullptr;
    }
}

} // namespace testhost
