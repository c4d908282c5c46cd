#pragma once

// Both products loaded through their module's entry, as a rough host meets them, and a player that hands
// them blocks of any size with whatever the test puts in.

#include "tests/host/ModulePath.h"
#include "tools/host/Events.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"
#include "tools/host/Stereo.h"

#include <clap/events.h>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace stress {

struct Product {
    const char* file;
    const char* id;
    bool instrument;
};
inline constexpr Product instrument{"zentu-varlok.clap", "com.zentu.varlok", true};
inline constexpr Product effect{"zentu-varlok-fx.clap", "com.zentu.varlok-fx", false};
inline constexpr Product products[]{instrument, effect};

struct Loaded {
    std::unique_ptr<testhost::Module> module;
    testhost::Host host;
    std::unique_ptr<testhost::Instance> instance;
};

/// The module and one instance of its product, or null after a failed expectation.
inline std::unique_ptr<Loaded> load(const Product& product) {
    auto loaded = std::make_unique<Loaded>();
    auto module = testhost::Module::load(testhost::moduleBesideTests(product.file));
    EXPECT_TRUE(module) << module.error();
    if (!module) {
        return nullptr;
    }
    loaded->module = std::move(*module);
    auto instance = testhost::Instance::create(*loaded->module, loaded->host, product.id);
    EXPECT_TRUE(instance) << instance.error();
    if (!instance) {
        return nullptr;
    }
    loaded->instance = std::move(*instance);
    return loaded;
}

/// A transport that plays at `tempo` from `beats`, in 4/4.
inline clap_event_transport playing(double tempo, double beats) {
    clap_event_transport transport{};
    transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                      CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    transport.tempo = tempo;
    transport.song_pos_beats = static_cast<clap_beattime>(std::llround(beats * CLAP_BEATTIME_FACTOR));
    transport.tsig_num = 4;
    transport.tsig_denom = 4;
    return transport;
}

/// Plays one activated instance block by block into its stereo output, the effect fed with a falling sine
/// kick on every beat at 150 bpm (on the sidechain too when asked). Every block's output is checked finite.
class Player {
public:
    Player(testhost::Instance& instance, const Product& product, std::uint32_t maxFrames)
        : instance_(instance), instrument_(product.instrument), maxFrames_(maxFrames), inLeft_(maxFrames),
          inRight_(maxFrames), outLeft_(maxFrames), outRight_(maxFrames) {}

    /// One block; the transport plays on at 150 bpm unless the test hands one.
    clap_process_status play(std::uint32_t frames, const testhost::EventList* events = nullptr,
                             const clap_event_transport* transport = nullptr) {
        EXPECT_LE(frames, maxFrames_);
        fillInput(frames);
        const clap_event_transport steady =
            playing(150, static_cast<double>(position_) * 150 / (60 * rate()));
        testhost::ProcessBlock block{.frames = frames,
                                     .events = events,
                                     .transport = transport != nullptr ? transport : &steady,
                                     .steadyTime = static_cast<std::int64_t>(position_)};
        if (!instrument_) {
            block.inputs = {{inLeft_.data(), inRight_.data()}};
            if (sidechain_) {
                block.inputs.push_back({inLeft_.data(), inRight_.data()});
            }
        }
        block.outputs = {{outLeft_.data(), outRight_.data()}};
        const clap_process_status status = instance_.process(block);
        keep(frames);
        return status;
    }

    /// One block whose output ports are the input ports' own buffers (the effect's in-place pair).
    clap_process_status playInPlace(std::uint32_t frames) {
        fillInput(frames);
        const clap_event_transport steady =
            playing(150, static_cast<double>(position_) * 150 / (60 * rate()));
        testhost::ProcessBlock block{.frames = frames, .transport = &steady};
        block.inputs = {{inLeft_.data(), inRight_.data()}};
        block.outputs = {{inLeft_.data(), inRight_.data()}};
        const clap_process_status status = instance_.process(block);
        std::copy_n(inLeft_.begin(), frames, outLeft_.begin());
        std::copy_n(inRight_.begin(), frames, outRight_.begin());
        keep(frames);
        return status;
    }

    /// Blocks of `frames` until `total` frames have been played.
    void playFor(std::uint64_t total, std::uint32_t frames) {
        for (std::uint64_t done = 0; done < total; done += frames) {
            play(static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, total - done)));
        }
    }

    /// The effect's input, already written for the frames to come.
    [[nodiscard]] float* inLeft() noexcept { return inLeft_.data(); }
    [[nodiscard]] float* inRight() noexcept { return inRight_.data(); }
    [[nodiscard]] const testhost::Stereo& take() const noexcept { return take_; }
    [[nodiscard]] bool finite() const noexcept { return !firstNonFinite_; }
    /// The first frame that was not finite, and how the block that held it was played.
    [[nodiscard]] const std::optional<std::uint64_t>& firstNonFinite() const noexcept {
        return firstNonFinite_;
    }
    [[nodiscard]] float peak() const noexcept { return peak_; }
    [[nodiscard]] double rate() const noexcept { return instance_.sampleRateHz(); }
    /// Keep every block's output in take(); off, only finiteness and the peak are kept.
    void keepTake(bool on) noexcept { keepTake_ = on; }
    /// The effect's input goes to its sidechain port too.
    void feedSidechain(bool on) noexcept { sidechain_ = on; }

private:
    void fillInput(std::uint32_t frames) {
        const auto beat = static_cast<std::uint64_t>(std::max(1.0, rate() * 60 / 150));
        for (std::uint32_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>((position_ + i) % beat) / rate();
            const double hz = 50 + 130 * std::exp(-t * 30);
            inLeft_[i] = static_cast<float>(0.8 * std::exp(-t * 6) * std::sin(2 * std::numbers::pi * hz * t));
            inRight_[i] = inLeft_[i];
        }
    }

    void keep(std::uint32_t frames) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float left = outLeft_[i];
            const float right = outRight_[i];
            if ((!std::isfinite(left) || !std::isfinite(right)) && !firstNonFinite_) {
                firstNonFinite_ = position_ + i;
            }
            peak_ = std::max({peak_, std::abs(left), std::abs(right)});
            if (keepTake_) {
                take_.left.push_back(left);
                take_.right.push_back(right);
            }
        }
        position_ += frames;
    }

    testhost::Instance& instance_;
    bool instrument_;
    std::uint32_t maxFrames_;
    std::vector<float> inLeft_, inRight_, outLeft_, outRight_;
    testhost::Stereo take_;
    bool keepTake_ = true;
    bool sidechain_ = false;
    std::uint64_t position_ = 0;
    std::optional<std::uint64_t> firstNonFinite_;
    float peak_ = 0;
};

/// Save, load into a fresh instance, save: the same bytes.
inline void expectStableState(testhost::Instance& instance, const Product& product) {
    const auto saved = instance.saveState();
    ASSERT_TRUE(saved) << product.file;
    auto fresh = load(product);
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->instance->loadState(*saved)) << product.file;
    const auto again = fresh->instance->saveState();
    ASSERT_TRUE(again);
    EXPECT_EQ(std::string(again->begin(), again->end()), std::string(saved->begin(), saved->end()))
        << product.file;
}

} // namespace stress
