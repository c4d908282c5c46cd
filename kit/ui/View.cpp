#include "kit/ui/View.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Menu.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"

#include <algorithm>
#include <utility>

namespace kit::ui {

View::View(float width, float height) : width_(width), height_(height) {}

View::~View() = default;

// --- The tree ---------------------------------------------------------------------------------------------

void View::clear(float width, float height) {
    endTextEntry(true);
    payload_.reset();
    setPayloadTarget(nullptr);
    // A widget that holds the pointer ends what it began (a gesture, say) before it goes.
    releaseCapture();
    // Whatever the commit or the release opened on the way out (another entry, a menu) goes with the
    // widgets, so that nothing is left pointing at them.
    endTextEntry(false);
    menu_.reset();
    helpWidget_ = nullptr;
    setHovered(nullptr);
    setFileTarget(nullptr);
    widgets_.clear();
    width_ = width;
    height_ = height;
    nextLayer_ = 0;
}

Offscreen& View::nextLayer() {
    if (nextLayer_ == layers_.size()) {
        layers_.emplace_back();
    }
    return layers_[nextLayer_++];
}

void View::deleteLayers() {
    for (Offscreen& layer : layers_) {
        layer.destroy();
    }
}

// --- Frame ------------------------------------------------------------------------------------------------

void View::prepare(NVGcontext* context, float scale, double dt) {
    for (const auto& widget : widgets_) {
        widget->prepare(context, scale, dt);
    }
}

void View::draw(NVGcontext* context, double dt) {
    nvgBeginPath(context);
    nvgRect(context, 0, 0, width_, height_);
    nvgFillColor(context, themeColour(palette::background));
    nvgFill(context);
    for (const auto& widget : widgets_) {
        widget->tick(dt);
        nvgSave(context);
        widget->draw(context);
        nvgRestore(context);
    }
    if (payload_) {
        nvgSave(context);
        const float w = labelWidth(context, payload_->label) + 24;
        drawKey(context, {payloadPoint_.x + 8, payloadPoint_.y - 32, w, 32}, payload_->label, true, false);
        nvgRestore(context);
    }
    if (helpMode_) {
        nvgSave(context);
        drawHelp(context);
        nvgRestore(context);
    }
    if (menu_) {
        nvgSave(context);
        menu_->draw(context);
        nvgRestore(context);
    }
}

bool View::animating() const {
    return std::any_of(widgets_.begin(), widgets_.end(),
                       [](const auto& widget) { return widget->animating(); });
}

// --- Pointer ----------------------------------------------------------------------------------------------

Widget* View::widgetAt(Point at) const {
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        if ((*it)->takesPointer() && (*it)->rect.contains(at)) {
            return it->get();
        }
    }
    return nullptr;
}

Widget* View::helpWidgetAt(Point at) const {
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        if ((*it)->rect.contains(at) && (*it)->help()) {
            return it->get();
        }
    }
    return nullptr;
}

void View::setHovered(Widget* widget) {
    if (hovered_ != nullptr) {
        hovered_->hovered = false;
    }
    hovered_ = widget;
    if (widget != nullptr) {
        widget->hovered = true;
    }
}

void View::setFileTarget(Widget* widget) {
    if (fileTarget_ != nullptr) {
        fileTarget_->fileTarget = false;
    }
    fileTarget_ = widget;
    if (widget != nullptr) {
        widget->fileTarget = true;
    }
}

void View::setPayloadTarget(Widget* widget) {
    if (payloadTarget_ != nullptr) {
        payloadTarget_->payloadTarget = false;
    }
    payloadTarget_ = widget;
    if (widget != nullptr) {
        widget->payloadTarget = true;
    }
}

void View::releaseCapture() {
    // Forgotten before the widget hears of it, so that whatever its release does (open a menu, say) finds
    // nothing left to release.
    Widget* widget = std::exchange(captured_, nullptr);
    if (widget != nullptr) {
        widget->pressed = false;
        widget->release();
    }
}

void View::dropPayload() {
    std::optional<DragPayload> payload = std::exchange(payload_, std::nullopt);
    Widget* target = payloadTarget_;
    setPayloadTarget(nullptr);
    if (payload && target != nullptr) {
        target->dropPayload(*payload);
    }
}

void View::pressMenu(Point at) {
    // The menu is held here while it runs an action, which may open another menu in its place: this one
    // stays alive until the action returns, and the new one is kept.
    std::unique_ptr<Menu> open = std::move(menu_);
    const bool done = open->press(at);
    if (!done && menu_ == nullptr) {
        menu_ = std::move(open);
    }
}

bool View::press(Point at, Modifiers modifiers, bool doubleClick) {
    // A widget still holding the pointer lost its button-up somewhere the window did not see: it ends now.
    if (captured_ != nullptr || payload_) {
        release();
    }
    if (textWidget_ != nullptr) {
        if (widgetAt(at) == textWidget_ && textWidget_->onTextArea(at)) {
            return false; // the click stays in the field
        }
        endTextEntry(true);
        return false;
    }
    if (menu_) {
        pressMenu(at);
        return false;
    }
    if (helpMode_) {
        const Widget* under = widgetAt(at);
        if (under == nullptr || under->help()) {
            if (helpWidgetAt(at) == nullptr) {
                leaveHelp();
            }
            return false;
        }
        // A widget without help (the header's own buttons) still works in help mode.
    }
    Widget* widget = widgetAt(at);
    if (widget == nullptr) {
        return false;
    }
    if (doubleClick && widget->onTextArea(at)) {
        beginTextEntry(*widget);
        return true;
    }
    captured_ = widget;
    widget->pressed = true;
    if (doubleClick) {
        widget->doubleClick(at, modifiers);
    } else {
        widget->press(at, modifiers);
    }
    return true;
}

void View::motion(Point at, Modifiers modifiers) {
    if (menu_) {
        menu_->hover(at);
        return;
    }
    if (captured_ != nullptr) {
        Widget* source = captured_;
        source->drag(at, modifiers);
        if (captured_ != source) {
            return; // the drag ended the capture (it opened a menu, say)
        }
        std::optional<DragPayload> offered = source->dragPayload();
        if (!offered) {
            return;
        }
        // The drag begins only once the pointer has left its source.
        if (!payload_ && source->rect.contains(at)) {
            return;
        }
        payload_ = std::move(offered);
        payloadPoint_ = at;
        Widget* target = widgetAt(at);
        if (target == source || (target != nullptr && !target->acceptsPayload(*payload_))) {
            target = nullptr;
        }
        setPayloadTarget(target);
        return;
    }
    if (helpMode_) {
        helpWidget_ = helpWidgetAt(at);
    }
    Widget* widget = widgetAt(at);
    setHovered(widget);
    if (widget != nullptr) {
        widget->hover(at);
    }
}

void View::release() {
    dropPayload();
    releaseCapture();
}

void View::wheel(Point at, float delta, Modifiers modifiers) {
    // While a widget holds the pointer its gesture is open: a wheel gesture on the same parameter (the same
    // knob, or another control of it) would begin a second one inside it.
    if (menu_ || helpMode_ || delta == 0 || captured_ != nullptr) {
        return;
    }
    if (Widget* widget = widgetAt(at)) {
        widget->wheel(delta, modifiers);
    }
}

void View::pointerLeft() {
    if (captured_ == nullptr) {
        setHovered(nullptr);
    }
}

std::optional<std::uint32_t> View::paramAt(Point at) const {
    const Widget* widget = widgetAt(at);
    return widget != nullptr ? widget->paramUnderPointer() : std::nullopt;
}

void View::openMenu(std::vector<MenuItem> items, Point at) {
    endTextEntry(true);
    dropPayload();
    releaseCapture();
    setHovered(nullptr);
    menu_ = std::make_unique<Menu>(std::move(items), at, width_, height_);
}

void View::closeMenu() {
    menu_.reset();
}

// --- Files ------------------------------------------------------------------------------------------------

Widget* View::chooseFileTarget(Point at, std::span<const std::filesystem::path> paths) const {
    if (menu_ || helpMode_) {
        return nullptr;
    }
    if (Widget* under = widgetAt(at); under != nullptr && under->acceptsFiles(paths)) {
        return under;
    }
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        if ((*it)->acceptsFilesAnywhere(paths)) {
            return it->get();
        }
    }
    return nullptr;
}

bool View::fileDragOver(Point at, std::span<const std::filesystem::path> paths) {
    setFileTarget(chooseFileTarget(at, paths));
    return fileTarget_ != nullptr;
}

bool View::dropFiles(Point at, std::span<const std::filesystem::path> paths) {
    Widget* target = chooseFileTarget(at, paths);
    setFileTarget(nullptr);
    if (target == nullptr) {
        return false;
    }
    target->dropFiles(paths);
    return true;
}

void View::clearFileTarget() {
    setFileTarget(nullptr);
}

// --- Help mode --------------------------------------------------------------------------------------------

void View::toggleHelp() {
    helpMode_ = !helpMode_;
    helpWidget_ = nullptr;
    menu_.reset();
}

void View::leaveHelp() {
    helpMode_ = false;
    helpWidget_ = nullptr;
}

void View::setHelpCard(std::string title, std::string description, std::string version, std::string credit) {
    title_ = std::move(title);
    description_ = std::move(description);
    version_ = std::move(version);
    credit_ = std::move(credit);
}

// --- File requests ----------------------------------------------------------------------------------------

void View::openFile(FileFilter filter, std::function<void(const std::filesystem::path&)> callback) {
    fileRequest_ = FileRequest{std::move(filter), std::move(callback)};
}

std::optional<FileRequest> View::takeFileRequest() {
    return std::exchange(fileRequest_, std::nullopt);
}

} // namespace kit::ui
