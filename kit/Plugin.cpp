/*
 * Carries parameter edits, display text and saved state between the editor, the parameter store
 * and the host. An edit changes the store first, then is queued, and the host is asked to flush
 * the queue; a gesture brackets that with an edit transaction. Saving writes parameters, editor
 * settings, product texts and the other A/B slot into one text. Loading goes back through
 * readState and applyExtras, then discards the undo history. Loaded zoom and size are limited
 * before the editor is resized.
 */
#include "kit/Plugin.h"

#include "kit/ClapCallbacks.h"

#include <algorithm>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <cmath>

namespace kit {
namespace {

/// The nearest of three steps; a value exactly between two goes to the lower one. The midpoints are written
/// out so that a decimal tie such as 0.45 between 0.2 and 0.7 is a tie in binary too.
float snapToStep(double value, std::array<double, 3> steps, std::array<double, 2> midpoints) {
    // With midpoints 0.1 and 0.45, an input of 0.45 gives 0.2 and 0.46 gives 0.7. NaN fails both
    // comparisons and gives the last step.
    return static_cast<float>(value <= midpoints[0] ? steps[0] : value <= midpoints[1] ? steps[1] : steps[2]);
}

/// A shown definition with the same range takes values as they are; another carries them by position.
bool sameRange(const ParamDef& shown, const ParamDef& own) {
    return shown.minimum == own.minimum && shown.maximum == own.maximum &&
           shown.logarithmic == own.logarithmic;
}

constexpr double minimumZoom = 0.5;
constexpr double maximumZoom = 3.0;

double limitZoom(double zoom) {
    return std::isnan(zoom) ? 1.0 : std::clamp(zoom, minimumZoom, maximumZoom);
}

/// A loaded editor dimension, held between the product's minimum and a size no screen reaches.
float limitViewDimension(double value, float minimum) {
    constexpr double largest = 16384;
    return static_cast<float>(std::clamp(value, static_cast<double>(minimum), largest));
}

} // namespace

Plugin::Plugin(const clap_host* host, const clap_plugin_descriptor* descriptor,
               std::span<const ParamDef> params)
    : host_(host), params_(params),
      presets_(presetsDirectory(brandFolder(descriptor->vendor != nullptr ? descriptor->vendor : ""),
                                descriptor->id != nullptr ? descriptor->id : "")) {
    // The descriptor is kept by pointer and must outlive the plug-in. plugin_data is what from()
    // reads to get back from the host's record to this object.
    clap_.desc = descriptor;
    clap_.plugin_data = this;
    ClapCallbacks::install(clap_);
}

Plugin::~Plugin() {
    closeEditor();
}

std::string Plugin::description() const {
    return clap_.desc->description != nullptr ? clap_.desc->description : "";
}

ViewSize Plugin::viewSize() const {
    return viewSize_.width > 0 ? viewSize_ : defaultViewSize();
}

void Plugin::activateFromHost(double sampleRate) {
    // The rate is stored before latency() is asked, since a product's answer may depend on it.
    sampleRate_ = sampleRate;
    latencySamples_ = latency();
    restartRequested_.store(false, std::memory_order_relaxed);
    if (const auto* hostLatency = hostExtension<clap_host_latency>(CLAP_EXT_LATENCY);
        hostLatency != nullptr && hostLatency->changed != nullptr) {
        hostLatency->changed(host_);
    }
    activate(sampleRate);
}

// --- Edits ------------------------------------------------------------------------------------------------

void Plugin::requestFlush() const {
    if (const auto* hostParams = hostExtension<clap_host_params>(CLAP_EXT_PARAMS);
        hostParams != nullptr && hostParams->request_flush != nullptr) {
        hostParams->request_flush(host_);
    }
}

void Plugin::requestRescan(std::uint32_t flags) const {
    if (const auto* hostParams = hostExtension<clap_host_params>(CLAP_EXT_PARAMS);
        hostParams != nullptr && hostParams->rescan != nullptr) {
        hostParams->rescan(host_, flags);
    }
}

void Plugin::pushEdit(EditEvent::Kind kind, ParamId id, double value) {
    edits_.push({.kind = kind, .id = id, .value = value});
    requestFlush();
}

void Plugin::beginGesture(ParamId id) {
    beginEdit();
    pushEdit(EditEvent::Kind::GestureBegin, id, 0);
}

void Plugin::setParam(ParamId id, double value) {
    if (!params_.setValue(id, value)) {
        return;
    }
    // The stored value is read back so that the host gets the limited one: 0.7 on an OnOff
    // parameter with range 0 to 1 is stored and sent as 1.
    pushEdit(EditEvent::Kind::Value, id, params_.value(id));
    // displayParam may answer differently once a switch or choice has moved, so the host is asked
    // to read its texts again. The lookup cannot be null here, as setValue has just accepted the
    // id.
    if (params_.definition(id)->stepped()) {
        requestRescan(CLAP_PARAM_RESCAN_TEXT);
    }
}

void Plugin::endGesture(ParamId id) {
    pushEdit(EditEvent::Kind::GestureEnd, id, 0);
    endEdit();
}

void Plugin::setParamWithGesture(ParamId id, double value) {
    beginGesture(id);
    setParam(id, value);
    endGesture(id);
}

std::string Plugin::paramText(const ParamDef& definition, double value) const {
    const ParamDef shown = displayParam(definition);
    // With another range the value travels by position: an own range of 0 to 1 shown as 0 to 200,
    // both linear, turns 0.25 into position 0.25 and the text for 50.
    return sameRange(shown, definition) ? shown.toText(value)
                                        : shown.toText(shown.denormalize(definition.normalize(value)));
}

std::optional<double> Plugin::valueFromText(const ParamDef& definition, std::string_view text) const {
    const ParamDef shown = displayParam(definition);
    const std::optional<double> typed = shown.fromText(text);
    if (!typed) {
        return std::nullopt;
    }
    // The way back from paramText: in that example a typed 50 becomes position 0.25 and the stored
    // value 0.25. With equal ranges the typed number is only limited.
    return sameRange(shown, definition) ? definition.clamp(*typed)
                                        : definition.denormalize(shown.normalize(*typed));
}

bool Plugin::setParamFromText(ParamId id, std::string_view text) {
    const ParamDef* definition = params_.definition(id);
    if (definition == nullptr) {
        return false;
    }
    const std::optional<double> value = valueFromText(*definition, text);
    if (!value) {
        return false;
    }
    setParamWithGesture(id, *value);
    return true;
}

// --- State ------------------------------------------------------------------------------------------------

std::string Plugin::saveState() const {
    std::vector<StateValue> values;
    values.push_back({"ui.zoom", uiScale_});
    if (resizable()) {
        const ViewSize size = viewSize();
        values.push_back({"ui.width", size.width});
        values.push_back({"ui.height", size.height});
    }
    if (stage_.glow != ui::StageSettings::initialGlow || stage_.trails != ui::StageSettings::initialTrails) {
        values.push_back({"ui.glow", stage_.glow});
        values.push_back({"ui.trails", stage_.trails});
    }
    saveViewState(values);
    std::vector<StateText> texts;
    saveTexts(texts);
    if (!presetName_.empty()) {
        texts.push_back({"kit.preset", presetName_});
    }
    if (other_) {
        values.push_back({"kit.ab", onB_ ? 1.0 : 0.0});
        // The other slot is a whole text of its own, escaped to fit in one entry; loadState must
        // undo it with unescapeText.
        texts.push_back({"kit.other", escapeText(other_->toText())});
    }
    return writeState(params_, values, texts);
}

std::string Plugin::presetText() const {
    std::vector<StateText> texts;
    saveTexts(texts);
    return writeState(params_, {}, texts);
}

bool Plugin::loadState(std::string_view text) {
    std::vector<StateValue> values;
    std::vector<StateText> texts;
    // Copied before readState, which writes into the store. Allocating here also means the
    // recovery below needs no new buffer.
    std::vector<double> previous(params_.size());
    for (std::size_t i = 0; i < previous.size(); ++i) {
        previous[i] = params_.value(params_.definitions()[i].id);
    }
    if (!readState(text, params_, values, &texts)) {
        return false;
    }
    try {
        applyExtras(values, texts);
    } catch (...) {
        // Out of memory part-way: the parameters go back to what they were; the product's texts keep
        // whatever its own load left, which it applies whole or not at all.
        for (std::size_t i = 0; i < previous.size(); ++i) {
            params_.setValue(params_.definitions()[i].id, previous[i]);
        }
        throw;
    }
    loadViewState(values);
    // Undo steps and an edit still open belong to the replaced state. The A/B fields are cleared
    // as well, so a text without those entries ends on A with no other slot.
    history_.clear();
    otherHistory_.clear();
    pending_.reset();
    editDepth_ = 0;
    onB_ = false;
    other_.reset();
    for (const StateValue& value : values) {
        if (value.key == "kit.ab") {
            onB_ = value.value != 0;
        }
    }
    for (const StateText& entry : texts) {
        if (entry.key == "kit.other") {
            // Taken only now, with parameters and texts loaded, so the base given to parse
            // describes the new state.
            const Snapshot loaded = snapshot(nullptr);
            other_ = Snapshot::parse(unescapeText(entry.text), &loaded);
        }
    }
    return true;
}

// Shared by loadState and loadPreset. Editor entries apply only where present, so a preset written
// by presetText leaves zoom and size alone.
void Plugin::applyExtras(const std::vector<StateValue>& values, const std::vector<StateText>& texts) {
    loadTexts(texts);
    for (const StateText& entry : texts) {
        if (entry.key == "kit.preset") {
            presetName_ = entry.text;
        }
    }
    // Starting from the present size lets a lone width keep the height. Both are applied after the
    // loop, when the zoom is final whatever the order of the entries.
    ViewSize size = viewSize();
    bool sizeSeen = false;
    for (const StateValue& value : values) {
        if (value.key == "ui.zoom") {
            uiScale_ = limitZoom(value.value);
            resizeEditorToZoom();
        } else if (value.key == "ui.width") {
            size.width = limitViewDimension(value.value, minimumViewSize().width);
            sizeSeen = true;
        } else if (value.key == "ui.height") {
            size.height = limitViewDimension(value.value, minimumViewSize().height);
            sizeSeen = true;
        } else if (value.key == "ui.glow") {
            stage_.glow = snapToStep(value.value, {0, 0.5, 1}, {0.25, 0.75});
        } else if (value.key == "ui.trails") {
            stage_.trails = snapToStep(value.value, {0, 0.2, 0.7}, {0.1, 0.45});
        }
    }
    if (resizable() && sizeSeen) {
        viewSize_ = size;
        resizeEditorToSize();
    }
    // Loading writes the store without queueing edits, so the host must be told to read the values
    // again.
    requestRescan(CLAP_PARAM_RESCAN_VALUES);
}

void Plugin::setUiScale(double zoom) {
    uiScale_ = limitZoom(zoom);
    resizeEditorToZoom();
}

// Without an open editor a loaded zoom or size only waits for the next one.
void Plugin::resizeEditorToSize() {
    const ViewSize size = viewSize();
    // Logical units times zoom give pixels: 800 by 500 at 1.5 asks for 1200 by 750.
    requestViewResize(static_cast<std::uint32_t>(std::lround(static_cast<double>(size.width) * uiScale_)),
                      static_cast<std::uint32_t>(std::lround(static_cast<double>(size.height) * uiScale_)));
}

} // namespace kit
