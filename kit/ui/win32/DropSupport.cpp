// Files dragged onto the editor: the OLE drop target, which answers while the files are dragged, and the
// dropped-files message of the window's subclass, which works without OLE.

#include "kit/ui/win32/Native.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>
#include <vector>

namespace kit::ui {
namespace {

class DropTarget;

} // namespace

// Owns everything installed on one window. The DropTarget keeps a pointer to the callbacks in
// here, so this object stays at one address on the heap and is deleted only after forgetCallbacks.
struct DropSupport {
    HWND window = nullptr;
    DropCallbacks callbacks;
    bool oleInitialised = false;
    // Holds one reference of its own; null when OLE did not start or the registration failed.
    DropTarget* target = nullptr;
};

/// Every path a dropped-files handle holds, as wide paths.
std::vector<std::filesystem::path> droppedPaths(HDROP drop) {
    std::vector<std::filesystem::path> paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length without the terminating zero, which the
        // second call does write. For C:\a.wav the length is 8, the buffer has 9 characters, and
        // the resize cuts it back to 8.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.emplace_back(path);
    }
    return paths;
}

namespace {

constexpr UINT_PTR subclassId = 0x6B697466; // "kitf"

/// The paths of a data object that carries dropped files; none for any other.
std::vector<std::filesystem::path> pathsOf(IDataObject* data) {
    std::vector<std::filesystem::path> paths;
    if (data == nullptr) {
        return paths;
    }
    // Asks for the file list as a global memory block, the one form that droppedPaths can read.
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (SUCCEEDED(data->GetData(&format, &medium))) {
        if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
            paths = droppedPaths(static_cast<HDROP>(medium.hGlobal));
        }
        // A successful GetData hands the medium to the caller, so it is released even when it is
        // not the expected kind. The paths are copies by then.
        ReleaseStgMedium(&medium);
    }
    return paths;
}

// COM interfaces have no virtual destructor: Release deletes the object through its own type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

/// [main-thread] The COM drop target of one window. OLE calls it on the thread that registered it, so its
/// reference count is a plain integer. It may outlive its support while the system still holds it: with its
/// callbacks gone it answers "no drop" and does nothing.
class DropTarget final : public IDropTarget {
public:
    // The new object already counts one reference, the creator's, which installDropSupport keeps
    // in DropSupport::target.
    DropTarget(HWND window, const DropCallbacks* callbacks) : window_(window), callbacks_(callbacks) {}

    // Called before the DropSupport is deleted; from then on every use of the callbacks stops at
    // the null check.
    void forgetCallbacks() noexcept { callbacks_ = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            // The pointer handed out is a reference of its own, which the caller gives back with
            // Release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // Reads the paths once for the whole drag: DragOver gets no data object and answers from this
    // list each time the pointer moves.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
        paths_ = pathsOf(data);
        answer(point, effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
        answer(point, effect);
        return S_OK;
    }
    // Also drops the stored paths, so that none of them is left over once the drag has gone.
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        paths_.clear();
        if (callbacks_ != nullptr && callbacks_->leave) {
            callbacks_->leave();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
        // Read again from the data object of the drop itself, not taken from DragEnter.
        paths_ = pathsOf(data);
        const POINT client = toClient(point);
        // The tests run left to right, so the callback is called only when it exists and there is
        // at least one path. Its answer becomes the effect that the drag's source is told.
        const bool taken = callbacks_ != nullptr && !paths_.empty() && callbacks_->drop &&
                           callbacks_->drop(client.x, client.y, paths_);
        if (effect != nullptr) {
            *effect = taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        }
        paths_.clear();
        return S_OK;
    }

private:
    // OLE gives the point in screen pixels, whereas DropCallbacks expects client pixels.
    POINT toClient(POINTL point) const {
        POINT client{point.x, point.y};
        ScreenToClient(window_, &client);
        return client;
    }

    // The shared answer of DragEnter and DragOver: the copy effect if the `over` callback would
    // take the files at this point, otherwise none. A drag without files never reaches the
    // callback.
    void answer(POINTL point, DWORD* effect) {
        const POINT client = toClient(point);
        const bool taken = callbacks_ != nullptr && !paths_.empty() && callbacks_->over &&
                           callbacks_->over(client.x, client.y, paths_);
        if (effect != nullptr) {
            *effect = taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        }
    }

    HWND window_;
    const DropCallbacks* callbacks_;
    ULONG references_ = 1;
    std::vector<std::filesystem::path> paths_;
};

#pragma GCC diagnostic pop

} // namespace

// The route that works without OLE. The message arrives only when the files are dropped, so `over`
// and `leave` are not called from here.
LRESULT CALLBACK dropSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR data) {
    if (message == WM_DROPFILES) {
        auto* support = reinterpret_cast<DropSupport*>(data);
        const auto drop = reinterpret_cast<HDROP>(wParam);
        POINT point{};
        // This point is already in client pixels, so it needs no conversion as in DropTarget.
        DragQueryPoint(drop, &point);
        const std::vector<std::filesystem::path> paths = droppedPaths(drop);
        // Frees the handle, so the paths have to be copied out before.
        DragFinish(drop);
        if (!paths.empty() && support->callbacks.drop) {
            support->callbacks.drop(point.x, point.y, paths);
        }
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // A subclass has to be removed before its window is gone, and this is the last message the
        // window gets.
        RemoveWindowSubclass(window, &dropSubclassProc, subclassId);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// Sets up the message route first and OLE on top of it. If OLE fails to start or to register, the
// support is still returned and dropped files arrive through dropSubclassProc.
DropSupport* installDropSupport(void* window, DropCallbacks callbacks) {
    auto* support = new DropSupport{static_cast<HWND>(window), std::move(callbacks)};
    SetWindowSubclass(support->window, &dropSubclassProc, subclassId, reinterpret_cast<DWORD_PTR>(support));
    DragAcceptFiles(support->window, TRUE);
    support->oleInitialised = SUCCEEDED(OleInitialize(nullptr));
    if (support->oleInitialised) {
        support->target = new DropTarget(support->window, &support->callbacks);
        if (FAILED(RegisterDragDrop(support->window, support->target))) {
            // A successful registration takes its own reference. After a failed one ours is the
            // only one, so this Release deletes the target.
            support->target->Release();
            support->target = nullptr;
        }
    }
    return support;
}

// Undoes the installation while the window still exists. The target is revoked and cut off from
// the callbacks before OLE is shut down and before the support that holds those callbacks is
// deleted.
void removeDropSupport(DropSupport* support) {
    if (support == nullptr) {
        return;
    }
    if (support->target != nullptr) {
        RevokeDragDrop(support->window);
        // Release may not be the last one if the system still holds the target, so the pointer
        // into this support has to go first.
        support->target->forgetCallbacks();
        support->target->Release();
    }
    // OleInitialize is counted per thread; only a call that succeeded may be balanced.
    if (support->oleInitialised) {
        OleUninitialize();
    }
    DragAcceptFiles(support->window, FALSE);
    RemoveWindowSubclass(support->window, &dropSubclassProc, subclassId);
    delete support;
}

} // namespace kit::ui
