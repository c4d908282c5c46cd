#pragma once

#include "kit/Plugin.h"
#include "kit/dsp/Modulation.h"
#include "varlok/chain/Chain.h"
#include "varlok/views/ViewState.h"

namespace qov {

namespace varlok {
class DiceRandom;
} // namespace varlok

/// The descriptor of the effect's module.
const clap_plugin_descriptor& effectDescriptor();

/// The effect: the host's stereo input, with its sidechain and notes, through the chain in effect mode,
/// where the hit tools find the kicks.
class VarlokFx final : public kit::Plugin, public varlok::ChainIds {
public:
    explicit VarlokFx(const clap_host* host);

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
    bool hasSidechain() const override { return true; }
    kit::Modulation* modulation() override { return &modulation_; }
    void saveTexts(std::vector<kit::StateText>& texts) const override;
    void loadTexts(const std::vector<kit::StateText>& texts) override;
    std::span<const kit::FactoryPreset> factoryPresets() const override;
    bool canRandomize() const override { return true; }
    void randomize(std::uint32_t seed) override;
    void mutate(std::uint32_t seed) override;

    [[nodiscard]] varlok::Chain& chain() noexcept { return chain_; }
    [[nodiscard]] varlok::ViewState& viewState() noexcept { return viewState_; }

private:
    /// [main-thread] Mutate's step: the value moves by up to `spread` either way, within the bounds widened
    /// to take in the current value, so a value already outside them never moves further out.
    void nudge(varlok::DiceRandom& random, kit::ParamId id, double spread, double lowBound, double highBound);

    kit::Modulation modulation_;
    varlok::Chain chain_;
    varlok::ViewState viewState_ = varlok::ViewState::forEffect();
};

} // namespace qov
