/*
 * Turns the view state and the plug-in's window record into widgets, from scratch on each call.
 * One list of pages, the plug-in's own first and the chain pages behind them, gives the numbering
 * that state.page, Module::page and the tab callbacks share. The callbacks write only to
 * ViewState: they set page or view, end any drawing and count generation up, and the next build
 * reads the result. The page number is put in range before anything is looked up with it.
 */
#include "varlok/views/ChainView.h"

#include "kit/Plugin.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/StageChooser.h"
#include "kit/ui/widgets/StageControls.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/views/ChainPages.h"
#include "varlok/views/CurveSlots.h"
#include "varlok/views/StageViews.h"
#include "varlok/views/ViewState.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace qov::varlok {

namespace {

/// One module of the chain: its LED parameters and its page as an offset from the first chain page.
struct ChainModule {
    const char* name;
    const char* help;
    // Order counts: the help text says that the LED turns the first switch on, so "Bass" comes
    // back with BoostOn.
    std::vector<int> params;
    int pageOffset;
};

// Positions in the list that chainPages returns, so a new order there has to be followed here.
// Position 3, "Mod", has no entry as no module opens it.
enum ChainPageOffset : int { DistoPage = 0, BassEqPage = 1, FxPage = 2, OutputPage = 4 };

// Made anew on each call, which lets chainModules move the parameter lists out of it.
std::vector<ChainModule> chainModuleTable() {
    return {
        {"Bass",
         "Sub boost, clean sub and mono below, before the distortion.",
         {BoostOn, CleanSubOn, MonoOn},
         BassEqPage},
        {"Pre EQ",
         "Shapes the kick before the distortion: what is boosted here distorts more.",
         {PreBand1On, PreBand2On, PreBand3On, PreBand4On, PreLowCutOn, PreHighCutOn},
         BassEqPage},
        {"Disto 1", "The first distortion stage.", {Disto1On}, DistoPage},
        {"Disto 2", "The second distortion stage, after the first.", {Disto2On}, DistoPage},
        {"Feedback", "A loop tuned to a note: the kick rings and screams on it.", {FeedbackOn}, FxPage},
        {"Ring", "A ring modulator on a note: metallic, bell-like.", {RingOn}, FxPage},
        {"Comb", "A tuned comb filter: the kick resonates on a note.", {CombOn}, FxPage},
        {"Phaser", "A phaser or flanger sweeping through the sound.", {PhaserOn}, FxPage},
        {"Gate", "Silences the sound between kicks.", {GateOn}, OutputPage},
        {"EQ",
         "Shapes the sound after the distortion and the gate.",
         {EqBand1On, EqBand2On, EqBand3On, EqBand4On, EqLowCutOn, EqHighCutOn},
         BassEqPage},
        {"Limiter", "Catches every peak at the ceiling.", {LimiterOn}, OutputPage},
    };
}

// Starts with a space because it is appended straight to the module's own help text.
constexpr const char* moduleTabHelp =
    " Press the name to open its page, the LED to switch it on or off (a module "
    "with several switches turns all of them off, or its first on).";

// The braces choose the iterator-range constructor, which converts each int to unsigned. An empty
// list stays empty.
std::vector<unsigned> paramIds(const std::vector<int>& params) {
    return {params.begin(), params.end()};
}

/// Opens page p with its view; nothing when it is open already.
void selectPage(ViewState& state, const std::vector<int>& pageViews, int page) {
    // Without this return, a press on the open page's tab would throw away the stage view chosen
    // by hand and stop a drawing.
    if (page == state.page) {
        return;
    }
    state.page = page;
    // The lookup is unchecked, so page must come from the same build as pageViews, as it does in
    // both kinds of tab.
    state.view = pageViews[static_cast<std::size_t>(page)];
    state.drawing = -1;
    // Only the count moves here, so the widget whose callback is running is not replaced in the
    // middle of it.
    ++state.generation;
}

// Extra page i keeps index i and chain page k lands at window.pages.size() + k. chainModules
// counts the same way, so both must change together.
std::vector<Page> pageList(const ChainWindow& window) {
    std::vector<Page> pages;
    pages.reserve(window.pages.size());
    for (const ExtraPage& extra : window.pages) {
        // The window is const, so these are copies. The empty last member means no overlay, which
        // buildChainView tests before it calls one.
        pages.push_back({extra.name, extra.help, extra.view, extra.build, {}});
    }
    for (Page& page : chainPages(window)) {
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace

std::vector<Module> chainModules(const ChainWindow& window) {
    std::vector<Module> modules;
    for (std::size_t i = 0; i < window.pages.size(); ++i) {
        const ExtraPage& extra = window.pages[i];
        // i also counts the pages left out here: if only the second extra page is listed, its
        // module comes first in the list but still opens page 1.
        if (extra.listed != 0) {
            modules.push_back({extra.name, extra.help, extra.params, static_cast<int>(i)});
        }
    }
    // With two extra pages, "Gate" opens page 2 + 4 = 6, the "Output" page.
    const auto firstChainPage = static_cast<int>(window.pages.size());
    for (ChainModule& module : chainModuleTable()) {
        modules.push_back(
            {module.name, module.help, std::move(module.params), firstChainPage + module.pageOffset});
    }
    return modules;
}

// window.plugin and window.state must not be null, and the state must outlive the widgets, whose
// callbacks keep a reference to it.
void buildChainView(kit::ui::View& view, const ChainWindow& window) {
    kit::Plugin& plugin = *window.plugin;
    ViewState& state = *window.state;
    const std::vector<Page> pages = pageList(window);
    // Shared by the callbacks of the module tabs and the page tabs, which run long after this
    // function's own lists are gone.
    auto pageViews = std::make_shared<std::vector<int>>();
    pageViews->reserve(pages.size());
    for (const Page& page : pages) {
        pageViews->push_back(page.view);
    }
    const auto pageCount = static_cast<int>(pages.size());
    // A page number kept from elsewhere may not fit this list. With two extra pages there are
    // seven pages, so -1 or 7 becomes 2, "Disto"; state.view stays as it was.
    if (state.page < 0 || state.page >= pageCount) {
        state.page = static_cast<int>(window.pages.size());
    }
    const std::vector<Module> modules = chainModules(window);
    // The fields keep 16 between them: at 1200 x 900 the chain field spans x 16 to 1000 and ends
    // at y 504, "Modulation" starts at x 1016, and the lower fields start at y 520.
    const float width = view.width();
    const float height = view.height();

    // The chain: module list, the large stage view with its page's overlay and controls, the small views.
    const auto& chainField =
        view.add<kit::ui::Field>(kit::ui::Rect{16, 64, width - 216, height - 460}, "Chain", 1);
    const kit::ui::Rect chain = chainField.content();
    std::vector<kit::ui::SwitchTabs::Tab> moduleTabs;
    moduleTabs.reserve(modules.size());
    for (const Module& module : modules) {
        moduleTabs.push_back({module.name, paramIds(module.params), module.help + moduleTabHelp});
    }
    std::vector<int> modulePages;
    modulePages.reserve(modules.size());
    for (const Module& module : modules) {
        modulePages.push_back(module.page);
    }
    // Several modules can share a page, and the first callback answers true for each of them:
    // "Disto 1" and "Disto 2" go together.
    view.add<kit::ui::SwitchTabs>(
        plugin, kit::ui::Rect{chain.x, chain.y, chain.w, 32}, std::move(moduleTabs),
        [&state, modulePages](std::size_t tab) { return state.page == modulePages[tab]; },
        [&state, modulePages, pageViews](std::size_t tab) {
            selectPage(state, *pageViews, modulePages[tab]);
        });

    // Leaves 40 for the tabs (32 and a gap of 8) and 256 for the small views (248 and a gap of 8).
    const kit::ui::Rect large{chain.x, chain.y + 40, chain.w - 256, chain.h - 40};
    addStageView(view, window, modules, state.view, large);
    const Page& open = pages[static_cast<std::size_t>(state.page)];
    if (open.overlay) {
        open.overlay(view, large, state.view);
    }
    // While a curve is drawn its end point lies under the buttons: they wait until drawing stops.
    if (!curveEditorOpen(state)) {
        view.add<kit::ui::StageControls>(large, plugin.stage()).backed = true;
    }

    // Three views and two gaps of 8 fill the height under the tabs. With chain.h 356 each is 100
    // high, at offsets 40, 148 and 256, and the last ends at 356.
    const float smallHeight = (chain.h - 40 - 16) / 3;
    const float smallX = chain.x + chain.w - 248;
    float smallY = chain.y + 40;
    for (int kind = 0; kind < 4; ++kind) {
        // The kind shown large takes no small place, and smallY moves on only for a view that was
        // placed, so no hole is left.
        if (kind == state.view) {
            continue;
        }
        const kit::ui::Rect rect{smallX, smallY, 248, smallHeight};
        addStageView(view, window, modules, kind, rect);
        const StageViewText& text = stageViewTexts[static_cast<std::size_t>(kind)];
        // Covers the same rectangle as the small view just added. A press changes the large view
        // but leaves the page open.
        view.add<kit::ui::StageChooser>(rect, std::string(text.name), std::string(text.help), [&state, kind] {
            state.view = kind;
            state.drawing = -1;
            ++state.generation;
        });
        smallY += smallHeight + 8;
    }

    const auto& modulation =
        view.add<kit::ui::Field>(kit::ui::Rect{width - 184, 64, 168, height - 80}, "Modulation", 2);
    addModulation(view, plugin, modulation.content());

    const auto& pagesField = view.add<kit::ui::Field>(kit::ui::Rect{16, height - 380, 136, 364}, "Pages", 3);
    const kit::ui::Rect tabs = pagesField.content();
    // Each page gets a tab widget of its own holding a single tab, so the callbacks ignore the tab
    // index and use the captured page. The empty parameter list leaves only navigation.
    for (int page = 0; page < pageCount; ++page) {
        const Page& entry = pages[static_cast<std::size_t>(page)];
        view.add<kit::ui::SwitchTabs>(
            plugin, kit::ui::Rect{tabs.x, tabs.y + 40 * static_cast<float>(page), tabs.w, 32},
            std::vector<kit::ui::SwitchTabs::Tab>{{entry.name, {}, entry.help}},
            [&state, page](std::size_t) { return state.page == page; },
            [&state, page, pageViews](std::size_t) { selectPage(state, *pageViews, page); });
    }

    // Field numbers go on from the three fields above, hence 4.
    open.build(view, kit::ui::Rect{168, height - 380, width - 368, 364}, 4);
}

} // namespace qov::varlok
