#pragma once

// A product for widget tests: one parameter of each kind that the controls draw differently, and a log of
// what the host heard, so that a test sees every gesture a widget sends.

#include "kit/Plugin.h"
#include "kit/Theme.h"
#include "kit/ui/View.h"
#include "tests/kit/TestProduct.h"

#include <array>
#include <memory>
#include <string_view>

namespace kit::ui::test {

enum UiParam : ParamId { Gain, Pan, Cutoff, Mode, Power, Rate, Level, UiParamCount };

inline constexpr std::array<std::string_view, 3> modeChoices{"Clean", "Warm", "Hard"};
inline constexpr std::array<std::string_view, 6> rateChoices{"1/1", "1/2", "1/4", "1/8", "1/16", "1/32"};

inline constexpr std::array<ParamDef, UiParamCount> uiParams{{
    {.id = Gain,
     .key = "gain",
     .name = "Gain",
     .unit = ParamUnit::Decibels,
     .minimum = -24,
     .maximum = 24,
     .help = "How loud it is."},
    {.id = Pan, .key = "pan", .name = "Pan", .unit = ParamUnit::Pan, .minimum = -1, .maximum = 1},
    {.id = Cutoff,
     .key = "cutoff",
     .name = "Cutoff",
     .unit = ParamUnit::Hertz,
     .minimum = 20,
     .maximum = 20000,
     .defaultValue = 1000,
     .logarithmic = true},
    {.id = Mode,
     .key = "mode",
     .name = "Mode",
     .unit = ParamUnit::Choice,
     .maximum = 2,
     .choices = modeChoices},
    {.id = Power, .key = "power", .name = "Power", .unit = ParamUnit::OnOff, .defaultValue = 1},
    {.id = Rate,
     .key = "rate",
     .name = "Rate",
     .unit = ParamUnit::Choice,
     .maximum = 5,
     .defaultValue = 2,
     .choices = rateChoices},
    {.id = Level,
     .key = "level",
     .name = "Level",
     .unit = ParamUnit::Decibels,
     .minimum = -60,
     .maximum = 0,
     .defaultValue = -12},
}};

class UiProduct : public Plugin {
public:
    explicit UiProduct(const clap_host* host) : Plugin(host, &testing::testDescriptor, uiParams) {
        setKind(PluginKind::Effect);
    }
    void activate(double) override {}
    void process(ProcessContext&) override {}
    ViewSize defaultViewSize() const override { return {800, 500}; }
    void buildView(View&) override {}
};

/// A click as the window makes it: one edit transaction from press to release.
inline void clickInOneEdit(View& view, Plugin& plugin, Point at, bool doubleClick = false) {
    plugin.beginEdit();
    view.press(at, {}, doubleClick);
    view.release();
    plugin.endAllEdits();
}

/// A product on a recording host. Heap-made: products may be large, and Windows threads have 1 MB stacks.
struct UiFixture {
    testing::TestHost host;
    std::unique_ptr<UiProduct> plugin = std::make_unique<UiProduct>(host.get());
};

} // namespace kit::ui::test
