/*
 * Walks the embedded font faces once, in table order, checking the data and fallback of each, then
 * compares the collected names with the expected set.
 */
#include "kit/ui/Fonts.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace kit::ui {
namespace {

TEST(Fonts, EveryRoleHasAnEmbeddedTrueTypeFace) {
    std::set<std::string> names;
    std::set<std::string> registered;
    for (const FontFace& face : fontFaces()) {
        SCOPED_TRACE(face.name);
        names.insert(face.name);
        const std::span<const unsigned char> data = typefaceData(face.typeface);
        // Stops the test here if the data is too short, so the four reads below stay in range.
        ASSERT_GT(data.size(), 10'000u);
        // The TrueType signature, version 1.0.
        EXPECT_EQ(data[0], 0x00);
        EXPECT_EQ(data[1], 0x01);
        EXPECT_EQ(data[2], 0x00);
        EXPECT_EQ(data[3], 0x00);
        if (face.fallback != nullptr) {
            EXPECT_TRUE(registered.contains(face.fallback)) << "its fallback must come first";
        }
        // Recorded after the check above, so a face cannot count as its own fallback.
        registered.insert(face.name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"text", "text-medium", "text-bold", "mono", "mono-medium",
                                            "fallback-regular", "fallback-medium"}));
}

} // namespace
} // namespace kit::ui
