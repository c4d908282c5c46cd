#pragma once

// The editor's lock-free reads of what the audio thread writes, as the meters and traces make them.

#include "kit/dsp/Modulation.h"
#include "kit/dsp/ScopeBuffer.h"
#include "varlok/chain/Chain.h"

namespace stress {

/// [main-thread] The newest complete column's maximum, or 0 before the first.
inline double latestColumn(const kit::ScopeBuffer& scope) {
    const std::uint64_t written = scope.columnsWritten();
    return written > 0 ? static_cast<double>(scope.column(written - 1).maximum) : 0.0;
}

/// [main-thread] Peaks, scopes, rings, modulation sources and a knob position, summed.
inline double readChainViews(qov::varlok::Chain& chain, const kit::Modulation& modulation) {
    double sum = latestColumn(chain.inputScope()) + latestColumn(chain.outputScope());
    for (const kit::SampleRing* ring : {&chain.inputRing(), &chain.outputRing(), &chain.preRing()}) {
        const std::uint64_t written = ring->samplesWritten();
        // Read as the traces do: a whole ring back from the newest sample.
        for (std::uint64_t k = written > 256 ? written - 256 : 0; k < written; ++k) {
            sum += static_cast<double>(ring->sample(k));
        }
    }
    for (std::size_t channel = 0; channel < 2; ++channel) {
        sum += static_cast<double>(chain.takeInputPeak(channel) + chain.takeOutputPeak(channel));
    }
    for (const float source : modulation.sources()) {
        sum += static_cast<double>(source);
    }
    sum += static_cast<double>(modulation.knobPosition(55));
    return sum;
}

} // namespace stress
