#include "tests/vst3/Ticks.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <chrono>
#include <windows.h>
#else
#include <chrono>
#include <thread>
#endif

namespace testhost {

void letTimersRun(Vst3Host& host, int ticks) {
#ifdef _WIN32
    (void)host;
    // WM_TIMER comes only while the queue is otherwise empty, at most once a period: count them as they come.
    int seen = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen < ticks && std::chrono::steady_clock::now() < limit) {
        MSG message{};
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            break;
        }
        seen += message.message == WM_TIMER ? 1 : 0;
        DispatchMessageW(&message);
    }
#else
    // As a run loop would: one period between ticks.
    for (int tick = 0; tick < ticks; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        host.fireTimers();
    }
#endif
}

} // namespace testhost
