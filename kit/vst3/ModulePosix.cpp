#ifndef _WIN32

#include "kit/vst3/Module.h"

#include <dlfcn.h>

namespace kit::vst3 {

std::string modulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&modulePath), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

// The hosts' run loops tick each object.
void startModuleTimer() {}
void stopModuleTimer() {}

} // namespace kit::vst3

#endif
