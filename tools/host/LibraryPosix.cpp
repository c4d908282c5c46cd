/*
 * Wraps dlopen, dlsym and dlclose around one owned handle, where null means that nothing is
 * loaded. An address from symbol holds only while the library stays loaded.
 */
#include "tools/host/Library.h"

#include <dlfcn.h>

namespace testhost {

kit::Result<Library> Library::open(const std::string& pathUtf8) {
    // RTLD_LOCAL: two modules may define the same names without meeting each other.
    void* handle = dlopen(pathUtf8.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message when read, so one call has to serve both the test and the
        // text.
        const char* reason = dlerror();
        return kit::failure("cannot load " + pathUtf8 + ": " +
                            (reason != nullptr ? reason : "unknown reason"));
    }
    return Library(handle);
}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

const void* Library::symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void Library::close() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

} // namespace testhost
