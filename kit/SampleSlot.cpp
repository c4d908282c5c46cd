/*
 * Keeps one WAV file as its raw bytes, as decoded audio and as a copy resampled to the host's
 * rate. Loading from disk and restoring from state texts both decode first and then meet in
 * install, which replaces file and audio together and publishes. Publishing waits for a usable
 * host rate, so a sample loaded earlier is first handed over when setHostRate brings one.
 */
#include "kit/SampleSlot.h"

#include "kit/NumberText.h"
#include "kit/Resample.h"

#include <cmath>
#include <utility>

namespace kit {
namespace {

void silenceNonFinite(std::vector<float>& samples) noexcept {
    for (float& sample : samples) {
        if (!std::isfinite(sample)) {
            sample = 0;
        }
    }
}

} // namespace

Result<SampleData> decodeSample(const FileData& file) {
    Result<SampleData> sample = readWav(file.bytes);
    if (!sample) {
        return sample;
    }
    const double rateHz = sample->rate;
    // Written as a negated range test so that a NaN rate is refused too, since its comparisons are
    // false.
    if (!(rateHz >= SampleSlot::lowestRateHz && rateHz <= SampleSlot::highestRateHz)) {
        return failure("a WAV sample rate this cannot use (" + formatNumber("%.0f Hz)", rateHz));
    }
    // Compares sample counts, with no division: at 48000 Hz the limit is 2,880,000 samples per
    // channel, and exactly that many still pass.
    if (static_cast<double>(sample->left.size()) > SampleSlot::longestSeconds * rateHz) {
        return failure("too long to keep in a sample slot (" +
                       formatNumber("%.0f s", SampleSlot::longestSeconds) + " at most)");
    }
    silenceNonFinite(sample->left);
    silenceNonFinite(sample->right);
    return sample;
}

SampleSlot::SampleSlot(std::string key) : key_(std::move(key)) {}

Result<void> SampleSlot::loadFile(const std::filesystem::path& path) {
    Result<FileData> file = readFile(path);
    if (!file) {
        return failure(std::move(file.error()));
    }
    Result<SampleData> sample = decodeSample(*file);
    if (!sample) {
        return failure(std::move(sample.error()));
    }
    install(std::move(*file), std::move(*sample));
    return {};
}

const std::string& SampleSlot::fileText() const {
    if (textCache_.empty()) {
        textCache_ = fileToText(file_);
    }
    return textCache_;
}

void SampleSlot::saveTexts(std::vector<StateText>& texts) const {
    if (!hasFile()) {
        return;
    }
    texts.push_back({key_, fileText()});
}

void SampleSlot::loadTexts(const std::vector<StateText>& texts) {
    for (const StateText& entry : texts) {
        if (entry.key != key_) {
            continue;
        }
        // An undo or A/B that brings back every text often brings this one unchanged: decoding it again
        // would cut off the kick that is sounding it.
        if (hasFile() && entry.text == fileText()) {
            return;
        }
        std::optional<FileData> file = fileFromText(entry.text);
        if (!file) {
            // Goes on to the emptying step below, so a later entry with the same key is not tried.
            break;
        }
        Result<SampleData> sample = decodeSample(*file);
        install(std::move(*file), sample ? std::move(*sample) : SampleData{});
        return;
    }
    if (hasFile()) {
        install({}, {});
    }
}

void SampleSlot::setHostRate(double rateHz) {
    if (rateHz == hostRateHz_) { // false whenever either is NaN
        return;
    }
    hostRateHz_ = rateHz;
    publish();
}

void SampleSlot::install(FileData file, SampleData sample) {
    file_ = std::move(file);
    // The cached text belongs to the old file; left in place, fileText would save it for the new
    // one and loadTexts would compare against it.
    textCache_.clear();
    decoded_ = std::move(sample);
    publish();
}

void SampleSlot::publish() {
    // Until the host's rate is known there is nothing to resample to; activation publishes.
    if (!(hostRateHz_ > 0) || !std::isfinite(hostRateHz_)) {
        return;
    }
    published_.writeSlot() = resample(decoded_, hostRateHz_);
    published_.publish();
}

} // namespace kit
