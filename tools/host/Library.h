#pragma once

#include "kit/Result.h"

#include <string>

namespace testhost {

/// A shared library loaded by path: dlopen on Linux, LoadLibraryW on Windows. Unloads on destruction.
class Library {
public:
    /// [main-thread] `pathUtf8` should be absolute; the reason for a failure is the system's own.
    static kit::Result<Library> open(const std::string& pathUtf8);

    Library() = default;
    Library(Library&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() { close(); }

    /// The exported symbol's address, or null.
    [[nodiscard]] const void* symbol(const char* name) const;
    /// What the system returned for the library (a VST3 module's entry wants it on Linux).
    [[nodiscard]] void* handle() const noexcept { return handle_; }
    void close();

private:
    explicit Library(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

} // namespace testhost
