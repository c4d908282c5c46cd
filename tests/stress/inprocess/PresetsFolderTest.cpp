// User presets and favourites in a presets folder whose path is not ASCII, written under a decimal-comma
// locale and read back under the plain one, by another instance.

#include "kit/PresetStore.h"
#include "tests/stress/CommaLocale.h"
#include "tests/stress/inprocess/ProductRig.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace stress {
namespace {

namespace fs = std::filesystem;

/// KIT_PRESETS pointing at a fresh non-ASCII folder for one test; removed afterwards.
class NonAsciiPresets : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / fs::path(u8"stress Vörlagen ñ 音色 Ω");
        std::error_code ignored;
        fs::remove_all(root_, ignored);
#ifdef _WIN32
        _wputenv_s(L"KIT_PRESETS", root_.c_str());
#else
        setenv("KIT_PRESETS", root_.c_str(), 1);
#endif
    }
    void TearDown() override {
#ifdef _WIN32
        _wputenv_s(L"KIT_PRESETS", L"");
#else
        unsetenv("KIT_PRESETS");
#endif
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_;
};

TEST_F(NonAsciiPresets, SavesListsStarsAndLoadsThemInAnotherInstance) {
    std::string state;
    {
        const CommaLocale comma; // the writer's host runs in a decimal-comma locale, where it has one
        auto rig = std::make_unique<ProductRig>();
        kit::Plugin& plugin = rig->plugin();
        plugin.setParamWithGesture(0, -7.25); // input gain
        plugin.setParamWithGesture(55, 33.5); // Disto 1 drive
        ASSERT_TRUE(plugin.savePreset("Bässe 1.5"));
        plugin.presets().setFavourite(plugin.presetName(), true);
        state = plugin.presetText();
        EXPECT_TRUE(fs::exists(plugin.presets().directory() / (plugin.presetName() + ".txt")));
        EXPECT_TRUE(plugin.presets().directory().native().starts_with(root_.native()));
    }
    auto rig = std::make_unique<ProductRig>();
    kit::Plugin& plugin = rig->plugin();
    const std::string name = kit::presetFileName("Bässe 1.5");
    const std::vector<std::string> names = plugin.presetNames();
    EXPECT_NE(std::ranges::find(names, name), names.end()) << name;
    EXPECT_TRUE(plugin.presets().isFavourite(name));
    ASSERT_TRUE(plugin.loadPreset(name));
    EXPECT_EQ(plugin.params().value(0), -7.25);
    EXPECT_EQ(plugin.params().value(55), 33.5);
    EXPECT_EQ(plugin.presetText(), state);
    EXPECT_EQ(plugin.presetName(), name);
}

} // namespace
} // namespace stress
