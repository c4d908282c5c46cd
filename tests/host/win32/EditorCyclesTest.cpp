// Both products' editors opened and closed again and again in one host that draws with OpenGL itself and
// holds the keyboard, as in a long session with plug-in windows coming and going.

#include "kit/Geometry.h"
#include "tests/host/ModulePath.h"
#include "tests/host/win32/WindowDrive.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/Files.h"
#include "tools/host/Host.h"
#include "tools/host/HostWindow.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <psapi.h>
#include <string>
#include <vector>

namespace testhost {
namespace {

struct Product {
    const char* file;
    const char* pluginId;
};
constexpr std::array products{Product{"zentu-varlok.clap", "com.zentu.varlok"},
                              Product{"zentu-varlok-fx.clap", "com.zentu.varlok-fx"}};

/// A page's tab in both products' editors at their default size.
constexpr kit::ui::Rect pageTab(int page) {
    return {24, 406 + 40 * static_cast<float>(page), 120, 32};
}

/// What the process holds, in two figures, as Wine leaves PrivateUsage at 0. Memory committed as Windows
/// memory counts whether or not it was ever touched; PagefileUsage, which Wine fills with the process's
/// resident anonymous memory, also counts what the OpenGL driver allocates on the Unix side (a context
/// left behind is 2 MB there and nothing in the first figure). On Windows both are the commit charge.
struct MemoryUse {
    SIZE_T committed = 0;
    SIZE_T resident = 0;
};

MemoryUse memoryUse() {
    MemoryUse use;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            use.committed += region.RegionSize;
        }
    }
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    use.resident = counters.PagefileUsage;
    return use;
}

SIZE_T growth(SIZE_T from, SIZE_T to) {
    return to - std::min(from, to);
}

/// One instance with its own host, and a host window for its editor.
struct Session {
    Host host;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<EditorWindow> window;
};

TEST(ProductEditors, FiftyRoundsOfTwoEachLeakNothingAndLeaveTheHostsContextAndFocusAlone) {
    TempFolder presets;
    _putenv_s("KIT_PRESETS", pathToUtf8(presets.path()).c_str());
    holdKeys({});
    std::vector<std::unique_ptr<Module>> modules;
    std::vector<std::unique_ptr<Session>> sessions;
    for (const Product& product : products) {
        auto loaded = Module::load(moduleBesideTests(product.file));
        ASSERT_TRUE(loaded) << loaded.error();
        modules.push_back(std::move(*loaded));
        for (int copy = 0; copy < 2; ++copy) { // two instances of each, their editors open together
            auto session = std::make_unique<Session>();
            auto made = Instance::create(*modules.back(), session->host, product.pluginId);
            ASSERT_TRUE(made) << made.error();
            session->instance = std::move(*made);
            session->window = std::make_unique<EditorWindow>(*session->instance);
            sessions.push_back(std::move(session));
        }
    }

    // The host's own window, with its OpenGL context current and the keyboard.
    const auto host = static_cast<HWND>(createHostWindow(400, 300));
    HDC dc = GetDC(host);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &format), &format);
    HGLRC own = wglCreateContext(dc);
    ASSERT_NE(own, nullptr);
    wglMakeCurrent(dc, own);

    // The first rounds fill the caches and heaps (fonts, shaders, the driver's pools); both figures level
    // off by the tenth and start from there. A megabyte left behind per editor is 160 MB by the last.
    constexpr int rounds = 50;
    constexpr int warmRounds = 10;
    // The keyboard stays the host's: no editor holds it, and while the host's window is active it has it.
    // (Another program made active meanwhile, as tests run side by side, may take it or pass the activation
    // on to any window of this one: not ours.)
    const auto hostKeepsTheKeyboard = [&] {
        const HWND focus = GetFocus();
        const bool inAnEditor = std::ranges::any_of(sessions, [&](const auto& session) {
            return IsChild(static_cast<HWND>(session->window->parent()), focus) != FALSE;
        });
        return !inAnEditor && (GetActiveWindow() != host || focus == host);
    };
    MemoryUse warm;
    for (int round = 0; round < rounds; ++round) {
        SetFocus(host);
        for (auto& session : sessions) {
            ASSERT_TRUE(session->window->open()) << round;
            session->window->tick(2);
        }
        // A page tab: the next tick rebuilds the editor's tree.
        const kit::ui::Point tab = centre(pageTab(round % 3));
        for (auto& session : sessions) {
            const auto editor = static_cast<HWND>(session->window->editor());
            SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.x, tab.y));
            SendMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(tab.x, tab.y));
            session->window->tick(1);
        }
        ASSERT_EQ(wglGetCurrentContext(), own) << round;
        ASSERT_TRUE(hostKeepsTheKeyboard()) << round;
        for (auto& session : sessions) {
            session->window->close();
        }
        ASSERT_EQ(wglGetCurrentContext(), own) << round;
        ASSERT_TRUE(hostKeepsTheKeyboard()) << round;
        if (round == warmRounds - 1) {
            warm = memoryUse();
        }
    }
    const MemoryUse last = memoryUse();
    constexpr SIZE_T allowed = SIZE_T{32} << 20;
    const std::size_t editors = (rounds - warmRounds) * sessions.size();
    const auto expectLevel = [&](const char* figure, SIZE_T from, SIZE_T to) {
        EXPECT_LT(growth(from, to), allowed) << figure << " memory grew by " << (growth(from, to) >> 10)
                                             << " KiB over " << editors << " editors";
    };
    expectLevel("committed", warm.committed, last.committed);
    expectLevel("resident", warm.resident, last.resident);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(own);
    ReleaseDC(host, dc);
    DestroyWindow(host);

    // Unloaded, the modules leave no window class behind.
    std::vector<HMODULE> handles;
    for (const Product& product : products) {
        handles.push_back(GetModuleHandleA(product.file));
        ASSERT_NE(handles.back(), nullptr) << product.file;
    }
    sessions.clear();
    modules.clear();
    _putenv_s("KIT_PRESETS", "");
    for (std::size_t i = 0; i < products.size(); ++i) {
        EXPECT_EQ(GetModuleHandleA(products[i].file), nullptr) << products[i].file;
        WNDCLASSEXA type{};
        type.cbSize = sizeof type;
        EXPECT_FALSE(GetClassInfoExA(handles[i], "Pugl", &type)) << products[i].file;
    }
}

} // namespace
} // namespace testhost
