#pragma once

#include "kit/FileData.h"
#include "kit/Result.h"
#include "kit/StateText.h"
#include "kit/Wav.h"
#include "kit/dsp/TripleBuffer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kit {

/// One WAV sample kept inside the project. The file's name and bytes travel in the state text under the
/// slot's key; the decoded audio stays on the main thread's side, and a copy resampled to the host's rate
/// goes to the audio thread through a triple buffer, so a sample keeps its pitch at any host rate.
///
/// Threads: everything but `takePublished` and `published` runs on the main thread. Publishing writes only
/// the writer's slot, which the audio thread never reads, and hands it over with one atomic exchange.
class SampleSlot {
public:
    /// Sample rates outside this range are refused: a rate of a few Hz would make the resampled copy
    /// enormous, and none of them comes from a real recording.
    static constexpr double lowestRateHz = 1000;
    static constexpr double highestRateHz = 768000;
    /// Longer samples are refused, so the copy at a high host rate stays a few hundred MB at worst.
    static constexpr double longestSeconds = 60;

    /// [main-thread] Empty: no file, no sample, host rate unknown.
    explicit SampleSlot(std::string key);
    SampleSlot(const SampleSlot&) = delete;
    SampleSlot& operator=(const SampleSlot&) = delete;

    /// [main-thread] The editor's road: reads and decodes the file. Only when both succeed does the slot
    /// take it; otherwise it returns the reader's message and the old sample keeps sounding.
    Result<void> loadFile(const std::filesystem::path& path);

    /// [main-thread] Appends (key, name|Base64) while the slot holds a file; the Base64 is made once per
    /// file.
    void saveTexts(std::vector<StateText>& texts) const;
    /// [main-thread] The first entry with the slot's key. None, or one that is not a file text, empties the
    /// slot; bytes that do not decode keep the file (it is saved again) with a silent sample. A text the
    /// slot already holds (or no entry for an empty slot) leaves it alone: nothing is decoded or published.
    void loadTexts(const std::vector<StateText>& texts);

    /// [main-thread] At activation: a new rate (or one that is not a number) resamples and publishes again.
    void setHostRate(double rateHz);

    [[nodiscard]] const std::string& key() const noexcept { return key_; }
    /// [main-thread] The file as kept; empty bytes mean no file.
    [[nodiscard]] const FileData& file() const noexcept { return file_; }
    [[nodiscard]] bool hasFile() const noexcept { return !file_.bytes.empty(); }
    /// [main-thread] The audio at its own rate; empty while the slot is empty or its bytes do not decode.
    [[nodiscard]] const SampleData& decoded() const noexcept { return decoded_; }
    [[nodiscard]] double hostRate() const noexcept { return hostRateHz_; }

    /// [audio-thread] Takes the newest published buffer; false when none came since the last take.
    bool takePublished() noexcept { return published_.take(); }
    /// [audio-thread] The buffer taken last, at the host's rate; empty before the first take.
    [[nodiscard]] const SampleData& published() const noexcept { return published_.readSlot(); }

private:
    /// The file's state-text form, made once per file.
    [[nodiscard]] const std::string& fileText() const;
    void install(FileData file, SampleData sample);
    void publish();

    std::string key_;
    FileData file_;
    mutable std::string textCache_; ///< the file's state-text form, made when first saved
    SampleData decoded_;
    double hostRateHz_ = 0;
    dsp::TripleBuffer<SampleData> published_;
};

/// [main-thread] `readWav`, then the slot's own limits: a sample rate within the slot's range, a length
/// within its longest, and samples that are not finite (NaN, infinity in float files) set to 0.
Result<SampleData> decodeSample(const FileData& file);

} // namespace kit
