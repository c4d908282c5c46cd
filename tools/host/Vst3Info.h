#pragma once

#include "kit/Result.h"

#include <iosfwd>
#include <string>

namespace testhost {

/// [main-thread] The info command through the VST3 entry points: each class of the module with its buses,
/// latency at 48000 Hz and parameters, as a VST3 host sees them. Errors are those of loading the module.
kit::Result<void> printVst3Info(const std::string& module, std::ostream& out);

} // namespace testhost
