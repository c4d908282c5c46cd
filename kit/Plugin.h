#pragma once

#include "kit/EditQueue.h"
#include "kit/Glyph.h"
#include "kit/MenuItem.h"
#include "kit/ParamStore.h"
#include "kit/PresetStore.h"
#include "kit/Process.h"
#include "kit/Snapshot.h"
#include "kit/StageSettings.h"
#include "kit/StateText.h"
#include "kit/Theme.h"

#include <array>
#include <atomic>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/id.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

namespace ui {
class View;
class Window;
struct DragPayload;
} // namespace ui
class Modulation;

enum class PluginKind : std::uint32_t {
    Effect,          ///< stereo in and out, no note port
    EffectWithNotes, ///< stereo in and out, one note input
    Instrument,      ///< stereo out, one note input
};

/// An editor size in logical units.
struct ViewSize {
    float width = 0;
    float height = 0;
};

/// The framework object every product derives from. It embeds the CLAP plug-in record that the host
/// receives and turns the host's calls into the virtual operations below.
///
/// Threads: the host's main thread calls everything except process, reset and start/stop of processing
/// (and the parameter flush while active), which come on its audio thread.
class Plugin {
public:
    Plugin(const clap_host* host, const clap_plugin_descriptor* descriptor, std::span<const ParamDef> params);
    virtual ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // --- What a product supplies -------------------------------------------------------------------------

    /// [main-thread] Prepares for the rate; the latency has already been asked and reported.
    virtual void activate(double sampleRate) = 0;
    /// [audio-thread]
    virtual void reset() {}
    /// [audio-thread] One piece of a block, cut at the host's parameter and transport events.
    virtual void process(ProcessContext& context) = 0;
    virtual ViewSize defaultViewSize() const = 0;
    virtual void buildView(ui::View& view) = 0;
    virtual bool resizable() const { return false; }
    virtual ViewSize minimumViewSize() const { return defaultViewSize(); }
    /// Depends only on the sample rate and the product's mode.
    virtual std::uint32_t latency() const { return 0; }
    /// The editor rebuilds its view when this changes.
    virtual std::uint32_t viewGeneration() const { return 0; }
    virtual void saveViewState(std::vector<StateValue>& values) const { (void)values; }
    virtual void loadViewState(const std::vector<StateValue>& values) { (void)values; }
    virtual std::string description() const;
    virtual bool hasSidechain() const { return false; }
    virtual Modulation* modulation() { return nullptr; }
    virtual void saveTexts(std::vector<StateText>& texts) const { (void)texts; }
    virtual void loadTexts(const std::vector<StateText>& texts) { (void)texts; }
    virtual std::span<const FactoryPreset> factoryPresets() const { return {}; }
    virtual bool canRandomize() const { return false; }
    virtual void randomize(std::uint32_t seed) { (void)seed; }
    virtual void mutate(std::uint32_t seed) { (void)seed; }
    /// The definition a parameter is shown and typed with.
    virtual ParamDef displayParam(const ParamDef& definition) const { return definition; }

    // --- Set once by the product's creator -----------------------------------------------------------------

    void setKind(PluginKind kind) noexcept { kind_ = kind; }
    void setTheme(const ui::Theme& theme) noexcept { theme_ = &theme; }
    void setLogo(std::span<const glyph::Command> logo) noexcept { logo_ = logo; }

    // --- Parameters and edits from the editor [main-thread] ------------------------------------------------

    void beginGesture(ParamId id);
    void setParam(ParamId id, double value);
    void endGesture(ParamId id);
    /// beginGesture, setParam, endGesture: one gesture and one undo step.
    void setParamWithGesture(ParamId id, double value);
    [[nodiscard]] std::string paramText(const ParamDef& definition, double value) const;
    /// A typed text as the parameter's plain value, read through the shown definition.
    [[nodiscard]] std::optional<double> valueFromText(const ParamDef& definition,
                                                      std::string_view text) const;
    /// False, with nothing changed or queued, for an unknown id or a text that cannot be read.
    bool setParamFromText(ParamId id, std::string_view text);

    // --- Modulation drags [main-thread]
    // ---------------------------------------------------------------------- Each answers false or does
    // nothing when the product has no modulation engine.

    /// A source or macro key may be dropped on this parameter: a "modulation" payload naming a source (0..4)
    /// or a macro (100 + index), onto a parameter that the table holds and that is not the modulation's own.
    bool acceptsModulationDrop(ParamId id, const ui::DragPayload& payload);
    /// Adds a route (amount 0.25, linear) or a macro link (0 to 0.5) and publishes the matrix; nothing when
    /// refused, when that pair is already linked or when the list is full.
    void dropModulation(ParamId id, const ui::DragPayload& payload);
    /// Some route or link of the editor's matrix moves this parameter.
    bool isModulated(ParamId id);

    // --- State [main-thread]
    // ---------------------------------------------------------------------------------

    [[nodiscard]] std::string saveState() const;
    /// False, with nothing changed, when the text is not a state text.
    bool loadState(std::string_view text);
    void applyExtras(const std::vector<StateValue>& values, const std::vector<StateText>& texts);
    /// What a user preset file holds: parameters and product texts only.
    [[nodiscard]] std::string presetText() const;

    // --- Edit transactions, undo, A/B [main-thread]
    // ----------------------------------------------------------

    [[nodiscard]] Snapshot snapshot(const Snapshot* base) const;
    /// True when it loaded the target's texts (they differ from the current ones).
    bool applySnapshot(const Snapshot& target, const Snapshot& current);
    void beginEdit();
    void endEdit();
    void endAllEdits();
    void undo();
    void redo();
    void copyToOther();
    void switchAB();
    void diceSetting();
    void mutateSetting();
    [[nodiscard]] bool onB() const noexcept { return onB_; }
    [[nodiscard]] const History& history() const noexcept { return history_; }
    [[nodiscard]] bool hasOther() const noexcept { return other_.has_value(); }

    // --- Presets [main-thread]
    // -------------------------------------------------------------------------------

    bool loadPreset(std::string_view name);
    /// Saves under the cleaned name, with " (User)" added to a factory preset's name; false when no file
    /// was written.
    bool savePreset(std::string_view name);
    [[nodiscard]] std::vector<std::string> presetNames() const;
    [[nodiscard]] PresetStore& presets() noexcept { return presets_; }
    [[nodiscard]] const std::string& presetName() const noexcept { return presetName_; }

    // --- What products and the editor read ---------------------------------------------------------------

    [[nodiscard]] ParamStore& params() noexcept { return params_; }
    [[nodiscard]] const ParamStore& params() const noexcept { return params_; }
    [[nodiscard]] const clap_host* host() const noexcept { return host_; }
    [[nodiscard]] const clap_plugin_descriptor& descriptor() const noexcept { return *clap_.desc; }
    [[nodiscard]] const clap_plugin* clapPlugin() const noexcept { return &clap_; }
    [[nodiscard]] PluginKind kind() const noexcept { return kind_; }
    [[nodiscard]] const ui::Theme& theme() const noexcept { return *theme_; }
    [[nodiscard]] std::span<const glyph::Command> logo() const noexcept { return logo_; }
    [[nodiscard]] double sampleRate() const noexcept { return sampleRate_; }
    /// [any-thread] True while the host renders offline.
    [[nodiscard]] bool offline() const noexcept { return offline_.load(std::memory_order_relaxed); }
    [[nodiscard]] ui::StageSettings& stage() noexcept { return stage_; }
    [[nodiscard]] std::uint32_t latencySamples() const noexcept { return latencySamples_; }

    // --- The editor [main-thread]
    // ---------------------------------------------------------------------------- What touches the window is
    // defined in kit/ui, beside it.

    /// The open editor window, or null.
    [[nodiscard]] ui::Window* window() const noexcept { return window_; }
    [[nodiscard]] double uiScale() const noexcept { return uiScale_; }
    /// The zoom, limited to 0.5..3. An open editor takes it at once and asks the host for its new size; the
    /// host's answer does not matter.
    void setUiScale(double zoom);
    /// The remembered editor size, or the default one while none is.
    [[nodiscard]] ViewSize viewSize() const;
    /// The window tells its logical size here whenever it changes.
    void setViewSize(ViewSize size) noexcept { viewSize_ = size; }
    /// From the editor's corner drag, in pixels: kept at least the minimum, and taken only when the host
    /// agrees to the new size.
    void requestViewResize(std::uint32_t width, std::uint32_t height);
    /// Unregisters the editor's timer and deletes the window; nothing when none is open. CLAP destroy runs it
    /// before the product's own members go, as the window's widgets point into them.
    void closeEditor();
    /// A right click's menu on a parameter: "Reset to" its default, then the host's own rows, if any.
    /// Empty for an unknown id.
    [[nodiscard]] std::vector<ui::MenuItem> paramMenu(ParamId id);

    /// [audio-thread] The CLAP process callback.
    clap_process_status dispatchProcess(const clap_process* process) noexcept;
    /// [audio-thread, or main-thread while inactive] The "clap.params" flush.
    void clapParamsFlush(const clap_input_events* in, const clap_output_events* out) noexcept;
    void sendEdits(const clap_output_events* out) noexcept;

    /// The editor's extensions ("clap.gui", "clap.timer-support"), or null.
    static const void* editorExtension(std::string_view id) noexcept;

    static Plugin* from(const clap_plugin* plugin) noexcept {
        return static_cast<Plugin*>(plugin->plugin_data);
    }

private:
    friend struct ClapCallbacks;
    friend struct EditorCallbacks;

    struct NoteQueue {
        static constexpr std::size_t capacity = 1024;
        std::array<NoteEvent, capacity> events{};
        std::size_t count = 0;
        std::size_t readPosition = 0;
    };

    void activateFromHost(double sampleRate);
    void pushEdit(EditEvent::Kind kind, ParamId id, double value);
    void requestFlush() const;
    void requestRescan(std::uint32_t flags) const;
    /// Tells the host (through "clap.state") that the state changed in a way its parameters do not show.
    void markStateDirty() const;
    void queueNotes(const clap_input_events* in, std::uint32_t frames) noexcept;
    void applyHostEvent(const clap_event_header* header, Transport& transport,
                        std::uint32_t& transportTime) noexcept;
    void checkLatency() noexcept;
    static void passThrough(const clap_process* process) noexcept;
    void resizeEditorToZoom();
    void resizeEditorToSize();
    template <class T> const T* hostExtension(const char* id) const {
        if (host_ == nullptr || host_->get_extension == nullptr) {
            return nullptr;
        }
        return static_cast<const T*>(host_->get_extension(host_, id));
    }

    clap_plugin clap_{};
    const clap_host* host_ = nullptr;
    ParamStore params_;
    EditQueue edits_;
    ui::Window* window_ = nullptr; ///< owned; made by the host's gui create, deleted by closeEditor
    double uiScale_ = 1.0;
    ViewSize viewSize_{};
    ui::StageSettings stage_{};
    PresetStore presets_;
    std::string presetName_;
    History history_;
    std::optional<Snapshot> pending_;
    std::uint32_t editDepth_ = 0;
    bool onB_ = false;
    std::optional<Snapshot> other_;
    History otherHistory_;
    const ui::Theme* theme_ = &ui::findTheme("vunder");
    std::span<const glyph::Command> logo_;
    clap_id timerId_ = CLAP_INVALID_ID;
    double sampleRate_ = 48000;
    std::uint32_t latencySamples_ = 0;
    std::atomic<bool> restartRequested_{false};
    std::atomic<bool> offline_{false};
    PluginKind kind_ = PluginKind::Effect;
    NoteQueue notes_;
};

/// What a module's entry needs of its one product.
struct ProductInfo {
    const clap_plugin_descriptor* descriptor = nullptr;
    /// Allocates the product in one piece and sets its kind, theme and logo.
    Plugin* (*create)(const clap_host* host) = nullptr;
};

/// Supplied by each product, once per module.
const ProductInfo& product();

/// [main-thread] The factory's create call: null for another id or when the constructor throws.
const clap_plugin* createPlugin(const ProductInfo& info, const clap_host* host,
                                const char* pluginId) noexcept;

} // namespace kit
