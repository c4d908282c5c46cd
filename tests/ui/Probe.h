/*
 * Lets a test steer a widget through public fields and read back what reached it. The const
 * queries return those fields, some after a check of their argument, so a test can change an
 * answer between two events. Presses, drags, releases, wheel turns and double clicks the probe
 * keeps for itself go into one list of strings, which preserves their order; hovers, keys, texts
 * and drops are kept in fields of their own. Nothing here clears a record, so counts add up over a
 * probe's life.
 */
#pragma once

// A widget for the View's tests: it answers what a test sets and writes down every call it gets.

#include "kit/ui/Widget.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit::ui::test {

class Probe : public Widget {
public:
    explicit Probe(Rect bounds) : Widget(bounds) {}

    void draw(NVGcontext*) override {}
    [[nodiscard]] bool takesPointer() const override { return pointer; }
    [[nodiscard]] std::optional<std::uint32_t> paramUnderPointer() const override { return param; }
    [[nodiscard]] std::optional<Help> help() const override { return helpText; }
    void press(Point at, Modifiers modifiers) override {
        calls.push_back("press");
        lastPoint = at;
        lastFine = modifiers.fine;
        // Runs after the press is recorded, so the callback already sees it in the fields. An
        // empty std::function would throw when called, hence the test.
        if (onPress) {
            onPress();
        }
    }
    void drag(Point at, Modifiers) override {
        calls.push_back("drag");
        lastPoint = at;
    }
    void release() override {
        calls.push_back("release");
        if (onRelease) {
            onRelease();
        }
    }
    void doubleClick(Point at, Modifiers modifiers) override {
        if (ownDoubleClick) {
            calls.push_back("doubleClick");
        } else {
            // The base class decides what happens here; the probe itself adds no "doubleClick"
            // entry.
            Widget::doubleClick(at, modifiers);
        }
    }
    void wheel(float delta, Modifiers) override {
        // The cast drops the fraction: -1 gives "wheel -1", while 0.5 and -0.5 both give "wheel
        // 0".
        calls.push_back("wheel " + std::to_string(static_cast<int>(delta)));
    }
    void hover(Point at) override { lastPoint = at; }
    [[nodiscard]] bool onTextArea(Point) const override { return textArea; }
    [[nodiscard]] std::string editText() const override { return initialText; }
    [[nodiscard]] TextEntryOptions textOptions() const override { return options; }
    void commitText(std::string_view text) override { committed.emplace_back(text); }
    [[nodiscard]] bool acceptsFiles(std::span<const std::filesystem::path> paths) const override {
        // Even with the flag set, an empty list or two files are refused.
        return files && paths.size() == 1;
    }
    [[nodiscard]] bool acceptsFilesAnywhere(std::span<const std::filesystem::path>) const override {
        return filesAnywhere;
    }
    void dropFiles(std::span<const std::filesystem::path> paths) override { dropped = paths.size(); }
    [[nodiscard]] bool wantsKeys() const override { return keys; }
    void key(KeyCommand command) override { keysGot.push_back(command); }
    [[nodiscard]] std::optional<DragPayload> dragPayload() const override { return offers; }
    [[nodiscard]] bool acceptsPayload(const DragPayload& payload) const override {
        return accepts && payload.kind == "modulation";
    }
    void dropPayload(const DragPayload& payload) override { payloadsGot.push_back(payload.index); }

    /// How many of the calls were this one.
    [[nodiscard]] int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) {
            // Matches the whole string, so "wheel" does not count an entry "wheel 1".
            n += c == call ? 1 : 0;
        }
        return n;
    }

    // What it answers.
    bool pointer = true;
    std::optional<std::uint32_t> param;
    std::optional<Help> helpText;
    bool ownDoubleClick = false;
    bool textArea = false;
    std::string initialText;
    TextEntryOptions options;
    bool files = false;
    bool filesAnywhere = false;
    bool keys = false;
    std::optional<DragPayload> offers;
    bool accepts = false;
    std::function<void()> onPress;
    std::function<void()> onRelease;
    // What it got.
    std::vector<std::string> calls;
    // Written by press, drag and hover alike; a release leaves it as it was.
    Point lastPoint;
    bool lastFine = false;
    std::vector<std::string> committed;
    // The number of files in the latest drop, not a sum over drops.
    std::size_t dropped = 0;
    std::vector<KeyCommand> keysGot;
    std::vector<std::int32_t> payloadsGot;
};

} // namespace kit::ui::test
