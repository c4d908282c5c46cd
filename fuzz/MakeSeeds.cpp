// Writes the fuzz targets' first inputs, all made here from the products' own tables and writers:
//   make-seeds <folder>   makes <folder>/<target>/<n> for every target.

#include "kit/FileData.h"
#include "kit/NumberText.h"
#include "kit/ParamDef.h"
#include "kit/PresetStore.h"
#include "kit/StateText.h"
#include "kit/dsp/Shape.h"
#include "varlok/effect/EffectParams.h"
#include "varlok/effect/EffectPresets.h"
#include "varlok/instrument/InstrumentParams.h"
#include "varlok/instrument/InstrumentPresets.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds byte strings for six fuzz targets and writes each to a numbered file in that target's
// folder. A Seeds object owns one folder and its counter; main makes one per target and fills it
// from the builders. WAV files, curve texts and shapes serve twice: as inputs of their own and as
// text entries inside a preset's state. The layouts must match what the targets take apart, such
// as the NUL and nine-byte edits after a shape or the three bytes before a typed value.
class Seeds {
public:
    Seeds(const fs::path& root, std::string_view target) : folder_(root / target) {
        fs::create_directories(folder_);
    }
    void add(std::string_view bytes) {
        // Binary mode keeps line ends as given. Numbering starts at 0 for each object, so a second
        // run overwrites the same names, while higher numbers left by a longer run stay.
        std::ofstream out(folder_ / std::to_string(count_++), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void add(std::span<const std::uint8_t> bytes) {
        add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

private:
    fs::path folder_;
    int count_ = 0;
};

// Low byte first, as RIFF wants it: 0x1234 goes out as 34 12. Bits above the sixteenth are
// dropped.
void putU16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// Low half first, so the order does not depend on the machine: 0x12345678 gives 78 56 34 12.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// Appends the characters alone, without length or terminator, so a chunk name must come with all
// four, as "fmt " does with its space.
void putId(std::vector<std::uint8_t>& out, std::string_view id) {
    out.insert(out.end(), id.begin(), id.end());
}

// bits must be a multiple of 8, and 32 or 64 for tag 3: any float width but 32 is written as 8
// bytes a sample, which the header would then contradict.
struct WavShape {
    unsigned tag = 1; ///< 1 PCM, 3 float
    unsigned bits = 16;
    unsigned channels = 1;
    std::uint32_t rateHz = 44100;
    std::uint32_t frames = 64;
    bool extensible = false;
    bool oddChunkFirst = false; ///< a 3-byte chunk (padded) before the format
};

/// A decaying sine in the file's format.
std::vector<std::uint8_t> wavFile(const WavShape& shape) {
    std::vector<std::uint8_t> sound;
    for (std::uint32_t i = 0; i < shape.frames; ++i) {
        // One period is 16 frames and the level falls by e every 20, so the value stays within
        // -1..1. Frame 0 is 0; frame 4 is the first peak, about 0.819.
        const double value = std::exp(-static_cast<double>(i) / 20) * std::sin(2 * std::numbers::pi * i / 16);
        for (unsigned channel = 0; channel < shape.channels; ++channel) {
            if (shape.tag == 3 && shape.bits == 32) {
                putU32(sound, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
            } else if (shape.tag == 3) {
                const auto raw = std::bit_cast<std::uint64_t>(value);
                putU32(sound, static_cast<std::uint32_t>(raw));
                putU32(sound, static_cast<std::uint32_t>(raw >> 32));
            } else if (shape.bits == 8) {
                // 8-bit PCM is unsigned with silence at 128; scaling by 127 keeps the result in
                // 1..255. The peak of 0.819 becomes 232.
                sound.push_back(static_cast<std::uint8_t>(128 + std::lround(value * 127)));
            } else {
                // The largest positive value of the width, 32767 for 16 bits, so that neither sign
                // can overflow. The peak of 0.819 becomes 26827, written as CB 68.
                const double scale = std::ldexp(1.0, static_cast<int>(shape.bits) - 1) - 1;
                // The cast to unsigned wraps negatives into two's complement, whose low bytes are
                // right for each width: -1 in 24 bits is FF FF FF.
                const auto raw =
                    static_cast<std::uint32_t>(static_cast<std::int64_t>(std::lround(value * scale)));
                for (unsigned byte = 0; byte < shape.bits / 8; ++byte) {
                    sound.push_back(static_cast<std::uint8_t>(raw >> (8 * byte) & 0xFF));
                }
            }
        }
    }
    std::vector<std::uint8_t> chunks;
    if (shape.oddChunkFirst) {
        putId(chunks, "LIST");
        // The size counts the 3 bytes of content and not the pad byte, which a reader has to skip
        // by itself to find the format chunk.
        putU32(chunks, 3);
        putId(chunks, "abc");
        chunks.push_back(0);
    }
    putId(chunks, "fmt ");
    // The fields up to the bit depth take 2+2+4+4+2+2 = 16 bytes. The extension adds 2+2+4+2+14 =
    // 24, which makes 40; its own size field says 22, as it leaves out its own two bytes.
    putU32(chunks, shape.extensible ? 40 : 16);
    putU16(chunks, shape.extensible ? 0xFFFE : shape.tag);
    putU16(chunks, shape.channels);
    putU32(chunks, shape.rateHz);
    const unsigned blockAlign = shape.channels * shape.bits / 8;
    putU32(chunks, shape.rateHz * blockAlign);
    putU16(chunks, blockAlign);
    putU16(chunks, shape.bits);
    if (shape.extensible) {
        putU16(chunks, 22);
        putU16(chunks, shape.bits);
        putU32(chunks, shape.channels == 1 ? 4 : 3);
        // In an extensible file the real tag stands here, since the format field above holds
        // 0xFFFE.
        putU16(chunks, shape.tag);
        // The rest of the sub-format GUID, after the tag in its first two bytes.
        constexpr std::array<std::uint8_t, 14> guidTail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        chunks.insert(chunks.end(), guidTail.begin(), guidTail.end());
    }
    putId(chunks, "data");
    // Every shape used here gives an even number of bytes, so no pad byte follows: 24 bits, one
    // channel and 64 frames make 192.
    putU32(chunks, static_cast<std::uint32_t>(sound.size()));
    chunks.insert(chunks.end(), sound.begin(), sound.end());
    std::vector<std::uint8_t> file;
    putId(file, "RIFF");
    // The 4 is for "WAVE", which the RIFF size covers while it leaves out the 8 bytes before it. A
    // default shape has 8+16+8+128 = 160 bytes of chunks, so the field holds 164.
    putU32(file, static_cast<std::uint32_t>(chunks.size() + 4));
    putId(file, "WAVE");
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

// Fields left out keep the defaults of WavShape. The list covers the integer and float widths,
// rates from 1000 to 768000 and a single frame.
std::vector<WavShape> wavShapes() {
    return {{.tag = 1, .bits = 8},
            {.tag = 1, .bits = 16, .channels = 2},
            {.tag = 1, .bits = 24, .rateHz = 96000},
            {.tag = 1, .bits = 32, .channels = 2, .rateHz = 1000},
            {.tag = 3, .bits = 32, .rateHz = 768000},
            {.tag = 3, .bits = 64, .channels = 2},
            {.tag = 1, .bits = 16, .channels = 2, .extensible = true},
            {.tag = 3, .bits = 32, .channels = 3, .frames = 5, .oddChunkFirst = true},
            {.tag = 1, .bits = 16, .frames = 1}};
}

// The second text, with its carriage returns, comment and blank line, is also embedded by
// withTexts beside the name Soft, so its place and name must stay in step. The last one ends
// without a line feed.
constexpr std::array<std::string_view, 5> curveFiles{
    "zentucurve 1\nname Lean Fold\npoint -1 -1\npoint 0.2 0.6\npoint 1 1\n",
    "zentucurve 1\r\n# a comment\r\n\r\nname Soft\r\npoint -1 -0.5\r\npoint 0 0\r\npoint 1 0.5\r\n",
    "zentucurve 1\nshape curve;0,0,0.5 0.5,0.9,-0.3 1,1,0;1\n",
    "zentucurve 1\nname Stairs\nshape steps;0,0,0 1,1,0;0 0.25 0.5 0.75 1\n",
    "zentucurve 1\npoint -1 1\npoint -0.999 -1\npoint 0.5e-3 1e-1\npoint 1 -1",
};

// The first shape stays as constructed. withTexts takes the second and third by index, so new ones
// belong at the end.
std::vector<kit::Shape> shapes() {
    std::vector<kit::Shape> made(4);
    made[1].mode = kit::ShapeMode::Steps;
    for (std::size_t i = 0; i < made[1].stepCount; ++i) {
        made[1].setStep(i, static_cast<float>(i % 5) / 4);
    }
    // Points go in from left to right so that index i can address the one just added. Tensions run
    // through -1, -0.5, 0, 0.5 and 1.
    for (int i = 1; i < 40; ++i) {
        made[2].addPoint(static_cast<float>(i) / 40, static_cast<float>(i % 7) / 6);
        made[2].setTension(static_cast<std::size_t>(i), static_cast<float>(i % 5 - 2) / 2);
    }
    made[3].removePointsBetween(0, 0.3f, 0.8f);
    made[3].removePointsBetween(0.3f, 0.6f, 0.1f);
    return made;
}

/// A preset's state with a sample, a curve file, a WAV curve and the other side of A/B added.
std::string withTexts(std::string state, bool instrument) {
    const kit::FileData wav{.name = "kick.wav", .bytes = wavFile({.tag = 1, .bits = 16, .frames = 48})};
    const kit::FileData curve{.name = "curve.wav", .bytes = wavFile({.tag = 3, .bits = 32, .frames = 9})};
    if (instrument) {
        state += "text.sample.main=" + kit::fileToText(wav) + "\n";
        state += "text.wave.offbeat=" + shapes()[2].toText() + "\n";
    }
    // An entry takes one line, so the file's line breaks must be escaped. The preset's state has
    // to end in a line feed, or the first entry added would run into its last line.
    state += "text.curve.1a.file=" + kit::escapeText(curveFiles[1]) + "\ntext.curve.1a.name=Soft\n";
    state += "text.curve.2b.wav=" + kit::fileToText(curve) + "\n";
    state += "text.curve.1b.drawn=" + shapes()[1].toText() + "\n";
    state += "ui.zoom=1.5\nui.width=900\nkit.ab=1\ntext.kit.preset=Mine\n";
    state += "text.kit.other=" + kit::escapeText("kit-state 1\nmix=50\ntext.mod=\n") + "\n";
    return state;
}

// The presets must not be empty, as the last seed builds on the first of them.
void stateSeeds(Seeds& seeds, std::span<const kit::FactoryPreset> presets, bool instrument) {
    seeds.add(std::string(kit::stateHeader) + "\n");
    for (const kit::FactoryPreset& preset : presets) {
        seeds.add(preset.state);
    }
    seeds.add(withTexts(presets.front().state, instrument));
}

// The product byte is 0 for the instrument and 1 for the effect, as the target tests its lowest
// bit. The id follows low byte first: 300 would be 2C 01.
void typedSeeds(Seeds& seeds, std::span<const kit::ParamDef> table, std::uint8_t product) {
    for (const kit::ParamDef& definition : table) {
        for (const double value : {definition.minimum, definition.defaultValue, definition.maximum}) {
            std::string bytes{static_cast<char>(product), static_cast<char>(definition.id & 0xFF),
                              static_cast<char>(definition.id >> 8 & 0xFF)};
            bytes += definition.toText(value);
            seeds.add(bytes);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];

    Seeds instrumentStates(root, "fuzz_state_instrument");
    stateSeeds(instrumentStates, qov::varlok::instrumentPresets(), true);
    Seeds effectStates(root, "fuzz_state_effect");
    const std::vector<kit::FactoryPreset> effectPresets = qov::varlok::buildEffectPresets();
    stateSeeds(effectStates, effectPresets, false);

    Seeds wavs(root, "fuzz_wav");
    for (const WavShape& shape : wavShapes()) {
        wavs.add(wavFile(shape));
    }

    Seeds curves(root, "fuzz_curve_file");
    for (const std::string_view file : curveFiles) {
        curves.add(file);
    }

    Seeds shapeTexts(root, "fuzz_shape");
    for (const kit::Shape& shape : shapes()) {
        shapeTexts.add(shape.toText());
        // The same text, then a few edits: add, move, freehand, double.
        std::string withEdits = shape.toText();
        // The target parses up to the first NUL and reads edits after it.
        withEdits += '\0';
        // The explicit length is needed because the bytes contain NULs, at which a plain literal
        // would be cut. The first byte picks the operation in the target's switch.
        withEdits += std::string("\x00\x10\x00\x00\x00\x20\x00\x00\x00", 9);
        withEdits += std::string("\x01\x01\x00\x40\x00\x00\x00\x10\x00", 9);
        withEdits += std::string("\x04\x00\x00\x10\x00\x00\x00\x30\x00", 9);
        withEdits += std::string("\x06\x00\x00\x00\x00\x00\x00\x00\x00", 9);
        shapeTexts.add(withEdits);
    }

    Seeds typed(root, "fuzz_typed_value");
    typedSeeds(typed, qov::varlok::instrumentParams(), 0);
    typedSeeds(typed, qov::varlok::effectParams(), 1);
    for (const std::string_view number : {"1e-320", "0x1.8p3", "-inf", "nan(123)", "+.5e+2", "1e400"}) {
        // Three zero bytes choose the instrument's first parameter; without the length 3 the
        // prefix would be empty and the number's own characters would be taken for it.
        typed.add(std::string("\x00\x00\x00", 3) + std::string(number));
    }
    return 0;
}
