/*
 * Lays out the instrument's three pages, Kick, Main and Offbeat, and hands them to the chain's
 * window. Varlok::buildView describes each page with a build callback, which creates its fields
 * through kickFields or halfFields when it runs and passes them to layoutFields. Rows that need
 * more than a stock widget carry their own callback, and the wave row leads back into
 * Varlok::addWave. The callbacks hold the plugin by reference or pointer, so it must outlive the
 * view and its widgets.
 */
#include "kit/ui/View.h"
#include "kit/ui/widgets/Button.h"
#include "kit/ui/widgets/ChoiceDisplay.h"
#include "kit/ui/widgets/FileSlot.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/ShapeAccess.h"
#include "kit/ui/widgets/ShapeEditor.h"
#include "kit/ui/widgets/ShapeKeys.h"
#include "kit/ui/widgets/Stage.h"
#include "kit/ui/widgets/WaveformTrace.h"
#include "varlok/instrument/InstrumentParamIds.h"
#include "varlok/instrument/Varlok.h"
#include "varlok/views/ChainView.h"
#include "varlok/views/PageLayout.h"

#include <string>
#include <utility>
#include <vector>

namespace qov {

namespace {

using kit::ui::Rect;
using kit::ui::View;
using varlok::Half;
using varlok::KickParam;
using varlok::paramId;

// One source for the label of the sample slot, the page and the wave button, so that they agree.
constexpr const char* halfName(Half half) {
    return half == Half::Main ? "Main" : "Offbeat";
}

/// The sample slot of one half, over a 32-unit row.
varlok::FieldRow sampleRow(Varlok& plugin, Half half) {
    // The half is captured by value because the callback can run after this function has returned,
    // when its parameter is gone.
    return varlok::FieldRow([&plugin, half](View& view, kit::Plugin&, Rect row) {
        // Fetched when the row is built. The slot's callbacks keep a reference to it, so it must
        // stay at the same place while the widget exists.
        kit::SampleSlot& slot = plugin.sampleSlot(half);
        // The name is asked for through a callback, so it can follow the slot's file; loadFile's
        // own result goes back to the widget.
        view.add<kit::ui::FileSlot>(
            view, row, halfName(half), kit::ui::FileFilter{"WAV files", "*.wav;*.wave"},
            [&slot] { return slot.file().name; },
            [&slot](const std::filesystem::path& path) { return slot.loadFile(path); });
    });
}

std::vector<varlok::PageField> kickFields(Varlok& plugin, float contentHeight) {
    using varlok::choiceRow, varlok::knobRows, varlok::toggleRow;
    varlok::FieldRow splitRow([](View& view, kit::Plugin& owner, Rect row) {
        view.add<kit::ui::ChoiceDisplay>(owner, view, paramId(KickParam::Split), row, "Split", nullptr,
                                         nullptr);
    });
    // Takes its height from the caller, unlike the rows built from a callback alone.
    varlok::FieldRow waveRow(contentHeight, 1,
                             [&plugin](View& view, kit::Plugin&, Rect row) { plugin.addWave(view, row); });
    // The split and wave rows are moved into the fields and must not be used after this.
    std::vector<varlok::PageField> fields{
        {"Kick",
         {choiceRow(paramId(KickParam::KickMode)), choiceRow(paramId(KickParam::Mapping)),
          std::move(splitRow), toggleRow({{paramId(KickParam::Legato), "Legato"}}),
          knobRows({{paramId(KickParam::SplitFree), "Free"},
                    {paramId(KickParam::OffbeatOffset), "Offset"},
                    {paramId(KickParam::Velocity), "Velocity"},
                    {paramId(KickParam::Glide), "Glide"}},
                   4)},
         4},
        {"Samples",
         {sampleRow(plugin, Half::Main), sampleRow(plugin, Half::Offbeat),
          knobRows({{varlok::InputGain, "Input"},
                    {paramId(KickParam::MainKey), "M Key"},
                    {paramId(KickParam::OffbeatKey), "O Key"}},
                   3)},
         2.5f},
        {"Wave", {std::move(waveRow)}, 4.5f},
    };
    return fields;
}

std::vector<varlok::PageField> halfFields(Half half) {
    using varlok::choiceRow, varlok::knobRows;
    // Turns an offset into this half's own id: HalfOffsetPitch is 170 for Main and 191 for
    // Offbeat. That lets one layout serve both pages. It holds the half by value, so the copy
    // inside modelRow stays valid after the return.
    const auto id = [half](varlok::HalfParamOffset offset) { return varlok::halfParam(half, offset); };
    varlok::FieldRow modelRow([id](View& view, kit::Plugin& plugin, Rect row) {
        // The model takes 40 % of the row and the toggles the rest after a gap of 8. A row 500
        // wide gives 200 for the choice and 292 for the toggles, starting at 208.
        const float choiceWidth = row.w * 0.4f;
        view.add<kit::ui::Choice>(plugin, id(varlok::HalfOffsetModel),
                                  Rect{row.x, row.y, choiceWidth, row.h});
        view.add<kit::ui::Toggles>(
            plugin, Rect{row.x + choiceWidth + 8, row.y, row.w - choiceWidth - 8, row.h},
            std::vector<kit::ui::Toggles::Entry>{{id(varlok::HalfOffsetClick), "Click"},
                                                 {id(varlok::HalfOffsetNoise), "Noise"},
                                                 {id(varlok::HalfOffsetTail), "Tail"},
                                                 {id(varlok::HalfOffsetUntilNext), "Until Next"}});
    });
    return {{halfName(half),
             {choiceRow(id(varlok::HalfOffsetSource)), std::move(modelRow),
              knobRows({{id(varlok::HalfOffsetPitch), "Pitch"},
                        {id(varlok::HalfOffsetPitchTime), "P Time"},
                        {id(varlok::HalfOffsetPitchCurve), "P Curve"},
                        {id(varlok::HalfOffsetAttack), "Attack"},
                        {id(varlok::HalfOffsetHold), "Hold"},
                        {id(varlok::HalfOffsetDecay), "Decay"},
                        {id(varlok::HalfOffsetDecayCurve), "D Curve"},
                        {id(varlok::HalfOffsetDrive), "Drive"},
                        {id(varlok::HalfOffsetClickLevel), "Click"},
                        {id(varlok::HalfOffsetNoiseLevel), "Noise"},
                        {id(varlok::HalfOffsetTailLevel), "Tail"},
                        {id(varlok::HalfOffsetLength), "Length"},
                        {id(varlok::HalfOffsetSampleRoot), "Root"},
                        {id(varlok::HalfOffsetSampleLevel), "Sample"},
                        {id(varlok::HalfOffsetLevel), "Level"}},
                       8)},
             0}};
}

varlok::ExtraPage halfPage(Varlok& plugin, Half half, const char* help) {
    // Only the plugin and the half are captured; the fields are made anew in each run of the build
    // callback, so no moved-out row is ever used twice.
    return {.name = halfName(half),
            .help = help,
            .params = {},
            .view = varlok::ViewState::InOut,
            .listed = 0,
            .build = [&plugin, half](View& view, Rect area, int field) {
                varlok::layoutFields(view, plugin, area, field, halfFields(half));
            }};
}

} // namespace

// The window is a local, but the callbacks in its pages capture the plugin and not the window, so
// they don't depend on its lifetime.
void Varlok::buildView(kit::ui::View& view) {
    varlok::ChainWindow window{
        .plugin = this, .chain = &chain_, .state = &viewState_, .pages = {}, .source = "Kick"};
    window.pages.push_back({.name = "Kick",
                            .help = "The kick the notes play: its two halves, how a note plays them, their "
                                    "samples and the drawn wave.",
                            .params = {},
                            .view = varlok::ViewState::InOut,
                            .listed = 1,
                            .build = [this](View& into, Rect area, int field) {
                                // The wave row's height follows the page: an area 400 high passes
                                // 366.
                                varlok::layoutFields(into, *this, area, field,
                                                     kickFields(*this, area.h - 34));
                            }});
    window.pages.push_back(halfPage(*this, Half::Main, "The main kick, on the note."));
    window.pages.push_back(halfPage(*this, Half::Offbeat, "The offbeat, after the split."));
    varlok::buildChainView(view, window);
}

void Varlok::addWave(kit::ui::View& view, kit::ui::Rect rect) {
    // The callbacks look up shownWaveHalf and waveFreeDraw at each call instead of storing them.
    // The editor and its keys therefore edit, and publish, the half that is shown at that moment.
    const kit::ui::ShapeAccess access{.shape = [this]() -> kit::Shape& { return wave(shownWaveHalf); },
                                      .changed = [this] { publishWave(shownWaveHalf); },
                                      .position = [] { return -1.0; },
                                      .active = [this] { return waveFreeDraw; }};
    // The 272 units left free are the 264 of the shape keys plus a gap of 8. In a rect 600 wide,
    // the button takes 328 and the keys start at 336. The label is read once, when the button is
    // made.
    view.add<kit::ui::Button>(Rect{rect.x, rect.y, rect.w - 272, 32}, halfName(shownWaveHalf),
                              "Which half's drawn wave is shown here: press for the other. A half plays it "
                              "with its source on Drawn.",
                              [this] {
                                  shownWaveHalf = shownWaveHalf == Half::Main ? Half::Offbeat : Half::Main;
                                  ++viewState_.generation;
                              });
    view.add<kit::ui::ShapeKeys>(Rect{rect.x + rect.w - 264, rect.y, 264, 32}, access,
                                 [this] { waveFreeDraw = !waveFreeDraw; });
    // The 40 units are the 32 of the row above plus a gap of 8, so a rect 300 high leaves 260 for
    // the stage.
    const Rect stageRect{rect.x, rect.y + 40, rect.w, rect.h - 40};
    auto& scope = view.add<kit::ui::Stage>(view, stageRect, stage());
    scope.add<kit::ui::WaveformTrace>(outputScope_, [] { return 1.0; });
    // Shares its rectangle with the stage that shows the output trace, so the drawn wave and the
    // sound lie over each other.
    view.add<kit::ui::ShapeEditor>(stageRect, access, stage());
}

} // namespace qov
