#pragma once

#include "kit/Geometry.h"
#include "kit/Plugin.h"
#include "kit/SampleSlot.h"
#include "kit/dsp/Modulation.h"
#include "kit/dsp/ScopeBuffer.h"
#include "kit/dsp/Shape.h"
#include "kit/dsp/TripleBuffer.h"
#include "varlok/chain/Chain.h"
#include "varlok/instrument/Half.h"
#include "varlok/instrument/KickEngine.h"
#include "varlok/instrument/KickParamCache.h"
#include "varlok/instrument/VoiceSettings.h"
#include "varlok/views/ViewState.h"

#include <array>

namespace qov {

/// The descriptor of the instrument's module.
const clap_plugin_descriptor& instrumentDescriptor();

/// The instrument: every note plays a main kick and, after the split, an offbeat kick, each from the synth, a
/// sample or a drawn wave, into the same chain as the effect.
class Varlok final : public kit::Plugin, public varlok::ChainIds {
public:
    explicit Varlok(const clap_host* host);

    void activate(double sampleRateHz) override;
    void reset() override;
    void process(kit::ProcessContext& context) override;
    kit::ViewSize defaultViewSize() const override { return {1280, 760}; }
    void buildView(kit::ui::View& view) override;
    bool resizable() const override { return true; }
    std::uint32_t latency() const override;
    std::uint32_t viewGeneration() const override {
        return static_cast<std::uint32_t>(viewState_.generation);
    }
    void saveViewState(std::vector<kit::StateValue>& values) const override { viewState_.save(values); }
    void loadViewState(const std::vector<kit::StateValue>& values) override { viewState_.restore(values); }
    std::string description() const override;
    kit::Modulation* modulation() override { return &modulation_; }
    void saveTexts(std::vector<kit::StateText>& texts) const override;
    void loadTexts(const std::vector<kit::StateText>& texts) override;
    std::span<const kit::FactoryPreset> factoryPresets() const override;
    bool canRandomize() const override { return true; }
    void randomize(std::uint32_t seed) override;
    void mutate(std::uint32_t seed) override;

    /// [main-thread] The drawn-wave editor of the Kick page: the half switch, the shape keys, the output
    /// folded over a beat and the shape editor over it.
    void addWave(kit::ui::View& view, kit::ui::Rect rect);
    /// [main-thread] Renders a half's drawn wave and hands it to the audio thread.
    void publishWave(varlok::Half half);
    /// [audio-thread] Takes the drawn waves and resampled samples published since the last call.
    void pullPublished() noexcept;

    [[nodiscard]] varlok::Chain& chain() noexcept { return chain_; }
    [[nodiscard]] varlok::ViewState& viewState() noexcept { return viewState_; }
    [[nodiscard]] kit::SampleSlot& sampleSlot(varlok::Half half) noexcept {
        return samples_[varlok::halfIndex(half)];
    }
    [[nodiscard]] kit::Shape& wave(varlok::Half half) noexcept { return waves_[varlok::halfIndex(half)]; }
    [[nodiscard]] const kit::ScopeBuffer& outputScope() const noexcept { return outputScope_; }

    varlok::Half shownWaveHalf = varlok::Half::Main;
    bool waveFreeDraw = false;

private:
    /// Builds the kick's settings from every parameter, or, within a piece, again only when the modulation
    /// moved one of them.
    void applyKickSettings(bool everything) noexcept;

    varlok::ViewState viewState_ = varlok::ViewState::forInstrument();
    kit::Modulation modulation_;
    varlok::Chain chain_;
    varlok::KickEngine engine_;
    std::array<kit::SampleSlot, varlok::halfCount> samples_{kit::SampleSlot("sample.main"),
                                                            kit::SampleSlot("sample.offbeat")};
    std::array<kit::Shape, varlok::halfCount> waves_{};
    std::array<kit::dsp::TripleBuffer<varlok::WaveTable>, varlok::halfCount> waveTables_{};
    std::array<const varlok::WaveTable*, varlok::halfCount> wavesInUse_{};
    kit::ScopeBuffer outputScope_;
    varlok::KickSettings kickSettings_;
    varlok::KickParamCache kickParams_;
};

} // namespace qov
