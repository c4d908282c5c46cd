// WAV files as a user drops them: any bytes. The reader answers with audio or a message; decoded audio is
// finite, within the slot's limits, and plays through the instrument's sample slot and through a distortion
// curve made from the file.

#include "fuzz/ProductPlayer.h"
#include "kit/FileData.h"
#include "kit/SampleSlot.h"
#include "kit/Wav.h"
#include "varlok/chain/curves/CurveFile.h"
#include "varlok/instrument/InstrumentParamIds.h"
#include "varlok/instrument/Varlok.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using qov::varlok::KickParam;

void checkFinite(const std::vector<float>& samples) {
    for (const float sample : samples) {
        if (!std::isfinite(sample)) {
            fuzzing::fault("a decoded sample that is not finite");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const kit::Result<kit::SampleData> read = kit::readWav(bytes);
    if (read) {
        if (!read->right.empty() && read->right.size() != read->left.size()) {
            fuzzing::fault("channels of different lengths");
        }
        if (!(read->rate > 0)) {
            fuzzing::fault("read without a rate");
        }
    } else if (read.error().empty()) {
        fuzzing::fault("a refusal without a message");
    }

    const kit::FileData file{.name = "fuzz.wav", .bytes = {data, data + size}};
    const kit::Result<kit::SampleData> decoded = kit::decodeSample(file);
    if (decoded) {
        checkFinite(decoded->left);
        checkFinite(decoded->right);
    }
    const kit::Result<qov::varlok::CurveValues> curve = qov::varlok::wavToCurve(bytes);
    if (curve) {
        for (const float y : *curve) {
            if (!std::isfinite(y) || std::abs(y) > 1.0f) {
                fuzzing::fault("a WAV curve beyond -1..1");
            }
        }
    }
    if (!decoded && !curve) {
        return 0;
    }

    // Into the instrument as a state would bring it: the sample in the main half, the curve in slot 1a.
    fuzzing::Rig& r = fuzzing::rig();
    r.restart();
    auto& instrument = r.product<qov::Varlok>();
    instrument.loadTexts({{"sample.main", kit::fileToText(file)}, {"curve.1a.wav", kit::fileToText(file)}});
    instrument.params().setValue(qov::varlok::paramId(KickParam::MainSource), 1); // Sample
    instrument.params().setValue(qov::varlok::Disto1On, 1);
    instrument.params().setValue(qov::varlok::Disto1CurveA,
                                 static_cast<double>(qov::varlok::fileCurveChoice));
    r.player.checkRoundTrip();
    r.player.reset();
    r.player.play(8, 4);
    return 0;
}
