// Curve files as a user drops them: any text. The reader answers with a curve or a message naming the line;
// a curve stays within -1..1, and loaded into a distortion slot it keeps through the state and plays.

#include "fuzz/ProductPlayer.h"
#include "varlok/chain/curves/CurveFile.h"
#include "varlok/chain/curves/CurveSlots.h"
#include "varlok/effect/VarlokFx.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kit::Result<qov::varlok::CurveFile> parsed = qov::varlok::parseCurveFile(text);
    if (!parsed) {
        if (parsed.error().empty()) {
            fuzzing::fault("a refusal without a message");
        }
    } else {
        for (const float y : qov::varlok::fileTable(*parsed)) {
            if (!std::isfinite(y) || std::abs(y) > 1.0f) {
                fuzzing::fault("a file curve beyond -1..1");
            }
        }
    }

    fuzzing::Rig& r = fuzzing::rig();
    r.restart();
    auto& effect = r.product<qov::VarlokFx>();
    qov::varlok::CurveSlots& slots = effect.chain().curveSlots();
    const std::string message = slots.loadCurveText(1, text, "fuzz");
    // A slot reads the text as the state keeps it, without carriage returns.
    std::string kept(text);
    std::erase(kept, '\r');
    const bool keptParses = qov::varlok::parseCurveFile(kept).has_value();
    if (message.empty() != keptParses) {
        fuzzing::fault("the slot and the reader disagree");
    }
    if (!keptParses) {
        fuzzing::faultOnDifference(r.initial, r.player.save(), "a refused file changed the slot");
        return 0;
    }
    effect.params().setValue(qov::varlok::Disto1On, 1);
    effect.params().setValue(qov::varlok::Disto1CurveB, static_cast<double>(qov::varlok::fileCurveChoice));
    effect.params().setValue(qov::varlok::Disto1Morph, 70);
    r.player.checkRoundTrip();
    r.player.reset();
    r.player.play(8);
    return 0;
}
