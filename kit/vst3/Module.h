#pragma once

#include <string>

namespace kit::vst3 {

/// The file this code is linked into, as UTF-8 (empty if unknown): what the CLAP entry's init is given.
std::string modulePath();

/// [main-thread] The module's own 16 ms timer, which ticks every object on the thread that started it
/// (the host's UI thread). Windows only: elsewhere the hosts' run loops tick each object.
void startModuleTimer();
void stopModuleTimer();

} // namespace kit::vst3
