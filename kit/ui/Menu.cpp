/*
 * Keeps a popup menu as a stack of open levels, the top menu first and the innermost submenu last.
 * Hovering cuts the stack back to the level under the pointer and may push one submenu; drawing
 * first gives new levels their rectangles, which hit testing then relies on. Pressing runs the
 * chosen item's callback and tells the owner whether the menu is finished. Levels point into the
 * item tree that the menu owns, so the tree must stay unchanged while they exist.
 */
#include "kit/ui/Menu.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace kit::ui {
namespace {

constexpr float margin = 4;  // menus stay this far inside the view
constexpr float padding = 5; // around the rows of a level
constexpr float minimumWidth = 150;
constexpr float itemFont = 12;

float rowHeight(MenuItem::Kind kind) {
    switch (kind) {
    case MenuItem::Kind::Separator:
        return 9;
    case MenuItem::Kind::Title:
        return 24;
    default:
        return 26;
    }
}

bool holdsCheck(const std::vector<MenuItem>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const MenuItem& item) { return item.kind == MenuItem::Kind::Check; });
}

// Submenus are left out: they open on hover, and a press on one neither runs anything nor closes
// the menu.
bool choosable(const MenuItem& item) {
    return item.enabled && (item.kind == MenuItem::Kind::Action || item.kind == MenuItem::Kind::Check);
}

} // namespace

Menu::Menu(std::vector<MenuItem> items, Point at, float viewWidth, float viewHeight)
    : items_(std::move(items)), viewWidth_(viewWidth), viewHeight_(viewHeight) {
    // The level keeps the address of the member, not of the constructor's argument, which is
    // already moved from here.
    levels_.push_back({.items = &items_, .anchor = at});
}

void Menu::layout(NVGcontext* context) {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        // A width of 0 marks a level not yet laid out. Layout never gives less than minimumWidth,
        // so each level is measured once and then keeps its place.
        if (levels_[i].rect.w == 0) {
            layoutLevel(context, levels_[i], i == 0);
        }
    }
}

void Menu::layoutLevel(NVGcontext* context, Level& level, bool top) const {
    const std::vector<MenuItem>& items = *level.items;
    // One check item indents the whole level, so that all its labels line up. drawLevel chooses
    // its text position by the same rule, and the two must agree.
    const float checkColumn = holdsCheck(items) ? 32 : 16;
    float w = minimumWidth;
    float h = 2 * padding;
    for (const MenuItem& item : items) {
        const float text = item.kind == MenuItem::Kind::Title
                               ? labelWidth(context, item.label)
                               : textWidth(context, item.label, fonts::mono, itemFont);
        // The 32 on the right leaves room for the submenu arrow. Beside a check column a label 100
        // wide needs 164, while one of 80 needs 144 and gets the minimum of 150.
        w = std::max(w, text + checkColumn + 32);
        h += rowHeight(item.kind);
    }
    float x = level.anchor.x;
    // In a view 400 wide, a submenu 150 wide anchored at 388 would end at 538, past 396. With a
    // flipEdge of 232 it opens at 82 instead.
    if (level.anchor.x + w > viewWidth_ - margin) {
        // The top menu is pushed inside the view; a submenu opens to the left of its parent instead.
        x = top ? viewWidth_ - margin - w : level.flipEdge - w;
    }
    // The outer max lets the left and top margins win, so a level too big for the view shows its
    // beginning and runs off the far side.
    level.rect = {std::max(margin, x), std::max(margin, std::min(level.anchor.y, viewHeight_ - margin - h)),
                  w, h};
    level.itemRects.clear();
    float y = level.rect.y + padding;
    for (const MenuItem& item : items) {
        const float rowH = rowHeight(item.kind);
        // Separators and titles get a rectangle too, so that an index means the same row here and
        // in the items.
        level.itemRects.push_back({level.rect.x + padding, y, w - 2 * padding, rowH});
        y += rowH;
    }
}

std::optional<Menu::Hit> Menu::hitTest(Point at) const {
    // Innermost level first: a submenu overlaps its parent and is drawn over it, so it must also
    // win the hit.
    for (std::size_t i = levels_.size(); i-- > 0;) {
        const Level& level = levels_[i];
        if (!level.rect.contains(at)) {
            continue;
        }
        Hit hit{.level = i, .item = -1};
        for (std::size_t j = 0; j < level.itemRects.size(); ++j) {
            if (level.itemRects[j].contains(at)) {
                hit.item = static_cast<int>(j);
            }
        }
        return hit;
    }
    return std::nullopt;
}

void Menu::hover(Point at) {
    const std::optional<Hit> hit = hitTest(at);
    if (!hit) {
        // Only the innermost highlight goes. Open submenus stay, and so do the highlighted rows
        // that lead to them, so the pointer may stray outside without closing the cascade.
        levels_.back().hovered = -1;
        return;
    }
    Level& level = levels_[hit->level];
    const bool innermost = hit->level + 1 == levels_.size();
    if (hit->item == level.hovered && !innermost) {
        return; // still on the item whose submenu is open: it stays open
    }
    level.hovered = hit->item;
    // Closes every level deeper than the one under the pointer before a new submenu can open.
    // Shrinking leaves the reference to this level valid.
    levels_.resize(hit->level + 1);
    if (hit->item < 0) {
        return;
    }
    // levels_ may grow below: take what the new level needs first.
    const Level& parent = levels_[hit->level];
    // This refers into the item tree rather than into levels_, so it would survive the growth of
    // the vector.
    const MenuItem& item = (*parent.items)[static_cast<std::size_t>(hit->item)];
    if (item.kind == MenuItem::Kind::Submenu && item.enabled && !item.children.empty()) {
        const Rect row = parent.itemRects[static_cast<std::size_t>(hit->item)];
        // The submenu overlaps its parent by 2 on either side, leaving no gap for the pointer to
        // cross. Raising it by the padding puts its first row level with the parent's row, unless
        // the view's edge shifts it.
        Level next{.items = &item.children,
                   .anchor = {parent.rect.x + parent.rect.w - 2, row.y - padding},
                   .flipEdge = parent.rect.x + 2};
        levels_.push_back(std::move(next));
    }
}

bool Menu::press(Point at) {
    const std::optional<Hit> hit = hitTest(at);
    if (!hit) {
        return true; // a press outside closes the menu
    }
    if (hit->item < 0) {
        return false;
    }
    const MenuItem& item = (*levels_[hit->level].items)[static_cast<std::size_t>(hit->item)];
    if (!choosable(item)) {
        return false;
    }
    // A copy: the action may change the View or the plug-in, and this menu with it.
    const std::function<void()> run = item.callback;
    // An item without a callback still counts as chosen and closes the menu.
    if (run) {
        run();
    }
    return true;
}

void Menu::draw(NVGcontext* context) {
    // Must come before the drawing: a level that hover has just pushed has no rectangles yet.
    layout(context);
    for (const Level& level : levels_) {
        drawLevel(context, level);
    }
}

void Menu::drawLevel(NVGcontext* context, const Level& level) const {
    const Rect& r = level.rect;
    roundedRect(context, r, 4);
    nvgFillColor(context, themeColour(palette::panel));
    nvgFill(context);
    roundedRect(context, {r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1}, 4);
    nvgStrokeWidth(context, 1);
    nvgStrokeColor(context, themeColour(palette::line));
    nvgStroke(context);

    const std::vector<MenuItem>& items = *level.items;
    const float textX = r.x + (holdsCheck(items) ? 32 : 16);
    const Theme& theme = currentTheme();
    for (std::size_t j = 0; j < items.size() && j < level.itemRects.size(); ++j) {
        const MenuItem& item = items[j];
        const Rect& row = level.itemRects[j];
        const float t = row.y + row.h / 2;
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            nvgBeginPath(context);
            nvgMoveTo(context, row.x + 6, t);
            nvgLineTo(context, row.x + row.w - 6, t);
            nvgStrokeWidth(context, 1);
            nvgStrokeColor(context, themeColour(palette::line));
            nvgStroke(context);
            // Goes on to the next item, not just out of the switch, so a separator or title under
            // the pointer is never highlighted.
            continue;
        case MenuItem::Kind::Title:
            drawLabel(context, textX, t, item.label, themeColour(palette::mutedText),
                      NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
            continue;
        default:
            break;
        }
        // Hover records disabled items as well, so enabled is checked again here.
        const bool highlighted = item.enabled && level.hovered == static_cast<int>(j);
        if (highlighted) {
            nvgBeginPath(context);
            nvgRect(context, row.x, row.y, row.w, row.h);
            nvgFillColor(context, themeColour(theme.dim));
            nvgFill(context);
            nvgBeginPath(context);
            nvgRect(context, row.x, row.y, 2, row.h);
            nvgFillColor(context, themeColour(theme.accent));
            nvgFill(context);
        }
        const NVGcolor labelColour = !item.enabled ? themeColour(palette::grip)
                                     : highlighted ? themeColour(theme.text)
                                                   : themeColour(palette::brightText);
        drawText(context, textX, t, item.label, fonts::mono, itemFont, labelColour,
                 NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        if (item.kind == MenuItem::Kind::Check) {
            // The light sits inside the 32 wide check column. A disabled item shows it unlit even
            // when checked.
            drawLed(context, {r.x + 20, t}, item.checked && item.enabled);
        }
        if (item.kind == MenuItem::Kind::Submenu) {
            // The arrow's tip lies 15 inside the level's right edge and its tail 19, clear of the
            // label, which ends at least 32 from that edge.
            const float v = row.x + row.w - 10;
            nvgBeginPath(context);
            nvgMoveTo(context, v - 4, t - 4);
            nvgLineTo(context, v, t);
            nvgLineTo(context, v - 4, t + 4);
            nvgLineCap(context, NVG_BUTT);
            nvgStrokeWidth(context, 1.5f);
            nvgStrokeColor(context, !item.enabled ? themeColour(palette::grip)
                                    : highlighted ? themeColour(theme.text)
                                                  : themeColour(palette::mutedText));
            nvgStroke(context);
        }
    }
}

} // namespace kit::ui
