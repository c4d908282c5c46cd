// The whole editor of this program's product (header, preset bar, browser and the product's own view)
// under a few thousand random steps of input, with the checks after each that RandomUser makes. The run is
// seeded: STRESS_EDITOR_SEED repeats one (or tries another), STRESS_EDITOR_STEPS makes it longer.

#include "kit/NumberText.h"
#include "tests/host/ModulePath.h"
#include "tests/stress/inprocess/DropFiles.h"
#include "tests/stress/inprocess/ProductRig.h"
#include "tests/stress/inprocess/RandomUser.h"
#include "tests/stress/inprocess/StandInWindow.h"
#include "tests/ui/Canvas.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace stress {
namespace {

constexpr std::uint32_t defaultSeed = 20240917;
constexpr int defaultSteps = 2500;

// Falls back when the variable is unset or empty, or when no number can be read from it. A
// fraction is cut off, so 300.9 gives 300.
int numberFromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || text[0] == '\0') {
        return fallback;
    }
    const std::optional<double> value = kit::readLeadingNumber(text, false);
    return value ? static_cast<int>(*value) : fallback;
}

TEST(EditorAtRandom, RandomInputOverTheWholeEditorKeepsGesturesBalancedAndValuesInRange) {
    const std::uint32_t seed =
        static_cast<std::uint32_t>(numberFromEnvironment("STRESS_EDITOR_SEED", defaultSeed));
    const int steps = numberFromEnvironment("STRESS_EDITOR_STEPS", defaultSteps);
    // Adds the seed to each failure reported from here to the end of the test.
    SCOPED_TRACE("seed " + std::to_string(seed) + " (STRESS_EDITOR_SEED repeats it)");
    // Locals go in reverse order, so the folder outlives what points into it, and KIT_PRESETS is
    // set before the rig is built and cleared after the rig is gone.
    const testhost::TempFolder folder;
    const PresetsFolder presets(folder.path() / "presets");
    const DropFiles files(folder.path());

    kit::ui::test::Canvas canvas{static_cast<int>(StandInWindow::maxWidth),
                                 static_cast<int>(StandInWindow::maxHeight), StandInWindow::scale};
    // A canvas that is not ready counts as a failure only where the build can draw; elsewhere the
    // run goes on and the check on frames is left out.
    if (!canvas.ready() && kit::ui::test::canvasDraws()) {
        FAIL() << canvas.failure();
    }
    auto rig = std::make_unique<ProductRig>();
    ASSERT_TRUE(rig->activate(48000));
    // Takes the rig, the canvas and the files, so it is made after them and destroyed before them.
    auto user = std::make_unique<RandomUser>(*rig, &canvas, files, seed);
    // The run answers with a text that tells what went wrong; an empty one means that all steps
    // passed.
    if (const std::string fault = user->run(steps); !fault.empty()) {
        FAIL() << fault;
    }
    // Copied before the window closes, so the numbers below are those of the random steps alone.
    const Reached reached = user->reached();
    EXPECT_EQ(user->closeWindow(), "");

    // The run reached every kind of input.
    EXPECT_GT(reached.menuRowsChosen, 0);
    // These need enough steps: a very small STRESS_EDITOR_STEPS can miss a kind of input and fail
    // here without any fault in the editor.
    EXPECT_GT(reached.entriesOpened, 0);
    EXPECT_GT(reached.filesTaken, 0);
    EXPECT_GT(reached.dialogsAnswered, 0);
    EXPECT_GT(reached.payloadsDropped, 0);
    EXPECT_GT(reached.helpToggles, 0);
    EXPECT_GT(reached.rebuilds, 0);
    EXPECT_GT(reached.gestures, 0u);
    if (kit::ui::test::canvasDraws()) {
        EXPECT_GT(reached.frames, 0);
    }
    std::printf("%s\n",
                ("reached: menus " + std::to_string(reached.menusOpened) + ", rows " +
                 std::to_string(reached.menuRowsChosen) + ", entries " +
                 std::to_string(reached.entriesOpened) + ", files " + std::to_string(reached.filesTaken) +
                 ", dialogs " + std::to_string(reached.dialogsAnswered) + ", payloads " +
                 std::to_string(reached.payloadsDropped) + ", help " + std::to_string(reached.helpToggles) +
                 ", rebuilds " + std::to_string(reached.rebuilds) + ", frames " +
                 std::to_string(reached.frames) + ", edits " + std::to_string(reached.gestures))
                    .c_str());
}

} // namespace
} // namespace stress
