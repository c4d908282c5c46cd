#pragma once

#include <ostream>
#include <string>

namespace testhost {

/// A module that the tests load through both entries; one line each.
struct ModuleCase {
    const char* file; ///< in the build folder: FILE.clap and the bundle FILE.vst3
    const char* clapId;
    const char* classId; ///< the name-based UUID of the CLAP id, as hosts print it
    const char* subCategories;
    bool instrument; ///< no audio input
    bool sidechain;
    bool notes;
};

inline constexpr ModuleCase moduleCases[]{
    {"zentu-fixture", "com.zentu.fixture", "788add82-3d4d-51a3-8393-970e067f804e", "Fx", false, true, true},
    {"zentu-varlok-fx", "com.zentu.varlok-fx", "fac43752-d134-5a0e-90ac-09e77591d834", "Fx|Distortion", false,
     true, true},
    {"zentu-varlok", "com.zentu.varlok", "24290512-6bf1-5cef-8aaa-fa82777da52e",
     "Instrument|Drum|Synth|Distortion", true, false, true},
};

/// How a test's name shows the module.
inline void PrintTo(const ModuleCase& module, std::ostream* out) {
    *out << module.file;
}

inline std::string caseName(const ModuleCase& module) {
    std::string name;
    for (const char* c = module.file; *c != '\0'; ++c) {
        name += *c == '-' ? '_' : *c;
    }
    return name;
}

} // namespace testhost
