#pragma once

// A user at random over the whole editor, as the window delivers the input: presses, drags, releases,
// double clicks, wheel turns, typed text, editing keys, file drops, modulation drags onto knobs, right-click
// menus and their rows, help mode, corner resizes and the rebuilds that every view generation brings; audio
// blocks between the steps fill the meters and traces, and frames are drawn where the platform has a canvas.
// After every step it checks what must always hold: the host heard balanced gestures (none left open once
// the button is up), every parameter lies finite within its range, the View's pointers name widgets of its
// tree and the audio stays finite. Its choices come from one seed, so a run repeats.

#include "kit/NumberText.h"
#include "kit/ui/Menu.h"
#include "kit/ui/widgets/Header.h"
#include "kit/ui/widgets/PresetBar.h"
#include "tests/stress/inprocess/DropFiles.h"
#include "tests/stress/inprocess/GestureLedger.h"
#include "tests/stress/inprocess/ProductRig.h"
#include "tests/stress/inprocess/StandInWindow.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/EditLog.h"
#include "tools/host/Files.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace stress {

/// What the run did, to be sure that it reached every kind of input.
struct Reached {
    // Counts a menu that stands open after a right click, so clicks that bring none leave it
    // alone.
    int menusOpened = 0;
    int menuRowsChosen = 0;
    int entriesOpened = 0;
    int filesTaken = 0;
    int dialogsAnswered = 0;
    int payloadsDropped = 0;
    int helpToggles = 0;
    // Copied from the window's own running count in idle(), not added up here.
    int rebuilds = 0;
    int frames = 0;
    // Copied from the ledger in check(), after the step's edits were fed without a fault.
    std::size_t gestures = 0;
};

/// [main-thread]
class RandomUser {
public:
    using Modifiers = kit::ui::Modifiers;
    using Point = kit::ui::Point;
    using Rect = kit::ui::Rect;
    using Widget = kit::ui::Widget;

    // The rig and the files are held by reference and must outlive this object. plugin_ is
    // declared before window_ because the window is built from it, and members are initialised in
    // the order of their declaration. files.paths must not be empty, as pick() indexes into it
    // without asking.
    RandomUser(ProductRig& rig, kit::ui::test::Canvas* canvas, const DropFiles& files, std::uint32_t seed)
        : rig_(rig), plugin_(rig.plugin()), window_(std::make_unique<StandInWindow>(plugin_, canvas)),
          files_(files), random_(seed) {}

    /// Runs the steps; answers the first fault with the steps that led to it, or an empty text.
    std::string run(int steps) {
        for (step_ = 0; step_ < steps; ++step_) {
            act();
            // In about 15 of 100 steps idle() is left out, so what it would have handled waits
            // while the next input arrives.
            if (chance(85)) {
                idle();
            }
            if (chance(60)) {
                playBlock();
            }
            // Steps 0, 40, 80 and so on draw a frame. frame() takes a draw from the generator, so
            // with the same seed a run that draws and one that does not part ways at the first
            // step.
            if (window_->draws() && step_ % 40 == 0) {
                frame();
            }
            if (std::string fault = check(); !fault.empty()) {
                return fault + "\n" + traceText();
            }
        }
        // A last frame of whatever is going on; closeWindow then closes the editor with whatever it holds.
        idle();
        // Called even where nothing is drawn; frame() then leaves the count of frames as it is.
        frame();
        if (std::string fault = check(); !fault.empty()) {
            return fault + "\n" + traceText();
        }
        return {};
    }

    /// Closes the window, held button, open entry and all; answers a fault in what it ended on its way out,
    /// or an empty text.
    std::string closeWindow() {
        // The window goes first, because the edits that its closing ends can be collected only
        // afterwards. From here on view() has no window to reach, so run() must not be called
        // again.
        window_.reset();
        // These edits go straight to the ledger. heard_ holds nothing at this point, since run()
        // returns right after a check(), which empties it.
        if (std::string fault = ledger_.feed(kit::ui::test::takeEdits(plugin_)); !fault.empty()) {
            return "on closing: " + fault;
        }
        // Unlike check(), this makes no allowance for a held button: with the window gone, no
        // gesture may remain open.
        if (const std::string open = ledger_.openGestures(); !open.empty()) {
            return "on closing, gestures left open: " + open;
        }
        return {};
    }

    [[nodiscard]] const Reached& reached() const noexcept { return reached_; }

private:
    // Rounded to two decimals for reading. A point 0.004 from an edge can print as the edge
    // itself, so a fault is repeated from the seed and not from the printed points.
    static std::string pointText(Point at) {
        return "(" + kit::formatNumber("%.2f", static_cast<double>(at.x)) + ", " +
               kit::formatNumber("%.2f", static_cast<double>(at.y)) + ")";
    }

    // --- Random choices -----------------------------------------------------------------------------------

    std::uint32_t draw() { return static_cast<std::uint32_t>(random_()); }
    // Answers 0 to n - 1. For n == 0 it answers 0 without taking a draw, which avoids a division
    // by zero but gives an empty list no valid index.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : draw() % n; }
    // chance(25) holds for the rolls 0 to 24. It takes one draw whatever the percentage.
    bool chance(std::size_t percent) { return below(100) < percent; }
    // The shift leaves 24 bits, which a float holds exactly, and 16777216 is 2 to the 24th. The
    // result therefore runs from 0 to 16777215/16777216 and does not reach 1; converting all 32
    // bits could round up to 1.
    float unit() { return static_cast<float>(random_() >> 8) / 16777216.0f; }
    // The list must not be empty, so callers test theirs first. The answer is a reference into the
    // list and lasts no longer than the list does.
    template <class T> const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }
    Modifiers modifiers() { return {.fine = chance(25)}; }

    kit::ui::View& view() noexcept { return window_->view(); }

    // The pointers are raw and belong to the View's current tree. They are gathered anew for each
    // use and kept in no member, since a rebuild may leave them dangling.
    std::vector<Widget*> widgetsWhere(const auto& wanted) {
        std::vector<Widget*> found;
        for (std::size_t i = 0; i < view().widgetCount(); ++i) {
            Widget& widget = view().widget(i);
            if (wanted(widget)) {
                found.push_back(&widget);
            }
        }
        return found;
    }

    // As unit() stays below 1, the right and bottom edges are met only through rounding;
    // somewhere() aims at them on purpose.
    Point inside(Rect r) { return {r.x + unit() * r.w, r.y + unit() * r.h}; }

    /// Mostly inside a widget, sometimes on an edge of one, sometimes anywhere over the window and a
    /// little beyond it.
    Point somewhere() {
        const std::vector<Widget*> widgets = widgetsWhere([](const Widget& w) { return w.takesPointer(); });
        // Rolls 0 to 69 land inside a widget, 70 to 79 on one of its marked points, and 80 to 99
        // anywhere. With no widget that takes the pointer, every roll falls through to the last
        // case.
        const std::size_t roll = below(100);
        if (roll < 70 && !widgets.empty()) {
            return inside(pick(widgets)->rect);
        }
        if (roll < 80 && !widgets.empty()) {
            const Rect r = pick(widgets)->rect;
            // The far edge is tried both exactly and 0.01 short of it, to meet both sides of a
            // bounds test. x and y are chosen apart from each other, so corners, edge middles and
            // the centre all occur.
            const std::array<float, 4> xs{r.x, r.x + r.w, r.x + r.w * 0.5f, r.x + r.w - 0.01f};
            const std::array<float, 4> ys{r.y, r.y + r.h, r.y + r.h * 0.5f, r.y + r.h - 0.01f};
            return {xs[below(4)], ys[below(4)]};
        }
        // Reaches 8 units beyond each side: for a width of 400, x runs from -8 to just under 408.
        return {unit() * (view().width() + 16) - 8, unit() * (view().height() + 16) - 8};
    }

    std::vector<std::filesystem::path> someFiles() {
        std::vector<std::filesystem::path> chosen{pick(files_.paths)};
        // A quarter of the lists get one to three more files, up to four in all. The same file may
        // appear twice.
        if (chance(25)) {
            for (std::size_t n = 1 + below(3); n > 0; --n) {
                chosen.push_back(pick(files_.paths));
            }
        }
        return chosen;
    }

    std::string someText() {
        // clang-format off
        static const std::vector<std::string> texts{
            "0", "12.5", "-3", "1e9", "-1e9", "nan", "inf", "-inf", "abc", ",5", "  7 ",
            "99999999999999999999", "0x10", "50%", "1/2", "-", ".", "1e-400", "20000 Hz", "-inf dB", "On",
            "Off", "3 st", "Bass", "a\nb", "\t", "<>:\"/\\|?*", "..", "Ünï", "kick 1", std::string(40, '7')};
        // clang-format on
        if (chance(15)) {
            std::string noise;
            // Zero to eleven bytes with values 1 to 254, so the text may be empty and is often not
            // valid UTF-8, but it holds no zero byte.
            for (std::size_t n = below(12); n > 0; --n) {
                noise.push_back(static_cast<char>(1 + below(254)));
            }
            return noise;
        }
        return pick(texts);
    }

    // --- The trace ----------------------------------------------------------------------------------------

    void note(std::string what) {
        trace_.push_back("step " + std::to_string(step_) + ": " + std::move(what));
        // Keeps the newest 60 lines, so a long run does not grow the trace. One step may write
        // several lines, so they can cover far fewer than 60 steps.
        if (trace_.size() > 60) {
            trace_.pop_front();
        }
    }

    std::string traceText() const {
        std::string text = "the last steps:\n";
        for (const std::string& line : trace_) {
            text += "  " + line + "\n";
        }
        return text;
    }

    // --- Pointer ------------------------------------------------------------------------------------------

    /// Dice and Mutate roll their own seeds: a press on them rolls one of the run's instead, so that the
    /// run repeats.
    bool onRandomKey(Point at) {
        for (Widget* bar :
             widgetsWhere([](const Widget& w) { return dynamic_cast<const kit::ui::PresetBar*>(&w); })) {
            // The key areas are worked out from the bar's present rectangle, so they follow a
            // resize or a rebuild.
            const kit::ui::PresetBar::Layout keys =
                kit::ui::PresetBar::layout(bar->rect, plugin_.canRandomize());
            if (keys.dice.contains(at) || keys.mutate.contains(at)) {
                return true;
            }
        }
        return false;
    }

    void press(Point at, Modifiers held, bool doubleClick) {
        // The swap is made only with no menu and no text entry open; otherwise the press goes to
        // the window as it is. After a swap the window has seen no press, yet callers such as
        // click() still send their motions and the release.
        if (onRandomKey(at) && !view().menuOpen() && !view().textEntryOpen()) {
            rollSeeded();
            return;
        }
        window_->leftPress(at, held, doubleClick);
    }

    /// Moves from where the pointer is towards the point in a few motions, button held or not.
    void moveTo(Point to, Modifiers held) {
        const std::size_t steps = 1 + below(5);
        // A copy, because pointer_ is overwritten in the loop. From x = 10 to x = 40 in three
        // motions the pointer passes about 20 and 30 and ends at 40, where the next move starts.
        const Point from = pointer_;
        for (std::size_t k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            pointer_ = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            window_->motion(pointer_, held);
        }
    }

    void click() {
        const Point at = somewhere();
        const Modifiers held = modifiers();
        note("click " + pointText(at));
        pointer_ = at;
        window_->motion(at, {});
        press(at, held, false);
        // Moves up to 5 units each way before the release, so that some clicks are also very short
        // drags.
        if (chance(30)) {
            moveTo({at.x + unit() * 10 - 5, at.y + unit() * 10 - 5}, held);
        }
        window_->leftRelease();
    }

    void drag() {
        const Point at = somewhere();
        const Modifiers held = modifiers();
        pointer_ = at;
        window_->motion(at, {});
        press(at, held, false);
        const std::size_t legs = 1 + below(4);
        std::string path = pointText(at);
        for (std::size_t leg = 0; leg < legs; ++leg) {
            // The offset is measured from the press and not from the previous leg, so these legs
            // stay within 150 units of the start. The other 30 percent jump to a point of
            // somewhere(), which may lie outside the window.
            const Point to =
                chance(70) ? Point{at.x + unit() * 300 - 150, at.y + unit() * 300 - 150} : somewhere();
            moveTo(to, held);
            path += " > " + pointText(to);
            if (chance(4)) {
                frame();
            }
        }
        // Of 100 drags about 80 release, 10 lose the button and 10 keep it held into the following
        // steps. check() accepts the gestures of a held button for as long as the View has a
        // captured widget.
        const std::size_t end = below(100);
        if (end < 80) {
            window_->leftRelease();
            note("drag " + path);
        } else if (end < 90) {
            window_->buttonLost();
            note("drag " + path + ", the button lost outside");
        } else {
            note("drag " + path + ", no release (the next press releases first)");
        }
    }

    void doubleClick() {
        const Point at = somewhere();
        const Modifiers held = modifiers();
        note("double click " + pointText(at));
        pointer_ = at;
        window_->motion(at, {});
        press(at, held, false);
        window_->leftRelease();
        // The second press falls up to 2 units right of and below the first, so near an edge the
        // two may meet different widgets.
        press({at.x + unit() * 2, at.y + unit() * 2}, held, true);
        if (chance(20)) {
            moveTo({at.x + unit() * 40 - 20, at.y + unit() * 40 - 20}, held);
        }
        window_->leftRelease();
    }

    void wheel() {
        // Covers both directions, zero, steps far below one and a value so small that adding it to
        // an ordinary float changes nothing.
        static constexpr std::array<float, 12> deltas{1, -1, 0.5f, -0.25f, 0.001f, -0.001f,
                                                      3, -7, 120,  -120,   0,      1e-30f};
        const Point at = somewhere();
        const float delta = deltas[below(deltas.size())];
        note("wheel " + kit::formatNumber("%g", static_cast<double>(delta)) + " at " + pointText(at));
        window_->motion(at, {});
        pointer_ = at;
        if (chance(20)) {
            view().wheel(at, delta, modifiers()); // a 0 straight to the View as well
        } else {
            window_->scroll(at, delta, modifiers());
        }
    }

    void hover() {
        const Point at = somewhere();
        note("hover " + pointText(at));
        moveTo(at, {});
        // pointer_ keeps its last place after the pointer has left, so the next moveTo() starts
        // from there.
        if (chance(15)) {
            window_->pointerLeft();
        }
    }

    /// Window events in any order, pairs broken: a release without a press, a double click as the first
    /// press, keys and text in the middle of a drag.
    void burst() {
        std::string what = "burst:";
        for (std::size_t n = 5 + below(10); n > 0; --n) {
            // Half of the points lie within 10 units of the pointer, so that successive events
            // tend to meet the same widget.
            const Point at = chance(50) ? somewhere()
                                        : Point{pointer_.x + unit() * 20 - 10, pointer_.y + unit() * 20 - 10};
            switch (below(10)) {
            case 0:
            case 1: {
                const bool twice = chance(30);
                what += std::string(twice ? " double-press " : " press ") + pointText(at);
                pointer_ = at;
                press(at, modifiers(), twice);
                break;
            }
            case 2:
            case 3:
            case 4:
                what += " move " + pointText(at);
                pointer_ = at;
                window_->motion(at, modifiers());
                break;
            case 5:
                what += " release";
                window_->leftRelease();
                break;
            case 6:
                what += " wheel " + pointText(at);
                window_->scroll(at, chance(50) ? 1.0f : -0.5f, modifiers());
                break;
            case 7:
                what += " right click " + pointText(at);
                window_->rightClick(at, {});
                break;
            case 8: {
                const std::string typed = someText();
                what += " text \"" + typed + "\"";
                window_->text(typed);
                break;
            }
            default:
                what += chance(50) ? " key Enter" : " key Escape";
                window_->key({.code = chance(50) ? KeyPress::Enter : KeyPress::Escape}, {});
                break;
            }
        }
        // Written once, after all 5 to 14 events. A dice or mutate roll that one of the presses
        // caused is noted at once and so stands above this line in the trace.
        note(what);
    }

    // --- Menus --------------------------------------------------------------------------------------------

    void rightClick() {
        std::vector<Widget*> params =
            widgetsWhere([](const Widget& w) { return w.takesPointer() && w.paramUnderPointer(); });
        Point at = somewhere();
        if (!params.empty() && chance(80)) {
            const Widget* widget = pick(params);
            at = inside(widget->rect);
        }
        note("right click " + pointText(at));
        pointer_ = at;
        window_->rightClick(at, modifiers());
        if (view().menuOpen()) {
            ++reached_.menusOpened;
        }
    }

    /// A row of the open menu: hovered, chosen, missed, or the menu closed by Escape.
    void menuStep() {
        if (!window_->draws()) {
            chooseWithoutLayout();
            return;
        }
        // The rows' rectangles are read just below, so the menu must be laid out first; one that
        // was just opened may have none yet.
        window_->layoutMenu();
        const kit::ui::Menu* menu = view().menu();
        if (menu == nullptr) {
            return;
        }
        const auto& levels = menu->levels();
        const kit::ui::Menu::Level& level = levels[below(levels.size())];
        // Rolls 0 to 34 hover a row, 35 to 87 press one, 88 to 94 press at a point of somewhere(),
        // and 95 to 99 send Escape. A level without rows gets Escape on every roll.
        const std::size_t roll = below(100);
        if (level.itemRects.empty() || roll >= 95) {
            note("menu: Escape");
            window_->key({.code = KeyPress::Escape}, {});
            return;
        }
        // The point is a copy, so it stays good when the press closes the menu to which level
        // refers.
        const Point row = inside(level.itemRects[below(level.itemRects.size())]);
        if (roll < 35) {
            note("menu: hover " + pointText(row));
            moveTo(row, {});
            return;
        }
        const Point at = roll < 88 ? row : somewhere();
        note("menu: press " + pointText(at));
        pointer_ = at;
        window_->motion(at, {});
        press(at, {}, false);
        window_->leftRelease();
        // Counts presses aimed at a row without asking whether that row was enabled.
        if (roll < 88) {
            ++reached_.menuRowsChosen;
        }
    }

    /// Where menus are never laid out (no drawing context), a row is chosen as a press on it would: the
    /// menu closes, and its action runs inside the press's edit transaction.
    void chooseWithoutLayout() {
        const kit::ui::Menu* menu = view().menu();
        if (menu == nullptr || menu->levels().empty() || chance(10)) {
            note("menu: Escape");
            window_->key({.code = KeyPress::Escape}, {});
            return;
        }
        const std::vector<kit::ui::MenuItem>* items = menu->levels().front().items;
        // A copy of the row's callback, because the rows belong to the menu and closeMenu() runs
        // before the action.
        std::function<void()> action;
        std::string label;
        // Goes down one level per turn. Picking a submenu "A" and then its action "B" gives the
        // label "/A/B" and B's callback. Clearing items ends the walk at any row that is not an
        // enabled submenu, and a disabled row or another kind leaves action empty.
        while (items != nullptr && !items->empty()) {
            const kit::ui::MenuItem& item = pick(*items);
            items = nullptr;
            label += "/" + item.label;
            if (item.kind == kit::ui::MenuItem::Kind::Submenu && item.enabled) {
                items = &item.children;
            } else if (item.enabled && (item.kind == kit::ui::MenuItem::Kind::Action ||
                                        item.kind == kit::ui::MenuItem::Kind::Check)) {
                action = item.callback;
            }
        }
        note("menu: choose " + label);
        plugin_.beginEdit();
        view().closeMenu();
        // Calling an empty std::function throws, so a walk that found no action just closes the
        // menu.
        if (action) {
            action();
            ++reached_.menuRowsChosen;
        }
        plugin_.endAllEdits();
    }

    // --- Keys and text ------------------------------------------------------------------------------------

    /// Opens an entry by double-clicking where some widget takes one, unless one is open.
    void openEntry() {
        if (view().textEntryOpen()) {
            return;
        }
        // After 16 points that miss, it gives up silently, and type() then sends its text with no
        // entry open.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::vector<Widget*> widgets =
                widgetsWhere([](const Widget& w) { return w.takesPointer(); });
            if (widgets.empty()) {
                return;
            }
            Widget* widget = pick(widgets);
            const Point at = inside(widget->rect);
            // The widget must be the topmost one at the point; otherwise the double click would go
            // to whatever covers it.
            if (view().widgetAt(at) == widget && widget->onTextArea(at)) {
                note("double click into an entry at " + pointText(at));
                pointer_ = at;
                press(at, {}, false);
                window_->leftRelease();
                press(at, {}, true);
                window_->leftRelease();
                if (view().textEntryOpen()) {
                    ++reached_.entriesOpened;
                }
                return;
            }
        }
    }

    void type() {
        if (chance(70)) {
            openEntry();
        }
        for (std::size_t n = 1 + below(3); n > 0; --n) {
            const std::string typed = someText();
            note("type \"" + typed + "\"");
            window_->text(typed);
            if (chance(30)) {
                window_->key({.code = KeyPress::Backspace}, {});
            }
        }
        // Enter takes 35 of 100, Tab and Escape 10 each and the loss of focus 7. The remaining 38
        // send nothing, so an open entry lives on into the next steps.
        const std::size_t roll = below(100);
        if (roll < 35) {
            note("key Enter");
            window_->key({.code = KeyPress::Enter}, {});
        } else if (roll < 45) {
            note("key Tab");
            window_->key({.code = KeyPress::Tab}, {});
        } else if (roll < 55) {
            note("key Escape");
            window_->key({.code = KeyPress::Escape}, {});
        } else if (roll < 62) {
            note("focus out");
            window_->focusOut();
        }
    }

    void key() {
        static const std::vector<KeyPress> keys{{.code = KeyPress::Backspace},
                                                {.code = KeyPress::Tab},
                                                {.code = KeyPress::Enter},
                                                {.code = KeyPress::Escape},
                                                {.code = KeyPress::Up},
                                                {.code = KeyPress::Down},
                                                {.code = 'z', .ctrl = true},
                                                {.code = 'z', .ctrl = true, .shift = true},
                                                {.code = 'y', .ctrl = true},
                                                {.code = 'v', .ctrl = true},
                                                {.code = 'a'}};
        const KeyPress press = pick(keys);
        // Drawn and handed over with every key, though the trace names it only for the paste.
        const std::string clipboard = someText();
        note(std::string("key ") + (press.ctrl ? "Ctrl+" : "") + (press.shift ? "Shift+" : "") + press.code +
             (press.code == 'v' ? " pasting \"" + clipboard + "\"" : ""));
        window_->key(press, clipboard);
    }

    // --- Files and payloads -------------------------------------------------------------------------------

    std::string fileNames(const std::vector<std::filesystem::path>& paths) {
        std::string names;
        for (const std::filesystem::path& path : paths) {
            names += (names.empty() ? "" : ", ") + testhost::pathToUtf8(path.filename());
        }
        return names;
    }

    void dropFiles() {
        const std::vector<std::filesystem::path> paths = someFiles();
        const std::vector<Widget*> takers =
            widgetsWhere([&paths](const Widget& w) { return w.takesPointer() && w.acceptsFiles(paths); });
        Point at = somewhere();
        // One to four motions, of which the last sets the place of the drop. Each aims at a widget
        // that accepts these files in about 60 percent of cases, if there is one.
        for (std::size_t n = 1 + below(4); n > 0; --n) {
            at = !takers.empty() && chance(60) ? inside(pick(takers)->rect) : somewhere();
            window_->dragFilesOver(at, paths);
        }
        if (chance(15)) {
            frame(); // with the target lit
        }
        if (chance(20)) {
            note("files dragged over and away: " + fileNames(paths));
            window_->dragFilesLeave();
            return;
        }
        note("drop " + fileNames(paths) + " at " + pointText(at));
        if (window_->dropFiles(at, paths)) {
            ++reached_.filesTaken;
        }
    }

    void dragPayload() {
        const std::vector<Widget*> sources =
            widgetsWhere([](const Widget& w) { return w.takesPointer() && w.dragPayload(); });
        // With nothing to drag, the step becomes a click, so that it still sends some input.
        if (sources.empty()) {
            click();
            return;
        }
        Widget* source = pick(sources);
        // A copy, because the source widget may be gone after a rebuild while the label is still
        // needed for the trace. The dereference holds because sources contains only widgets that
        // offer a payload.
        const kit::ui::DragPayload payload = *source->dragPayload();
        const std::vector<Widget*> targets = widgetsWhere(
            [&payload](const Widget& w) { return w.takesPointer() && w.acceptsPayload(payload); });
        const Point from = inside(source->rect);
        const Point to = !targets.empty() && chance(75) ? inside(pick(targets)->rect) : somewhere();
        pointer_ = from;
        window_->motion(from, {});
        press(from, {}, false);
        // A motion within the source comes first, so the drag is under way before the pointer
        // leaves the widget.
        moveTo(inside(source->rect), {});
        moveTo(to, {});
        if (chance(15)) {
            frame(); // with the payload's label under the pointer
        }
        const std::size_t roll = below(100);
        std::string what = "drag " + payload.label + " from " + pointText(from) + " to " + pointText(to);
        if (roll < 80) {
            // Asked before the release, which ends the drag and with it the target.
            const bool landing = view().payloadTarget() != nullptr;
            window_->leftRelease();
            reached_.payloadsDropped += landing ? 1 : 0;
        } else if (roll < 90) {
            what += ", then a right click";
            window_->rightClick(to, {});
        } else {
            what += ", then a rebuild";
            // No release follows here, so the button stays held across the rebuild and into the
            // next step.
            idleRebuild();
        }
        note(what);
    }

    // --- Help, size, settings -----------------------------------------------------------------------------

    void help() {
        const std::vector<Widget*> headers =
            widgetsWhere([](const Widget& w) { return dynamic_cast<const kit::ui::Header*>(&w) != nullptr; });
        if (headers.empty()) {
            return;
        }
        const Rect button = kit::ui::Header::helpButton(headers.front()->rect);
        const Point at{button.x + button.w / 2, button.y + button.h / 2};
        note("help button");
        pointer_ = at;
        window_->motion(at, {});
        press(at, {}, false);
        window_->leftRelease();
        ++reached_.helpToggles;
    }

    void grip() {
        const float w = view().width();
        const float h = view().height();
        // Four units inside the corner. The target lies from 150 units back to 350 further in x
        // and 250 in y, so growing is more likely than shrinking.
        const Point corner{w - 4, h - 4};
        const Point to{corner.x + unit() * 500 - 150, corner.y + unit() * 400 - 150};
        note("corner grip to " + pointText(to));
        pointer_ = corner;
        press(corner, {}, false);
        moveTo(to, {});
        window_->leftRelease();
    }

    void rollSeeded() {
        // The seed comes from the run's generator and stands in the trace, so the same roll can be
        // made again by hand.
        const std::uint32_t seed = draw();
        const bool mutate = chance(50);
        note(std::string(mutate ? "mutate" : "dice") + " with seed " + std::to_string(seed));
        plugin_.beginEdit();
        if (mutate) {
            plugin_.mutate(seed);
        } else {
            plugin_.randomize(seed);
        }
        plugin_.endEdit();
    }

    void hostRecall() {
        if (chance(50)) {
            note("the host loads the saved state");
            // This is the state that act() saved before the first input, so recalling it undoes
            // all that the run has changed in it.
            plugin_.loadState(savedState_);
            return;
        }
        const auto presets = plugin_.factoryPresets();
        if (!presets.empty()) {
            const kit::FactoryPreset& preset = presets[below(presets.size())];
            note("the host loads \"" + preset.name + "\"");
            plugin_.loadPreset(preset.name);
        }
    }

    // --- One step -----------------------------------------------------------------------------------------

    void act() {
        // Taken on the first step, before any input. The empty text serves as the sign that
        // nothing was saved yet.
        if (savedState_.empty()) {
            savedState_ = plugin_.saveState();
        }
        // In the other 30 percent any input may arrive while the menu is open, another right click
        // included.
        if (view().menuOpen() && chance(70)) {
            menuStep();
            return;
        }
        // The bounds are cumulative, and a branch's share is the distance from the bound before
        // it: drag() has 220 to 349, or 13 percent, and rollSeeded() 980 to 989, or 1 percent. A
        // new kind of input means moving the bounds after it.
        const std::size_t roll = below(1000);
        if (roll < 170) {
            click();
        } else if (roll < 220) {
            burst();
        } else if (roll < 350) {
            drag();
        } else if (roll < 430) {
            doubleClick();
        } else if (roll < 530) {
            wheel();
        } else if (roll < 590) {
            hover();
        } else if (roll < 680) {
            type();
        } else if (roll < 740) {
            key();
        } else if (roll < 810) {
            dropFiles();
        } else if (roll < 870) {
            dragPayload();
        } else if (roll < 950) {
            rightClick();
        } else if (roll < 970) {
            help();
        } else if (roll < 980) {
            grip();
        } else if (roll < 990) {
            rollSeeded();
        } else {
            hostRecall();
        }
    }

    /// The dialog's answer to a file request: a cancel, or one of the files.
    std::optional<std::filesystem::path> answerDialog() {
        ++reached_.dialogsAnswered;
        if (chance(20)) {
            note("the file dialog is cancelled");
            return std::nullopt;
        }
        std::filesystem::path chosen = pick(files_.paths);
        note("the file dialog answers " + testhost::pathToUtf8(chosen.filename()));
        return chosen;
    }

    void idle() {
        // The filter is ignored, so the answer may be a file of a kind that the request did not
        // ask for.
        window_->idle([this](const kit::ui::FileFilter&) { return answerDialog(); });
        reached_.rebuilds = window_->rebuilds();
    }

    /// A rebuild right now, as a resize makes one in the middle of whatever is going on.
    void idleRebuild() {
        // The width is read before the first resize, so the second one asks for the old size
        // again.
        const float w = view().width();
        window_->resize(w + 1, view().height());
        window_->resize(w, view().height());
    }

    /// What the host hears is taken before each block, whose process would hand it to the host unheard.
    void listen() {
        // Appends, because several collections can fall into one step, and the ledger needs their
        // edits in the order in which they were made.
        for (const kit::ui::test::Edit& edit : kit::ui::test::takeEdits(plugin_)) {
            heard_.push_back(edit);
        }
    }

    void playBlock() {
        listen();
        static constexpr std::array<std::uint32_t, 5> sizes{32, 64, 256, 512, 1024};
        events_.clear();
        // A cycle of six blocks: blocks 0, 6, 12 start a note with a key from 36 to 59, and blocks
        // 4, 10, 16 release. The start time is at most 15 and so falls inside even the smallest
        // block of 32 frames. In CLAP a key of -1 matches every key, so the release need not
        // remember which one was started.
        if (blocks_ % 6 == 0) {
            events_.noteOn(static_cast<std::uint32_t>(below(16)), static_cast<std::int16_t>(36 + below(24)));
        } else if (blocks_ % 6 == 4) {
            events_.noteOff(0, -1);
        }
        ++blocks_;
        // play() stands to the left of && so that it runs every time; the other way round, no more
        // audio would play after the first bad block. Once false, finite_ stays false until
        // check() reports it.
        finite_ = rig_.play(sizes[below(sizes.size())], events_) && finite_;
        // A running sum suffices: once a NaN or an infinity has entered it, no later addition
        // makes it finite again.
        views_ += readEditorViews(plugin_);
    }

    void frame() {
        static constexpr std::array<double, 4> intervals{1.0 / 60, 1.0 / 30, 0.001, 0.25};
        window_->frame(intervals[below(intervals.size())]);
        reached_.frames += window_->draws() ? 1 : 0;
    }

    // --- What must hold after every step ------------------------------------------------------------------

    std::string check() {
        listen();
        // Takes the edits and leaves heard_ empty, so each edit reaches the ledger once.
        const std::vector<kit::ui::test::Edit> edits = std::exchange(heard_, {});
        if (std::string fault = ledger_.feed(edits); !fault.empty()) {
            std::string heard;
            for (const kit::ui::test::Edit& edit : edits) {
                heard += std::string(heard.empty() ? "" : " ") + edit.kind + std::to_string(edit.id);
            }
            return fault + " (the step's edits: " + heard + ")";
        }
        reached_.gestures = ledger_.heard();
        // A captured widget, a carried payload or a corner resize each mean that the button is
        // still in use, and open gestures are then allowed.
        const bool buttonUp = view().captured() == nullptr && !view().payload() && !window_->resizing();
        if (const std::string open = ledger_.openGestures(); buttonUp && !open.empty()) {
            return "gestures left open with the button up: " + open;
        }
        for (const kit::ParamDef& definition : plugin_.params().definitions()) {
            const double value = plugin_.params().value(definition.id);
            // isfinite comes first because a NaN compares false with both bounds and would pass
            // them. A stepped parameter must also hold a whole number: with a range of 0 to 3, the
            // value 2 passes and 1.5 does not.
            if (!std::isfinite(value) || value < definition.minimum || value > definition.maximum ||
                (definition.stepped() && value != std::round(value))) {
                return "parameter " + std::to_string(definition.id) + " (" + std::string(definition.key) +
                       ") holds " + kit::formatNumber("%g", value);
            }
        }
        if (!finite_) {
            return "the audio went out of the finite";
        }
        if (!std::isfinite(views_)) {
            return "the editor's views read a value that is not finite";
        }
        return checkViewPointers();
    }

    /// Every pointer of the View names a widget of its tree, and the widgets' flags mirror them.
    std::string checkViewPointers() {
        kit::ui::View& v = view();
        // Only addresses are compared, so a View pointer that no longer names a live widget is
        // reported without being followed.
        std::set<const Widget*> tree;
        for (std::size_t i = 0; i < v.widgetCount(); ++i) {
            tree.insert(&v.widget(i));
        }
        const std::array<std::pair<const char*, const Widget*>, 6> pointers{
            {{"captured", v.captured()},
             {"hovered", v.hovered()},
             {"text", v.textWidget()},
             {"file target", v.fileTarget()},
             {"payload target", v.payloadTarget()},
             {"help", v.helpWidget()}}};
        for (const auto& [name, widget] : pointers) {
            if (widget != nullptr && !tree.contains(widget)) {
                return std::string("the View's ") + name + " widget is not in its tree";
            }
        }
        for (const Widget* widget : tree) {
            // Holds in both directions: the widget that the View names must carry the flag, and
            // every other must not. With a null pointer no widget matches, so that flag must be
            // off throughout the tree.
            if (widget->pressed != (widget == v.captured()) || widget->hovered != (widget == v.hovered()) ||
                widget->fileTarget != (widget == v.fileTarget()) ||
                widget->payloadTarget != (widget == v.payloadTarget())) {
                return "a widget's flags do not mirror the View's pointers";
            }
        }
        return {};
    }

    ProductRig& rig_;
    kit::Plugin& plugin_;
    // Held by pointer so that closeWindow() can destroy it while the ledger lives on to judge the
    // last edits.
    std::unique_ptr<StandInWindow> window_;
    const DropFiles& files_;
    std::mt19937 random_;
    GestureLedger ledger_;
    std::vector<kit::ui::test::Edit> heard_;
    Reached reached_;
    std::deque<std::string> trace_;
    FixedEvents events_;
    std::string savedState_;
    // Where the pointer was last sent, kept here as the start for moveTo() and for the nearby
    // points of burst().
    Point pointer_;
    int step_ = 0;
    // Counts the blocks of the whole run and sets the place in the note cycle of playBlock().
    std::uint64_t blocks_ = 0;
    bool finite_ = true;
    double views_ = 0;
};

} // namespace stress
