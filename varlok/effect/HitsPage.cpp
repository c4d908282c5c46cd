/*
 * Lays out the effect's Hits page and hands it to the shared chain view as its one extra page.
 * buildView describes the page and the window around it, and the page's build callback asks
 * hitFields for the field table each time it runs.
 */
#include "varlok/effect/VarlokFx.h"
#include "varlok/views/ChainView.h"
#include "varlok/views/PageLayout.h"

#include <vector>

namespace qov {

namespace {

/// The hit tools' four fields: Trigger, Pitch Drop, Click and Tail Gate.
std::vector<varlok::PageField> hitFields() {
    using varlok::choiceRow, varlok::knobRows, varlok::toggleRow;
    using enum varlok::ChainParam;
    // Trigger has no On toggle, unlike the other three fields, whose switches are the ones
    // buildView lists in the page's params.
    return {
        {"Trigger", {choiceRow(HitSource), knobRows({{HitSensitivity, "Sens"}}, 2)}, 3},
        {"Pitch Drop",
         {toggleRow({{DropOn, "On"}}),
          knobRows({{DropPitch, "Pitch"}, {DropTime, "Time"}, {DropCurve, "Curve"}}, 3)},
         0},
        {"Click",
         {toggleRow({{ClickOn, "On"}}),
          knobRows(
              {{ClickTone, "Tone"}, {ClickLength, "Length"}, {ClickNoise, "Noise"}, {ClickLevel, "Level"}},
              2)},
         0},
        {"Tail Gate",
         {toggleRow({{TailOn, "On"}}),
          knobRows({{TailRate, "Rate"}, {TailLength, "Length"}, {TailRelease, "Release"}}, 3)},
         0},
    };
}

} // namespace

// The callback captures this, so it must not be called after the plugin is destroyed.
void VarlokFx::buildView(kit::ui::View& view) {
    varlok::ExtraPage hits{
        .name = "Hits",
        .help =
            "Pitch drop, click and tail gate on each hit, found in the sound, the sidechain or the notes.",
        .params = {DropOn, ClickOn, TailOn},
        .view = varlok::ViewState::InOut,
        .listed = 1,
        .build = [this](kit::ui::View& into, kit::ui::Rect area, int firstField) {
            varlok::layoutFields(into, *this, area, firstField, hitFields());
        }};
    // The window takes pointers to the plugin's own chain and view state, so the view works on the
    // same viewState_ that saveViewState writes out.
    varlok::ChainWindow window{
        .plugin = this, .chain = &chain_, .state = &viewState_, .pages = {}, .source = "In"};
    window.pages.push_back(std::move(hits));
    varlok::buildChainView(view, window);
}

} // namespace qov
