#pragma once

#include "kit/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Plugin;
}
namespace kit::ui {
class View;
}

namespace qov::varlok {

class Chain;
struct ViewState;

/// Fills a page area from the first field number on.
using PageBuild = std::function<void(kit::ui::View&, kit::ui::Rect area, int firstField)>;
/// Adds widgets over the large stage view, given the view kind shown there.
using PageOverlay = std::function<void(kit::ui::View&, kit::ui::Rect stage, int view)>;

/// One page that a plug-in adds before the chain pages.
struct ExtraPage {
    std::string name;
    std::string help;
    std::vector<int> params; ///< switched by the module tab's LED; may be empty
    int view = 0;            ///< the stage view opened with the page
    int listed = 0;          ///< nonzero: also a module of the "Chain" list
    PageBuild build;         ///< never empty
};

/// What a plug-in's buildView hands to buildChainView.
struct ChainWindow {
    kit::Plugin* plugin = nullptr;
    Chain* chain = nullptr;
    ViewState* state = nullptr;
    std::vector<ExtraPage> pages;
    std::string source; ///< what feeds the chain: "Kick" or "In"
};

/// One entry of the chain window's page list.
struct Page {
    std::string name;
    std::string help;
    int view = 0;
    PageBuild build;
    PageOverlay overlay; ///< may be empty
};

/// One entry of the "Chain" module list.
struct Module {
    std::string name;
    std::string help;
    std::vector<int> params; ///< switched by the module's LED
    int page = 0;            ///< the page its name opens
};

struct StageViewText {
    std::string_view name;
    std::string_view help;
};

/// The four stage views' names and help texts, in view order.
inline constexpr std::array<StageViewText, 4> stageViewTexts{{
    {"Transfer",
     "The distortion's curves: what each input level (left to right) comes out as (bottom to top), Disto 1 "
     "bright, Disto 2 softer, at the morph the sound has now. The dot is the sound on the curve; with Trails "
     "it draws how hard the kick hits it."},
    {"In / Out", "A beat of the sound coming in (dim) and going out (lit), each kick from its start."},
    {"Spectrum", "The sound coming in as a line, what goes out lit: the harmonics the distortion adds."},
    {"Flow", "The chain from the input to the output, each module lit while it is on; every hit runs through "
             "it as a pulse."},
}};

} // namespace qov::varlok
