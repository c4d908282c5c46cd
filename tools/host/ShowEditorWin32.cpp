/*
 * Shows a plug-in's editor in a host window while a LivePlayer plays the take, both driven from
 * one loop on the calling thread. The player is prepared first, then the window is opened, resized
 * if asked and fitted to the editor, and only then does playing start. Each pass of the loop sends
 * the clicks that are due, invalidates the editor, ticks the window, runs the plug-in's callback
 * and fits the window again. The loop ends when the player stops playing or the until-file
 * appears; the window then closes before the player is stopped.
 */
#include "tools/host/EditorWindow.h"
#include "tools/host/LivePlayer.h"
#include "tools/host/ShowEditor.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace testhost {
namespace {

using Clock = std::chrono::steady_clock;

/// The tick when the plug-in has registered no timer.
constexpr std::uint32_t defaultTickMs = 16;

/// The shortest period among the plug-in's timers: every tick fires them all.
std::chrono::milliseconds tickPeriod(const Host& host) {
    // Zero stands for no period yet, so the first timer's replaces it: periods of 30 and 16 give
    // 30, then 16.
    std::uint32_t periodMs = 0;
    for (const HostTimer& timer : host.timers()) {
        periodMs = periodMs == 0 ? timer.periodMs : std::min(periodMs, timer.periodMs);
    }
    return std::chrono::milliseconds(periodMs == 0 ? defaultTickMs : periodMs);
}

/// The pointer comes to the point first, as a mouse's would.
void sendClick(HWND editor, const ClickArg& click) {
    // Client coordinates of the editor, x in the low word and y in the high one: (100, 50) packs
    // to 0x00320064.
    const LPARAM at = MAKELPARAM(click.x, click.y);
    // SendMessageW returns once the window procedure has handled the message, so the move, the
    // press and the release arrive strictly in this order.
    SendMessageW(editor, WM_MOUSEMOVE, 0, at);
    if (click.right) {
        SendMessageW(editor, WM_RBUTTONDOWN, MK_RBUTTON, at);
        SendMessageW(editor, WM_RBUTTONUP, 0, at);
    } else {
        SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(editor, WM_LBUTTONUP, 0, at);
    }
}

/// The host window takes the size that the editor reports; false when it reports none.
bool fitWindow(const EditorWindow& window, const Instance& instance, std::uint32_t& width,
               std::uint32_t& height) {
    if (!window.gui()->get_size(instance.plugin(), &width, &height)) {
        return false;
    }
    const auto parent = static_cast<HWND>(window.parent());
    RECT client{};
    GetClientRect(parent, &client);
    // Resized only on a difference, since this runs at every tick and the sizes usually agree.
    if (client.right != static_cast<LONG>(width) || client.bottom != static_cast<LONG>(height)) {
        SetWindowPos(parent, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

/// As a host resizes an editor: the plug-in adjusts the size, then takes it.
kit::Result<void> resizeEditor(const EditorWindow& window, const Instance& instance, SizeArg size) {
    const clap_plugin_gui& gui = *window.gui();
    if (!gui.can_resize(instance.plugin())) {
        return kit::failure("the editor cannot be resized");
    }
    std::uint32_t width = size.width;
    std::uint32_t height = size.height;
    // adjust_size may change both numbers, and set_size gets the changed ones; the error below
    // names the size that was asked for.
    if (!gui.adjust_size(instance.plugin(), &width, &height) ||
        !gui.set_size(instance.plugin(), width, height)) {
        return kit::failure("the editor refused the size " + std::to_string(size.width) + "x" +
                            std::to_string(size.height));
    }
    return {};
}

} // namespace

kit::Result<ShowReport> showEditor(Instance& instance, const RenderJob& job, const ShowSettings& settings) {
    auto player = LivePlayer::prepare(instance, job);
    if (!player) {
        return kit::failure(player.error());
    }
    // The starting size hardly matters, as fitWindow replaces it once the editor can tell its own.
    EditorWindow window(instance, 1, 1);
    if (window.gui() == nullptr) {
        return kit::failure("the plug-in has no editor");
    }
    if (!window.open() || window.editor() == nullptr) {
        return kit::failure("the plug-in could not open its editor in a window");
    }
    if (settings.size) {
        if (auto resized = resizeEditor(window, instance, *settings.size); !resized) {
            return kit::failure(resized.error());
        }
    }
    ShowReport report;
    if (!fitWindow(window, instance, report.width, report.height)) {
        return kit::failure("the editor does not tell its size");
    }

    std::vector<ClickArg> clicks = settings.clicks;
    // The loop below walks the clicks with one index, so they must be in time order; clicks at the
    // same time keep the order they were given in.
    std::stable_sort(clicks.begin(), clicks.end(),
                     [](const ClickArg& a, const ClickArg& b) { return a.atSeconds < b.atSeconds; });
    std::size_t nextClick = 0;
    const Clock::time_point opened = Clock::now();
    (*player)->start();
    Clock::time_point nextTick = opened;
    while ((*player)->playing()) {
        // The error_code overload keeps a failed file check from throwing; it then counts as the
        // file not being there.
        std::error_code ignored;
        if (settings.untilFile && std::filesystem::exists(*settings.untilFile, ignored)) {
            break;
        }
        const Clock::time_point now = Clock::now();
        const auto editor = static_cast<HWND>(window.editor());
        const std::chrono::duration<double> elapsed = now - opened;
        // Sends every click that has come due since the last tick: with clicks at 0.50 and 0.51 s,
        // a tick at 0.512 s sends both. Clicks still ahead when the loop ends are not sent.
        for (; nextClick < clicks.size() && clicks[nextClick].atSeconds <= elapsed.count(); ++nextClick) {
            sendClick(editor, clicks[nextClick]);
        }
        InvalidateRect(editor, nullptr, FALSE);
        window.tick();
        instance.host().runCallback();
        // Locals, so that the report keeps the size the editor had when it opened.
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        fitWindow(window, instance, width, height);
        // A late tick is not made up for. With a 16 ms period, a tick due at 100 ms that ends at
        // 130 gives max(116, 130), so the next runs at once and the one after is due from 130, not
        // in a burst. The period is read anew because timers may come and go.
        nextTick = std::max(nextTick + tickPeriod(instance.host()), Clock::now());
        std::this_thread::sleep_until(nextTick);
    }
    window.close();
    if (auto stopped = (*player)->stop(); !stopped) {
        return kit::failure(stopped.error());
    }
    report.playedFrames = (*player)->playedFrames();
    return report;
}

} // namespace testhost
