#pragma once

// The files that the editor's drops and file dialogs are handed, made in a folder with the project's own
// writers: good ones of each kind, broken ones and ones that are no file at all; and the presets folder that
// the editor's saves go to while a test runs.

#include "kit/dsp/Shape.h"
#include "tools/host/Files.h"
#include "tools/host/WavFile.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace stress {

/// KIT_PRESETS pointing into the run's folder while it lives, so that saved presets and stars stay there.
class PresetsFolder {
public:
    explicit PresetsFolder(const std::filesystem::path& folder) {
#ifdef _WIN32
        _wputenv_s(L"KIT_PRESETS", folder.c_str());
#else
        setenv("KIT_PRESETS", folder.c_str(), 1);
#endif
    }
    ~PresetsFolder() {
#ifdef _WIN32
        _wputenv_s(L"KIT_PRESETS", L"");
#else
        unsetenv("KIT_PRESETS");
#endif
    }
    PresetsFolder(const PresetsFolder&) = delete;
    PresetsFolder& operator=(const PresetsFolder&) = delete;
};

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Writes a WAV file that the tests rely on; one that cannot be written stops them with why.
inline void writeNeededWav(const std::filesystem::path& path, const testhost::Stereo& audio,
                           std::uint32_t rateHz) {
    if (const kit::Result<void> written = testhost::writeWav(path, audio, rateHz); !written) {
        throw std::runtime_error(written.error());
    }
}

/// The files a user drops or picks: good ones of each kind, broken ones and ones that are no file at all.
struct DropFiles {
    explicit DropFiles(const std::filesystem::path& root) {
        testhost::Stereo kick(6000);
        for (std::size_t i = 0; i < kick.frames(); ++i) {
            const double t = static_cast<double>(i) / 44100;
            kick.left[i] = static_cast<float>(std::exp(-t * 25) * std::sin(2 * 3.14159265 * 52 * t));
            kick.right[i] = -kick.left[i];
        }
        const std::filesystem::path wav = root / "kick.wav";
        writeNeededWav(wav, kick, 44100);
        testhost::Stereo click(3);
        click.left = {1, -1, 0.5f};
        click.right = {0, 0, 0};
        writeNeededWav(root / "three frames.WAVE", click, 8000);
        const std::filesystem::path other = root / testhost::pathFromUtf8("Kïck Ω.WAV");
        std::error_code ignored;
        std::filesystem::copy_file(wav, other, ignored);

        writeBytes(root / "lean.zentucurve",
                   "zentucurve 1\n# a fold\nname Lean Fold\npoint -1 -1\npoint 0.2 0.6\npoint 1 1\n");
        kit::Shape shape;
        shape.addPoint(0.3f, 0.9f);
        shape.addPoint(0.7f, 0.1f);
        writeBytes(root / "drawn.zentucurve", "zentucurve 1\nname Drawn\nshape " + shape.toText() + "\n");
        writeBytes(root / "broken.zentucurve", "zentucurve 1\npoint 0.5\npoint x y\nscale 3\n");
        writeBytes(root / "flat.zentucurve", "zentucurve 1\n");

        std::mt19937 bytes(7);
        std::string noise(777, '\0');
        for (char& byte : noise) {
            byte = static_cast<char>(bytes() & 0xFF);
        }
        writeBytes(root / "noise.wav", noise);
        writeBytes(root / "noise.zentucurve", noise);
        std::ifstream in(wav, std::ios::binary);
        std::string head(44, '\0');
        in.read(head.data(), 44);
        writeBytes(root / "cut.wav", head);
        writeBytes(root / "empty.wav", "");
        writeBytes(root / "notes.txt", "not a sound\n");
        std::filesystem::create_directories(root / "folder.wav");

        paths = {wav,
                 root / "three frames.WAVE",
                 other,
                 root / "lean.zentucurve",
                 root / "drawn.zentucurve",
                 root / "broken.zentucurve",
                 root / "flat.zentucurve",
                 root / "noise.wav",
                 root / "noise.zentucurve",
                 root / "cut.wav",
                 root / "empty.wav",
                 root / "notes.txt",
                 root / "folder.wav",
                 root / "missing.wav"};
    }

    std::vector<std::filesystem::path> paths;
};

} // namespace stress
