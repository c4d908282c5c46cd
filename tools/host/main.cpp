// varlok-host: loads a plug-in module through its CLAP entry (or its VST3 entry points) and lists it, renders
// with it or saves its state.

#include "tools/host/Commands.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "tools/host/Win32Text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>
#endif

namespace {

/// The arguments after the program's name, as UTF-8 (Windows hands main its arguments in the ANSI code page).
std::vector<std::string> arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int index = 1; wide != nullptr && index < count; ++index) {
        args.push_back(testhost::narrow(wide[index]));
    }
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = arguments(argc, argv);
    return testhost::runCli(args, std::cout, std::cerr);
}
