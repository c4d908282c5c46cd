/*
 * Draws the top bar with its logo or default icon, brand word, title and two keys, and handles
 * clicks on the keys. draw and press take the key rectangles from the same two functions, so a key
 * is clicked exactly where it is drawn. The left side is laid out as a chain: the logo's width
 * places the brand word, whose drawn width places the title.
 */
#include "kit/ui/widgets/Header.h"

#include "kit/NumberText.h"
#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Credit.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"
#include "kit/ui/glyph/Draw.h"

#include <array>
#include <numbers>

namespace kit::ui {
namespace {

constexpr std::string_view ownVendor = "qov"; // the maker whose plug-ins carry its own brand word
constexpr std::string_view ownPrefix = "qov ";
constexpr float margin = 16;
constexpr float logoSize = 24;
constexpr float iconSize = 16;
constexpr float gap = 10;
constexpr float brandSize = 14;
constexpr float brandSpacing = 2;
constexpr float creditSize = 9;
constexpr float creditSpacing = 1;
constexpr float buttonHeight = 32;
constexpr float logoGlow = 0.5f;
constexpr std::uint32_t iconColour = 0xF37E63; // (243, 126, 99)
constexpr std::array<double, 4> zoomSteps{0.75, 1.0, 1.5, 2.0};

// Building a string_view from a null pointer is undefined, so a null descriptor text becomes an
// empty view first.
std::string_view text(const char* value) {
    return value != nullptr ? std::string_view(value) : std::string_view();
}

void fillIconPart(NVGcontext* context) {
    nvgFillColor(context, themeColour(iconColour));
    nvgFill(context);
}

} // namespace

Header::Header(Plugin& owner, View& shown, Rect bounds)
    : Widget(bounds), plugin(&owner), view(&shown), title(titleOf(text(owner.descriptor().name))) {}

// Removes the prefix only with its trailing space and in this exact case; other names are kept
// whole. The vendor plays no part here.
std::string Header::titleOf(std::string_view name) {
    return std::string(name.starts_with(ownPrefix) ? name.substr(ownPrefix.size()) : name);
}

double Header::nextZoom(double zoom) noexcept {
    for (const double step : zoomSteps) {
        if (step > zoom + 0.01) {
            return step;
        }
    }
    return zoomSteps.front();
}

// Spans 112 to 80 units from the right edge. The zoom key spans 72 to 16, which leaves 8 units
// between the two, so a change to one offset or width affects the other.
Rect Header::helpButton(Rect rect) noexcept {
    return {rect.x + rect.w - 112, rect.y + (rect.h - buttonHeight) / 2, 32, buttonHeight};
}

Rect Header::zoomButton(Rect rect) noexcept {
    return {rect.x + rect.w - 72, rect.y + (rect.h - buttonHeight) / 2, 56, buttonHeight};
}

void Header::press(Point at, Modifiers) {
    if (helpButton(rect).contains(at)) {
        view->toggleHelp();
    } else if (zoomButton(rect).contains(at)) {
        plugin->setUiScale(nextZoom(plugin->uiScale()));
    }
}

void Header::draw(NVGcontext* context) {
    const Theme& theme = currentTheme();
    const clap_plugin_descriptor& descriptor = plugin->descriptor();
    // Read again at each draw, so the title follows a changed descriptor name.
    title = titleOf(text(descriptor.name));
    const bool own = text(descriptor.vendor) == ownVendor;
    const float m = rect.y + rect.h / 2;

    nvgBeginPath(context);
    // Half a unit up, the one-unit stroke fills the last row of the header: 47 to 48 in a header
    // 48 high.
    nvgMoveTo(context, rect.x, rect.y + rect.h - 0.5f);
    nvgLineTo(context, rect.x + rect.w, rect.y + rect.h - 0.5f);
    nvgStrokeWidth(context, 1);
    nvgStrokeColor(context, themeColour(palette::line));
    nvgStroke(context);

    // The width of whichever picture is drawn; the brand word starts one gap after it, so it sits
    // 8 units further left beside the default icon.
    float logoWidth = iconSize;
    if (const auto logo = plugin->logo(); !logo.empty()) {
        glyph::drawGlyph(context, logo, {rect.x + margin, m - logoSize / 2, logoSize, logoSize},
                         themeColour(theme.accent), logoGlow);
        logoWidth = logoSize;
    } else {
        drawDefaultIcon(context, iconSize, rect.x + margin, m - iconSize / 2);
    }

    const float brandX = rect.x + margin + logoWidth + gap;
    const float line = own ? m : m - 6;
    const int leftMiddle = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    const float brandWidth = drawText(context, brandX, line, own ? "QOV" : brandWord, fonts::monoMedium,
                                      brandSize, themeColour(palette::mutedText), leftMiddle, brandSpacing);
    drawText(context, brandX + brandWidth + gap, line, upper(title), fonts::monoMedium, brandSize,
             themeColour(theme.text), leftMiddle, brandSpacing);
    if (!own) {
        drawText(context, brandX, m + 9, upper(creditLine(text(descriptor.vendor))), fonts::mono, creditSize,
                 themeColour(palette::mutedText), leftMiddle, creditSpacing);
    }

    const Rect help = helpButton(rect);
    const Rect zoom = zoomButton(rect);
    // The help key is lit as long as help mode is on, while the zoom key has no lit state and
    // shows the scale instead: 1.5 reads "150 %".
    drawKey(context, help, "?", view->helpMode(), hovered && help.contains(hoverPoint));
    drawKey(context, zoom, formatNumber("%.0f %%", plugin->uiScale() * 100), false,
            hovered && zoom.contains(hoverPoint));
}

void drawDefaultIcon(NVGcontext* context, float size, float x, float y) {
    // The icon is laid out on a grid of 12 by 12 with a margin of 1. Its four shapes are 4.6 wide,
    // from 1 to 5.6 and from 6.4 to 11, with a gap of 0.8 between them. At size 16 one unit is
    // about 1.33.
    const float u = size / 12;
    roundedRect(context, {x + u, y + u, 4.6f * u, 4.6f * u}, 0.4f * u);
    fillIconPart(context);
    // The upper right quarter of a disc.
    const float cx = x + 6.4f * u;
    const float cy = y + 5.6f * u;
    nvgBeginPath(context);
    nvgMoveTo(context, cx, cy);
    // With y pointing down, -pi/2 is straight up and 0 is to the right, so clockwise sweeps the
    // upper right quarter. The path started at the centre, which makes the closed shape a wedge
    // and not a sliver along the arc.
    nvgArc(context, cx, cy, 4.6f * u, -std::numbers::pi_v<float> / 2, 0, NVG_CW);
    nvgClosePath(context);
    fillIconPart(context);
    nvgBeginPath(context);
    nvgCircle(context, x + 3.3f * u, y + 8.7f * u, 2.3f * u);
    fillIconPart(context);
    // The corner radius is half the side, so this rounded rectangle comes out as a full disc.
    roundedRect(context, {x + 6.4f * u, y + 6.4f * u, 4.6f * u, 4.6f * u}, 2.3f * u);
    fillIconPart(context);
}

} // namespace kit::ui
