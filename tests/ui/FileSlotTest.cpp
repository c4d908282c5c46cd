#include "kit/ui/widgets/FileSlot.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace kit::ui {
namespace {

namespace fs = std::filesystem;
using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::pointsIn;
using test::Rgba;

constexpr std::uint32_t errorRed = 0xF7758C; // (247, 117, 140)

TEST(FileSlotExtension, MatchesTheLastExtensionOfTheNameInAnyCase) {
    struct Row {
        const char* path;
        const char* patterns;
        bool matches;
    };
    constexpr std::array rows{
        Row{"kick.WAV", "*.wav;*.wave", true},
        Row{"/samples/Kick.Wave", "*.wav;*.wave", true},
        Row{"kick.wav.bak", "*.wav;*.wave", false}, // the last dot decides
        Row{"kick", "*.wav;*.wave", false},
        Row{"take.2/kick", "*.wav", false},        // a dot in a folder is no extension
        Row{"C:\\take.wav\\kick", "*.wav", false}, // nor behind a backslash, on every platform
        Row{".wav", "*.wav", true},                // a name that is all extension
        Row{"..", "*.", false},
        Row{"kick.aif", "*.", true}, // "*." and "*.*" take any extension, but never none
        Row{"kick.aif", "*.*", true},
        Row{"kick", "*.*", false},
        Row{"kick.aif", "*.wav;", false},
        Row{"kick.wav", "", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(extensionMatches(fs::path(row.path), row.patterns), row.matches)
            << row.path << " against " << row.patterns;
    }
}

/// A slot over a file the owner loads: paths whose name starts with "bad" fail with a message.
class FileSlotFixture : public ::testing::Test {
protected:
    FileSlot& addSlot(std::string label = "Main") {
        return view.add<FileSlot>(
            view, slotRect, std::move(label), FileFilter{"Wave files", "*.wav;*.wave"},
            [this] { return current; },
            [this](const fs::path& path) -> Result<void> {
                loads.push_back(path);
                if (path.filename().string().starts_with("bad")) {
                    return failure(message);
                }
                current = path.filename().string();
                return {};
            });
    }

    View view{400, 200};
    Rect slotRect{20, 20, 300, 40};
    Point inside{100, 40};
    std::string current;
    std::string message = "Not a wave file";
    std::vector<fs::path> loads;
};

TEST_F(FileSlotFixture, TakesOneDroppedFileOfItsTypeAndNothingElse) {
    FileSlot& slot = addSlot();
    const std::vector<fs::path> two{"a.wav", "b.wav"};
    const std::vector<fs::path> capitals{"KICK.WAV"};
    const std::vector<fs::path> other{"kick.mp3"};
    const std::vector<fs::path> bare{"kick"};
    for (const auto* paths : {&two, &other, &bare}) {
        EXPECT_FALSE(view.fileDragOver(inside, *paths)) << paths->front();
        EXPECT_FALSE(slot.fileTarget);
        EXPECT_FALSE(view.dropFiles(inside, *paths));
    }
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(view.fileDragOver(inside, capitals));
    EXPECT_TRUE(slot.fileTarget);
    EXPECT_TRUE(view.dropFiles(inside, capitals));
    EXPECT_EQ(loads, capitals);
    EXPECT_EQ(current, "KICK.WAV");
}

TEST_F(FileSlotFixture, AClickAsksForAFileWithTheSlotsFilter) {
    addSlot();
    view.press(inside, {}, false);
    view.release();
    std::optional<FileRequest> request = view.takeFileRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->filter.name, "Wave files");
    EXPECT_EQ(request->filter.pattern, "*.wav;*.wave");
    ASSERT_TRUE(request->callback);
    request->callback("/samples/kick.wav");
    EXPECT_EQ(loads, std::vector<fs::path>{"/samples/kick.wav"});
    EXPECT_EQ(current, "kick.wav");
}

TEST_F(FileSlotFixture, ADialogAnswerAfterARebuildStillLoadsAndTouchesNoDeletedSlot) {
    addSlot();
    view.press(inside, {}, false);
    view.release();
    std::optional<FileRequest> request = view.takeFileRequest();
    ASSERT_TRUE(request);
    view.clear(400, 200); // the slot is gone while the dialog is still up
    request->callback("bad.wav");
    EXPECT_EQ(loads, std::vector<fs::path>{"bad.wav"});
}

TEST_F(FileSlotFixture, HelpNamesTheLabelAndThePatterns) {
    const std::optional<Help> help = addSlot("Sub").help();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->title, "Sub");
    EXPECT_EQ(help->body, "Drop a file here (*.wav;*.wave) from FL's browser or Explorer, or click to choose "
                          "one. It is kept inside the project, so the project opens with it anywhere.");
}

/// Three pixels a unit, so that the strokes of the texts cover whole pixels.
class FileSlotDrawing : public FileSlotFixture {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    std::vector<Rgba> frame(const std::string& name) { return frameOn(canvas, name); }
    std::vector<Rgba> frameOn(Canvas& target, const std::string& name) {
        target.begin();
        view.draw(target.nvg(), 1.0 / 60);
        target.end();
        target.save(name);
        return target.pixels();
    }
    /// Whether some pixel of the box lies within a few steps of the colour.
    [[nodiscard]] bool shows(Rect box, std::uint32_t rgb) const { return test::shows(canvas, box, rgb, 6); }
    [[nodiscard]] Rect textArea() const {
        return {slotRect.x + 4, slotRect.y + 4, slotRect.w - 8, slotRect.h - 8};
    }

    static constexpr float ratio = 3;
    Canvas canvas{340, 80, ratio};
};

TEST_F(FileSlotDrawing, AnEmptySlotShowsItsLabelAndTheHintAfterIt) {
    addSlot("Main");
    frame("file-slot-empty");
    const Rect area = textArea();
    EXPECT_TRUE(shows(area, palette::mutedText));
    EXPECT_FALSE(shows(area, errorRed));

    // At one pixel a unit "MAIN" as a label is 4 x 7 + 3 = 31 units wide from left + 8, and the hint starts
    // 8 units after it.
    Canvas flat{340, 80, 1};
    ASSERT_TRUE(flat.ready());
    frameOn(flat, "file-slot-empty-flat");
    const float labelEnd = slotRect.x + 8 + 31;
    const auto lit = [&flat, this](float from, float to) {
        return std::ranges::any_of(pointsIn({from, slotRect.y + 10, to - from, 20}, 1), [&](Point p) {
            return distance(flat.at(p.x, p.y), opaque(palette::panel)) > 40;
        });
    };
    EXPECT_TRUE(lit(labelEnd - 6, labelEnd));
    EXPECT_FALSE(lit(labelEnd + 1, labelEnd + 8));
    EXPECT_TRUE(lit(labelEnd + 8, labelEnd + 12));

    // The label is drawn in capitals, whatever the owner wrote.
    const std::vector<Rgba> lower = canvas.pixels();
    view.clear(400, 200);
    addSlot("MAIN");
    EXPECT_TRUE(frame("file-slot-empty-capitals") == lower);
}

TEST_F(FileSlotDrawing, AFailureShowsItsMessageInRedCapitalsUntilALoadSucceeds) {
    FileSlot& slot = addSlot();
    const Rect area = textArea();
    current = "previous.wav"; // the owner still holds a file: the failure shows over it
    const std::vector<fs::path> bad{"bad.wav"};
    slot.dropFiles(bad);
    const std::vector<Rgba> failed = frame("file-slot-failed");
    EXPECT_TRUE(shows(area, errorRed));
    EXPECT_FALSE(shows(area, findTheme("ambro").text));

    message = "NOT A WAVE FILE"; // the same message in capitals draws the same pixels
    slot.dropFiles(bad);
    EXPECT_TRUE(frame("file-slot-failed-capitals") == failed);

    const std::vector<fs::path> good{"kick.wav"};
    slot.dropFiles(good);
    frame("file-slot-loaded");
    EXPECT_FALSE(shows(area, errorRed));
    EXPECT_TRUE(shows(area, findTheme("ambro").text));
}

TEST_F(FileSlotDrawing, OutlinesFollowTheHoverAndAFileDraggedOver) {
    addSlot();
    const Point edge{slotRect.x + slotRect.w / 2, slotRect.y + 0.2f}; // on the top edge's stroke
    const Point outside{slotRect.x + slotRect.w / 2, slotRect.y - 0.8f};
    frame("file-slot-idle");
    EXPECT_LE(distance(canvas.at(edge.x, edge.y), opaque(palette::panel)), 2);

    view.motion(inside, {});
    frame("file-slot-hover");
    EXPECT_LE(distance(canvas.at(edge.x, edge.y), opaque(palette::grip)), 40);
    EXPECT_LE(distance(canvas.at(outside.x, outside.y), opaque(palette::background)), 2);

    const std::vector<fs::path> one{"kick.wav"};
    ASSERT_TRUE(view.fileDragOver(inside, one));
    frame("file-slot-drag");
    // Two units wide: the stroke reaches a unit outside the edge.
    EXPECT_LE(distance(canvas.at(edge.x, edge.y), opaque(findTheme("ambro").accent)), 40);
    EXPECT_GT(distance(canvas.at(outside.x, outside.y), opaque(palette::background)), 40);
}

} // namespace
} // namespace kit::ui
