/*
 * Checks how a drawn curve gets from a text or WAV file into a table of output values, and from
 * there into a slot of the plug-in. The first tests call the parser and the table builders
 * directly and compare whole tables, mostly with the identity line. The fixture tests at the end
 * write real files into a temporary folder and run the full load against a fresh host, plug-in and
 * set of slots for each row. A load has to fill the slot, set the stage's curve parameter and
 * leave one undo step; a failed load must leave all of that as it was.
 */
#include "varlok/chain/curves/CurveFile.h"

#include "kit/NumberText.h"
#include "kit/Plugin.h"
#include "tests/kit/TestProduct.h"
#include "tests/varlok/chain/CurveTestFiles.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/chain/curves/CurveSlots.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace qov::varlok {
namespace {

using testing::floatWav;
using testing::identityValues;

// Ends every part with a newline, the last one too, so part n is line n of the file and an empty
// part is a blank line. Rows that need a header without a final newline, or no text at all, use a
// plain string instead.
std::string lines(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
        text += '\n';
    }
    return text;
}

TEST(CurveFile, ReportsTheFirstFaultWithItsLine) {
    std::string tooMany = "zentucurve 1\n";
    for (int i = 0; i <= 1024; ++i) {
        tooMany += "point " + kit::formatNumber("%.6f", std::min(0.999, -1 + i * (2.0 / 1024))) + " 0\n";
    }
    struct Row {
        std::string text;
        std::string message;
    };
    const Row rows[]{
        {"", "an empty file"},
        {lines({"", "zentucurve 1", "point -1 -1", "point 1 1"}),
         "line 1: not a curve file (it starts with \"zentucurve 1\")"},
        {"zentucurve 2\n", "line 1: not a curve file (it starts with \"zentucurve 1\")"},
        {lines({"zentucurve 1", "point 0.5 0", "point 0 0.5"}), "line 3: a point's x is past the one before"},
        {lines({"zentucurve 1", "point 0.5 0", "point 0.5 0.5"}),
         "line 3: a point's x is past the one before"},
        {lines({"zentucurve 1", "point 0.5"}), "line 2: a point is two numbers, x and y, each -1..1"},
        {lines({"zentucurve 1", "point 0 0 0"}), "line 2: a point is two numbers, x and y, each -1..1"},
        {lines({"zentucurve 1", "point 1.5 0"}), "line 2: a point is two numbers, x and y, each -1..1"},
        {lines({"zentucurve 1", "point nan 0"}), "line 2: a point is two numbers, x and y, each -1..1"},
        {lines({"zentucurve 1", "point 0 -inf"}), "line 2: a point is two numbers, x and y, each -1..1"},
        {lines({"zentucurve 1", "point +0.5 0"}), "line 2: a point is two numbers, x and y, each -1..1"},
        {lines({"zentucurve 1", "point 0x1 0"}), "line 2: a point is two numbers, x and y, each -1..1"},
        {lines({"zentucurve 1", "point 0.5-0.5"}), "line 2: a point is two numbers, x and y, each -1..1"},
        {lines({"zentucurve 1", "# a comment", "", "scale 2"}), "line 4: unknown: scale"},
        {lines({"zentucurve 1", "point -1 -1", "shape curve;0,0,0 1,1,0;1"}),
         "line 3: one shape, without points"},
        {lines({"zentucurve 1", "shape curve;0,0,0 1,1,0;1", "shape curve;0,0,0 1,1,0;1"}),
         "line 3: one shape, without points"},
        {lines({"zentucurve 1", "shape curve;0,0,0 1,1,0;1", "point 0 0"}),
         "line 3: points and a shape in one file"},
        {lines({"zentucurve 1", "shape curve;0,0,0 0.5,1,0;1"}), "line 2: not a shape"},
        {lines({"zentucurve 1", "point 0 0"}), "a curve needs two points or a shape"},
        {"zentucurve 1", "a curve needs two points or a shape"},
        {tooMany, "line 1026: more points than a curve takes"},
    };
    for (const Row& row : rows) {
        const kit::Result<CurveFile> file = parseCurveFile(row.text);
        ASSERT_FALSE(file.has_value()) << row.text;
        EXPECT_EQ(file.error(), row.message) << row.text;
    }
}

TEST(CurveFile, ReadsPointsAndNames) {
    // Blanks, tabs and CR around the lines and numbers are cut; the last name counts.
    const std::string text = "  zentucurve 1\r\n# drawn by hand\r\nname First\r\n\tpoint  \t-1 \t -1 "
                             "\r\nname  Last one \r\npoint 1\t1\r\n";
    const kit::Result<CurveFile> file = parseCurveFile(text);
    ASSERT_TRUE(file.has_value()) << file.error();
    EXPECT_EQ(file->name, "Last one");
    ASSERT_EQ(file->points.size(), 2u);
    EXPECT_FALSE(file->hasShape);
    EXPECT_EQ(fileTable(*file), identityValues());

    // 1024 points are the most a file holds.
    std::string full = "zentucurve 1\n";
    // The divisor 1023 puts the last of the 1024 points at exactly 1, the end of the allowed
    // range.
    for (int i = 0; i < 1024; ++i) {
        full += "point " + kit::formatNumber("%.6f", -1 + i * (2.0 / 1023)) + " 0.5\n";
    }
    EXPECT_TRUE(parseCurveFile(full).has_value());
}

TEST(CurveFile, HoldsTheEndsFlatBeyondThePoints) {
    // From (-0.5, -0.25) to (0.5, 0.5), normalised by the peak 0.5.
    const kit::Result<CurveFile> file =
        parseCurveFile(lines({"zentucurve 1", "point -0.5 -0.25", "point 0.5 0.5"}));
    ASSERT_TRUE(file.has_value());
    // Entry i of a table stands for x = -1 + i / 2048, so the points at -0.5 and 0.5 fall on
    // entries 1024 and 3072. Halfway, at entry 2048, the line is at 0.125, which the peak of 0.5
    // scales to 0.25. At entry 1536, x = -0.25, it is at -0.0625, which becomes -0.125.
    const CurveValues y = fileTable(*file);
    for (std::size_t i = 0; i <= 1024; ++i) {
        EXPECT_EQ(y[i], -0.5f) << i;
    }
    for (std::size_t i = 3072; i < curvePoints; ++i) {
        EXPECT_EQ(y[i], 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(y[2048], 0.25f);
    EXPECT_FLOAT_EQ(y[1536], -0.125f);

    // With neither points nor a shape the table is all zeros, so building one from an empty file
    // is defined.
    CurveFile none;
    EXPECT_EQ(fileTable(none), CurveValues{});
}

TEST(CurveFile, MapsShapesOntoTheCurveRange) {
    // The straight shape is the identity; a shape flat at 0.5 is silence (drawn curves are not shifted).
    const kit::Result<CurveFile> straight =
        parseCurveFile(lines({"zentucurve 1", "shape curve;0,0,0 1,1,0;1"}));
    ASSERT_TRUE(straight.has_value());
    EXPECT_TRUE(straight->hasShape);
    EXPECT_EQ(fileTable(*straight), identityValues());
    EXPECT_EQ(defaultDrawnTable(), identityValues());

    // A shape's height v from 0 to 1 becomes 2v - 1, so 0.5 is zero output. The peak is then zero
    // as well, and the table must stay zero rather than be divided by it.
    kit::Shape flat;
    ASSERT_TRUE(flat.parse("curve;0,0.5,0 1,0.5,0;1"));
    EXPECT_EQ(drawnTable(flat), CurveValues{});

    // Falling from 0.75 to 0.5: y = -0.5 (x + 1) / 2 + 0.5, peak 0.5 at x = -1.
    kit::Shape falling;
    ASSERT_TRUE(falling.parse("curve;0,0.75,0 1,0.5,0;1"));
    const CurveValues y = drawnTable(falling);
    EXPECT_FLOAT_EQ(y[0], 1.0f);
    EXPECT_FLOAT_EQ(y[2048], 0.5f);
    EXPECT_FLOAT_EQ(y[4096], 0.0f);
}

TEST(CurveFile, SpreadsAWavOverTheInputRange) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto flatAt = [](float value) {
        CurveValues y{};
        y.fill(value);
        return y;
    };
    CurveValues halfRamp{}; // from 1 at x = -1 down to 0 at x = 1
    for (std::size_t i = 0; i < curvePoints; ++i) {
        halfRamp[i] = 1 - static_cast<float>(i) / 4096;
    }
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
        CurveValues expected;
    };
    // Each row is scaled so that its largest magnitude becomes 1 with the sign kept: -0.25 alone
    // gives -1 everywhere. The stereo frames (0.5, 0.5) and (-0.5, 0.5) average to 0.5 and 0,
    // which scale to 1 and 0. In the last row nan and inf count as 0, so the frames (2, 0) and (0,
    // 0) average to 1 and 0 and give the same ramp.
    const Row rows[]{
        {"one positive sample", floatWav({0.5f}), flatAt(1)},
        {"one negative sample", floatWav({-0.25f}), flatAt(-1)},
        {"one silent sample", floatWav({0}), CurveValues{}},
        {"a ramp of two frames", floatWav({-0.5f, 0.5f}), identityValues()},
        {"stereo as the mean", floatWav({0.5f, 0.5f, -0.5f, 0.5f}, 2), halfRamp},
        {"not-finite samples as silence", floatWav({2, nan, inf, 0}, 2), halfRamp},
    };
    for (const Row& row : rows) {
        const kit::Result<CurveValues> y = wavToCurve(row.bytes);
        ASSERT_TRUE(y.has_value()) << row.what << ": " << y.error();
        for (std::size_t i = 0; i < curvePoints; ++i) {
            ASSERT_NEAR((*y)[i], row.expected[i], 1e-6) << row.what << " at " << i;
        }
    }

    // The largest floats cannot overflow on the way into the table.
    const float largest = std::numeric_limits<float>::max();
    // In float, adding the two channels of a frame, or taking the difference between the two
    // frames, would already give infinity. The table must still run from 1 through 0 to -1.
    const kit::Result<CurveValues> loud = wavToCurve(floatWav({largest, largest, -largest, -largest}, 2));
    ASSERT_TRUE(loud.has_value());
    EXPECT_EQ((*loud)[0], 1.0f);
    EXPECT_EQ((*loud)[2048], 0.0f);
    EXPECT_EQ((*loud)[4096], -1.0f);

    EXPECT_EQ(wavToCurve(floatWav({})).error(), "the WAV file holds no sound");
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(wavToCurve(text).error(), "not a WAV file");
}

// --- The editor's load of a file
// ----------------------------------------------------------------------------

constexpr kit::ParamId curveParams[2][2]{{Disto1CurveA, Disto1CurveB}, {Disto2CurveA, Disto2CurveB}};

/// A product with the chain's parameters.
class CurveProduct : public kit::Plugin {
public:
    explicit CurveProduct(const clap_host* host)
        : Plugin(host, &kit::testing::testDescriptor, definitions()) {}
    void activate(double) override {}
    void process(kit::ProcessContext&) override {}
    kit::ViewSize defaultViewSize() const override { return {100, 100}; }
    void buildView(kit::ui::View&) override {}

    static std::span<const kit::ParamDef> definitions() {
        // Static because the returned span only points at the table; a plain local would be gone
        // by the time the caller reads it. It is built on the first call, so the constructor can
        // already hand it to the base class.
        static const ChainParamTable table = chainParamDefs(false);
        return table;
    }
};

// Gives each test a folder of its own under the system's temporary directory. The random number in
// its name keeps tests that run at the same time apart.
class CurveFileLoad : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("varlok-curves-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path path = folder_ / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // file before the path is returned. Binary mode keeps newlines and WAV data as given.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        return write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    std::filesystem::path path(const std::string& name) const { return folder_ / name; }

private:
    std::filesystem::path folder_;
};

TEST_F(CurveFileLoad, LoadsWavOrTextIntoTheSlotAndChoosesIt) {
    const std::vector<std::uint8_t> ramp = floatWav({-1, 1});
    const std::string bent = lines({"zentucurve 1", "name Bent", "point -1 1", "point 1 -1"});
    const std::string plain = lines({"zentucurve 1", "point -1 -1", "point 1 1"});
    struct Row {
        std::filesystem::path file;
        int stage, b;
        std::string name;
    };
    const Row rows[]{
        {write("Ramp.WAV", ramp), 0, 0, "Ramp.WAV"}, // the extension test ignores case
        {write("Ramp.wave", ramp), 0, 1, "Ramp.wave"},
        {write("bent.zentucurve", bent), 1, 0, "Bent"},         // the file's own name wins
        {write("plain.curve.txt", plain), 1, 1, "plain.curve"}, // else the name without the last extension
    };
    for (const Row& row : rows) {
        // The host is declared before the plug-in that holds it, so it is destroyed after it. New
        // objects for each row keep the undo count and the slots free of earlier loads.
        kit::testing::TestHost host;
        CurveProduct plugin(host.get());
        CurveSlots slots;
        const kit::Result<void> loaded = loadCurveFile(plugin, slots, row.stage, row.b, row.file);
        ASSERT_TRUE(loaded.has_value()) << row.file << ": " << loaded.error();
        // Slots run stage by stage, A before B: stage 1 with b = 0 is slot 2, and with b = 1 slot
        // 3.
        const std::size_t slot = 2 * static_cast<std::size_t>(row.stage) + static_cast<std::size_t>(row.b);
        EXPECT_EQ(slots.slot(slot).name, row.name);
        EXPECT_EQ(plugin.params().value(curveParams[row.stage][row.b]), 42) << row.file;
        // The load changes both a slot and a parameter, yet the history must show a single step.
        EXPECT_EQ(plugin.history().undoSteps().size(), 1u) << "one undo step for " << row.file;
        const bool wav = row.file.extension() != ".zentucurve" && row.file.extension() != ".txt";
        // A slot keeps its source in one form only, the WAV bytes or the file's text, and the
        // other stays empty.
        EXPECT_EQ(slots.slot(slot).wav.bytes.empty(), !wav) << row.file;
        EXPECT_EQ(slots.slot(slot).fileText.empty(), wav) << row.file;
        // The bent curve runs from 1 down to -1, the identity negated. Its middle entry becomes
        // -0, which compares equal to 0.
        const CurveValues expected = row.name == "Bent" ? [] {
            CurveValues falling = identityValues();
            for (float& v : falling) {
                v = -v;
            }
            return falling;
        }() : identityValues();
        EXPECT_EQ(slots.table(slot, fileCurveChoice).y, expected) << row.file;
    }
}

TEST_F(CurveFileLoad, FailuresChangeNothing) {
    struct Row {
        std::filesystem::path file;
        std::string message;
    };
    // The extension picks the reader before the file is opened, so a missing file gives a
    // different message as text than as WAV. Errors from the parser and the WAV reader reach the
    // caller word for word.
    const Row rows[]{
        {path("missing.zentucurve"), "The file could not be read"},
        {path("missing.wav"), "cannot read the file"},
        {write("scaled.zentucurve", lines({"zentucurve 1", "scale 2"})), "line 2: unknown: scale"},
        {write("notes.txt", std::string("shopping list\n")),
         "line 1: not a curve file (it starts with \"zentucurve 1\")"},
        {write("silent.wav", floatWav({})), "the WAV file holds no sound"},
        {write("fake.wav", std::string("RIFF")), "not a WAV file"},
    };
    for (const Row& row : rows) {
        kit::testing::TestHost host;
        CurveProduct plugin(host.get());
        CurveSlots slots;
        // Taken before the load, so that the check below also catches a slot that was changed and
        // then put back.
        const std::uint64_t revision = slots.revision();
        const kit::Result<void> loaded = loadCurveFile(plugin, slots, 0, 1, row.file);
        ASSERT_FALSE(loaded.has_value()) << row.file;
        EXPECT_EQ(loaded.error(), row.message) << row.file;
        EXPECT_EQ(plugin.params().value(curveParams[0][1]),
                  CurveProduct::definitions()[Disto1CurveB].defaultValue)
            << row.file;
        EXPECT_EQ(slots.revision(), revision) << row.file;
        EXPECT_TRUE(slots.slot(1).name.empty()) << row.file;
    }
}

} // namespace
} // namespace qov::varlok
