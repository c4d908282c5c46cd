#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace testhost {

/// varlok-host itself: `args` are the arguments after the program's name (UTF-8). Prints results on `out`
/// and one line "varlok-host: <message>" on `err` for a failure. Returns 0 on success, 1 when a file,
/// module or plug-in fails, 2 for bad arguments.
int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace testhost
