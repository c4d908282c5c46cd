// The module's VST3 entry points, beside its CLAP entry, which they drive.

#include "kit/vst3/Factory.h"
#include "kit/vst3/Module.h"

#ifdef _WIN32
#define KIT_VST3_EXPORT __declspec(dllexport)
#else
#define KIT_VST3_EXPORT __attribute__((visibility("default")))
#endif

namespace {

/// How deep the host's module entries nest. [main-thread]
int entered = 0;

bool enter() {
    if (entered++ == 0) {
        kit::vst3::startModuleTimer();
    }
    return true;
}

bool leave() {
    if (entered == 0) {
        return true;
    }
    if (--entered == 0) {
        kit::vst3::stopModuleTimer();
        kit::vst3::Factory::instance().close();
    }
    return true;
}

} // namespace

extern "C" {

/// The factory, with a reference added; null when the CLAP entry fails.
KIT_VST3_EXPORT void* GetPluginFactory() {
    try {
        kit::vst3::Factory& factory = kit::vst3::Factory::instance();
        return factory.open() ? factory.acquire() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

#ifdef _WIN32
KIT_VST3_EXPORT bool InitDll() {
    return enter();
}
KIT_VST3_EXPORT bool ExitDll() {
    return leave();
}
#else
KIT_VST3_EXPORT bool ModuleEntry(void*) {
    return enter();
}
KIT_VST3_EXPORT bool ModuleExit() {
    return leave();
}
#endif

} // extern "C"
