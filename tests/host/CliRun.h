#pragma once

// The host's command line run in-process, and what a project reopened after it would hear.

#include "tools/host/Commands.h"
#include "tools/host/Files.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"

#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testhost {

/// What one run of the command line gave: its exit code and both streams.
struct Outcome {
    int code = 0;
    std::string out;
    std::string err;
};

inline Outcome run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

/// A parameter of a fresh instance once the state file is loaded into it; empty, with the test failed, when
/// the file, the module or the load fails.
inline std::optional<double> paramAfterLoading(const std::string& modulePath, const char* pluginId,
                                               const std::string& stateFile, clap_id paramId) {
    const auto saved = readBytes(pathFromUtf8(stateFile));
    const auto module = Module::load(modulePath);
    if (!saved || !module) {
        ADD_FAILURE() << (saved ? module.error() : saved.error());
        return std::nullopt;
    }
    Host host;
    const auto instance = Instance::create(**module, host, pluginId);
    if (!instance) {
        ADD_FAILURE() << instance.error();
        return std::nullopt;
    }
    if (!(*instance)->loadState(*saved)) {
        ADD_FAILURE() << "the state in " << stateFile << " does not load";
        return std::nullopt;
    }
    return (*instance)->paramValue(paramId);
}

} // namespace testhost
