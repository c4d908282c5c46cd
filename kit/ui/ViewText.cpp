// The View's text entry and editing keys.

#include "kit/ui/View.h"

#include <utility>

namespace kit::ui {

void View::beginTextEntry(Widget& widget) {
    // Closing the old entry comes first because both share editBuffer_. If this same widget is
    // already open, its typed text is committed before editText is read below.
    endTextEntry(true);
    editOptions_ = widget.textOptions();
    editBuffer_ = widget.editText();
    replacing_ = true; // the whole text is selected: the first edit replaces it
    textWidget_ = &widget;
    widget.editBuffer = &editBuffer_;
    widget.editReplacing = &replacing_;
}

void View::endTextEntry(bool commit) {
    // Cleared before commitText runs, so an entry opened from inside the commit finds nothing left
    // to end and the text is committed once.
    Widget* widget = std::exchange(textWidget_, nullptr);
    if (widget == nullptr) {
        return;
    }
    widget->editBuffer = nullptr;
    widget->editReplacing = nullptr;
    if (commit) {
        // A copy: the commit may open the next entry, which refills the buffer.
        const std::string text = editBuffer_;
        widget->commitText(text);
    }
}

void View::typeText(std::string_view text) {
    if (textWidget_ == nullptr) {
        return;
    }
    for (const char c : text) {
        // Bytes of a multi-byte UTF-8 character fail this test whether char is signed (negative)
        // or unsigned (above 0x7E), so they are skipped one by one.
        const bool printable = c >= 0x20 && c <= 0x7E;
        if (!printable && !(c == '\n' && editOptions_.multiline)) {
            continue;
        }
        // Reached only by an accepted character, so a paste of nothing but rejected ones leaves
        // the selected text whole.
        if (replacing_) {
            editBuffer_.clear();
            replacing_ = false;
        }
        // With maxLength 16, a paste of 20 characters over selected text keeps the first 16.
        if (editBuffer_.size() < editOptions_.maxLength) {
            editBuffer_.push_back(c == ',' && editOptions_.numeric ? '.' : c);
        }
    }
}

void View::key(KeyCommand command) {
    if (textWidget_ != nullptr) {
        switch (command) {
        case KeyCommand::Commit:
        case KeyCommand::Next:
            endTextEntry(true);
            return;
        case KeyCommand::Cancel:
            endTextEntry(false);
            return;
        case KeyCommand::Backspace:
            if (replacing_) {
                editBuffer_.clear();
                replacing_ = false;
            } else if (!editBuffer_.empty()) {
                editBuffer_.pop_back();
            }
            return;
        case KeyCommand::Up:
        case KeyCommand::Down:
            break; // on to the keyboard widget
        default:
            return;
        }
    }
    if (Widget* widget = keyboardWidget()) {
        widget->key(command);
    }
}

Widget* View::keyboardWidget() const {
    // The earliest added widget wins, the reverse of hit-testing.
    for (const auto& widget : widgets_) {
        if (widget->wantsKeys()) {
            return widget.get();
        }
    }
    return nullptr;
}

} // namespace kit::ui
