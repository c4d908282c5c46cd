#include "kit/ui/Text.h"

#include "kit/ui/Fonts.h"
#include "tests/ui/Canvas.h"

#include <gtest/gtest.h>

namespace kit::ui {
namespace {

TEST(Text, UpperCasesAsciiLettersOnly) {
    EXPECT_EQ(upper("Gain 2x"), "GAIN 2X");
    EXPECT_EQ(upper("ä-z"), "ä-Z"); // the bytes of UTF-8 stay as they are
    EXPECT_EQ(upper(""), "");
}

class TextWidths : public ::testing::Test {
protected:
    void SetUp() override {
        KIT_REQUIRE_CANVAS(canvas);
        canvas.begin();
    }
    void TearDown() override {
        if (canvas.ready()) {
            canvas.end();
        }
    }
    // One pixel a unit: the font stash rounds each advance to whole pixels.
    test::Canvas canvas{100, 40, 1};
};

// JetBrains Mono advances 600 of its 1000 units a character: 6.6 at size 11, which the font stash rounds to
// 7. Sized by pixel height (ascent plus descent, 1320 units) ten characters would measure 50.
TEST_F(TextWidths, FontsAreSizedByTheEm) {
    NVGcontext* vg = canvas.nvg();
    EXPECT_FLOAT_EQ(textWidth(vg, "0123456789", fonts::mono, 11), 70);
    // A label adds its letter spacing of 1 between the characters, and leaves the spacing at 0.
    EXPECT_FLOAT_EQ(labelWidth(vg, "abcdefghij"), 79);
    EXPECT_FLOAT_EQ(nvgTextBounds(vg, 0, 0, "0123456789", nullptr, nullptr), 70);
    EXPECT_FLOAT_EQ(textWidth(vg, "", fonts::mono, 11), 0);
}

TEST_F(TextWidths, DrawTextAnswersTheAdvanceWhateverTheAlignment) {
    for (const int align : {NVG_ALIGN_LEFT, NVG_ALIGN_CENTER, NVG_ALIGN_RIGHT}) {
        EXPECT_FLOAT_EQ(drawText(canvas.nvg(), 50, 20, "0123456789", fonts::mono, 11, nvgRGB(255, 255, 255),
                                 align | NVG_ALIGN_MIDDLE, 2),
                        88)
            << align; // 10 x 7 plus 9 spacings of 2
    }
}

// U+2713 (check mark) is in neither JetBrains Mono nor Space Grotesk; IBM Plex Sans draws it 912 units wide,
// 91 at size 100. Without the fallback the faces' own placeholders would measure 60 and 87.
TEST_F(TextWidths, GlyphsMissingFromAFaceComeFromItsFallback) {
    for (const FontFace& face : fontFaces()) {
        if (face.fallback != nullptr) {
            EXPECT_FLOAT_EQ(textWidth(canvas.nvg(), "\u2713", face.name, 100), 91) << face.name;
        }
    }
}

} // namespace
} // namespace kit::ui
