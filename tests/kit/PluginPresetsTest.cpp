/*
 * Checks how a product saves and loads presets by name when factory and user presets compete for
 * that name. The fixture points KIT_PRESETS at a folder named after the running test before the
 * body makes a product, and TearDown deletes that folder again. Each test changes parameters,
 * saves and reloads, then reads back the values and the current preset name.
 */
#include "TestProduct.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace kit::testing {
namespace {

/// A product with two factory presets of one name, over a presets folder of its own.
class PresetProduct : public TestProduct {
public:
    using TestProduct::TestProduct;
    // The span only views presets_, so it must not outlive the product.
    std::span<const FactoryPreset> factoryPresets() const override { return presets_; }

private:
    std::vector<FactoryPreset> presets_{{"Twice", "Hardcore", "kit-state 1\nshape=1\n"},
                                        {"Twice", "Hardcore", "kit-state 1\nshape=2\n"}};
};

// The leading :: is needed: inside kit::testing a bare testing would name this namespace, not
// GoogleTest's.
struct PluginPresets : ::testing::Test {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   (std::string("kit-plugin-presets-") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::error_code ignored;
        // The error code overload does not throw, so a folder that cannot be removed does not fail
        // the test here.
        std::filesystem::remove_all(folder, ignored);
#ifdef _WIN32
        // On Windows path::c_str() is wide while _putenv_s takes narrow text, hence string().
        _putenv_s("KIT_PRESETS", folder.string().c_str());
#else
        setenv("KIT_PRESETS", folder.c_str(), 1);
#endif
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

TEST_F(PluginPresets, FactoryPresetsWinAndTheLastOfANameCounts) {
    TestHost host;
    PresetProduct plugin(host.get(), PluginKind::Effect);
    plugin.params().setValue(Shape, 0);
    ASSERT_TRUE(plugin.savePreset("Twice"));
    ASSERT_TRUE(plugin.loadPreset("Twice"));
    // The save held shape 0 and the first factory entry holds 1, so 2 can only come from the
    // second factory entry.
    EXPECT_EQ(plugin.params().value(Shape), 2);
    EXPECT_EQ(plugin.presetName(), "Twice");
    EXPECT_EQ(plugin.history().undoSteps().size(), 1u);
    EXPECT_FALSE(plugin.loadPreset("Missing"));
    // The store accepts this text although its "kit-state 1" line is missing; the refusal comes
    // when the plugin loads it.
    ASSERT_TRUE(plugin.presets().writeUserPreset("Broken", "shape=1\n"));
    EXPECT_FALSE(plugin.loadPreset("Broken")) << "a file that is no state text";
    EXPECT_EQ(plugin.params().value(Shape), 2);
    EXPECT_EQ(plugin.presetName(), "Twice");
    EXPECT_EQ(plugin.history().undoSteps().size(), 1u);
}

TEST_F(PluginPresets, AFactoryPresetsNameSavesAsAUserPresetThatLoadsBack) {
    TestHost host;
    PresetProduct plugin(host.get(), PluginKind::Effect);
    ASSERT_TRUE(plugin.loadPreset("Twice"));
    plugin.params().setValue(Level, -20);
    ASSERT_TRUE(plugin.savePreset(plugin.presetName()));
    // A user file called plain "Twice" could not be reached by name, since the factory entry wins.
    EXPECT_EQ(plugin.presetName(), "Twice (User)");
    EXPECT_TRUE(std::filesystem::exists(plugin.presets().directory() / "Twice (User).txt"));
    plugin.params().setValue(Level, 0);
    ASSERT_TRUE(plugin.loadPreset("Twice (User)"));
    EXPECT_EQ(plugin.params().value(Level), -20);
}

TEST_F(PluginPresets, SavesUnderTheCleanedNameAndLoadsItInANewInstance) {
    TestHost host;
    PresetProduct plugin(host.get(), PluginKind::Effect);
    plugin.params().setValue(Level, -12);
    plugin.text = "kept";
    ASSERT_TRUE(plugin.savePreset(" Floor Filler?"));
    EXPECT_EQ(plugin.presetName(), "Floor Filler");
    // Nothing is left of this name after cleaning, so the save fails and the current name stays.
    EXPECT_FALSE(plugin.savePreset(" .. "));
    EXPECT_EQ(plugin.presetName(), "Floor Filler");

    PresetProduct other(host.get(), PluginKind::Effect);
    const std::vector<std::string> names{"Twice", "Twice", "Floor Filler"};
    EXPECT_EQ(other.presetNames(), names);
    ASSERT_TRUE(other.loadPreset("Floor Filler"));
    EXPECT_EQ(other.params().value(Level), -12);
    EXPECT_EQ(other.text, "kept");
}

} // namespace
} // namespace kit::testing
