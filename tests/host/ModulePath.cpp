/*
 * Finds files relative to the running test program, whatever the current directory, and gives
 * tests temporary folders that go away with their owner. Names come in and file paths go out as
 * UTF-8.
 */
#include "tests/host/ModulePath.h"

#include "tools/host/Files.h"

#include <atomic>
#include <chrono>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace testhost {
namespace {

std::filesystem::path runningProgram() {
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A length equal to the buffer size means the path was cut, so the buffer doubles, from
        // 260 to 520, and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
#else
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

} // namespace

std::string moduleBesideTests(std::string_view name) {
    return pathToUtf8(runningProgram().parent_path().parent_path() / pathFromUtf8(name));
}

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter keeps two folders apart that are made at the same clock tick.
    path_ = std::filesystem::temp_directory_path() /
            ("host-test-" + std::to_string(stamp) + "-" + std::to_string(counter.fetch_add(1)));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, error);
}

std::string TempFolder::file(std::string_view name) const {
    return pathToUtf8(path_ / pathFromUtf8(name));
}

} // namespace testhost
