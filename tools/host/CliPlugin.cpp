/*
 * Puts one loaded plug-in behind the CliPlugin interface, whether it came through CLAP or VST3.
 * Loading goes from module to choice of plug-in to instance, and the first step that fails ends it
 * with an error. After that the calls mostly pass straight to the instance; settings are the
 * exception, since they are converted from text one by one and kept until applySettings sends them
 * together. The offline choice also differs: CLAP asks the plug-in at once, VST3 keeps a mode for
 * the render call.
 */
#include "tools/host/CliPlugin.h"

#include "kit/vst3/Vst3Extra.h"
#include "tools/host/Events.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"
#include "tools/host/Vst3Host.h"
#include "tools/host/Vst3Instance.h"
#include "tools/host/Vst3Module.h"
#include "tools/host/Vst3Render.h"

namespace testhost {
namespace {

// Only load makes a usable object: the methods that call through instance_ do so without a null
// check, and load returns the object only once it is set.
class ClapPlugin final : public CliPlugin {
public:
    static kit::Result<std::unique_ptr<CliPlugin>> load(const CliOptions& options) {
        auto plugin = std::make_unique<ClapPlugin>();
        auto module = Module::load(options.module);
        if (!module) {
            return kit::failure(module.error());
        }
        plugin->module_ = std::move(*module);
        std::string id;
        if (options.pluginId) {
            id = *options.pluginId;
        } else {
            const std::vector<const clap_plugin_descriptor*> descriptors = plugin->module_->descriptors();
            // Without an id the first descriptor is chosen. Its id may be null, and a std::string
            // cannot be built from null, so that case counts as listing nothing.
            if (descriptors.empty() || descriptors[0]->id == nullptr) {
                return kit::failure(plugin->module_->path() + " lists no plug-in");
            }
            id = descriptors[0]->id;
        }
        // The host is a member of the heap object, so its address stays the same when the
        // unique_ptr is handed to the caller.
        auto instance = Instance::create(*plugin->module_, plugin->host_, id);
        if (!instance) {
            return kit::failure(instance.error());
        }
        plugin->instance_ = std::move(*instance);
        return std::unique_ptr<CliPlugin>(std::move(plugin));
    }

    std::optional<std::uint32_t> findParam(const std::string& nameOrId) const override {
        const std::optional<clap_param_info> info = instance_->findParam(nameOrId);
        return info ? std::optional<std::uint32_t>(info->id) : std::nullopt;
    }
    bool addSetting(std::uint32_t paramId, const std::string& text) override {
        const std::optional<double> value = instance_->textToValue(paramId, text);
        if (value) {
            // Time 0, as a flush has no block to place events in. A parameter set twice is kept
            // twice, in the order given.
            settings_.paramValue(0, paramId, *value);
        }
        return value.has_value();
    }
    void applySettings() override {
        if (!settings_.empty()) {
            instance_->flushParams(settings_);
        }
    }
    bool loadState(std::span<const std::uint8_t> bytes) override { return instance_->loadState(bytes); }
    std::optional<std::vector<std::uint8_t>> saveState() override { return instance_->saveState(); }
    bool setOffline() override { return instance_->setRenderMode(CLAP_RENDER_OFFLINE); }
    kit::Result<Stereo> render(const RenderJob& job) override { return testhost::render(*instance_, job); }
    Instance* clapInstance() noexcept override { return instance_.get(); }

private:
    // Destroyed in reverse: the instance before its host and module.
    std::unique_ptr<Module> module_;
    Host host_;
    std::unique_ptr<Instance> instance_;
    EventList settings_;
};

class Vst3Plugin final : public CliPlugin {
public:
    static kit::Result<std::unique_ptr<CliPlugin>> load(const CliOptions& options) {
        auto plugin = std::make_unique<Vst3Plugin>();
        auto module = Vst3Module::load(options.module);
        if (!module) {
            return kit::failure(module.error());
        }
        plugin->module_ = std::move(*module);
        const std::vector<Vst3Class>& classes = plugin->module_->classes();
        const Vst3Class* type = nullptr;
        if (options.pluginId) {
            // The first class that matches by exact name or by class id text wins, so of two
            // classes with one name the later can be reached only by its id.
            for (const Vst3Class& candidate : classes) {
                if (candidate.name == *options.pluginId ||
                    classIdText(candidate.classId) == *options.pluginId) {
                    type = &candidate;
                    break;
                }
            }
            if (type == nullptr) {
                return kit::failure("no plug-in class named " + *options.pluginId);
            }
        } else if (!classes.empty()) {
            type = &classes[0];
        } else {
            return kit::failure(options.module + " lists no plug-in");
        }
        auto instance = Vst3Instance::create(*plugin->module_, plugin->host_, *type);
        if (!instance) {
            return kit::failure(instance.error());
        }
        plugin->instance_ = std::move(*instance);
        return std::unique_ptr<CliPlugin>(std::move(plugin));
    }

    std::optional<std::uint32_t> findParam(const std::string& nameOrId) const override {
        const std::optional<v3_param_info> info = instance_->findParam(nameOrId);
        return info ? std::optional<std::uint32_t>(info->param_id) : std::nullopt;
    }
    bool addSetting(std::uint32_t paramId, const std::string& text) override {
        // VST3 takes parameter values in the range 0 to 1, so what is kept is the normalised
        // value, not the plain one the text shows.
        const std::optional<double> normalised = instance_->fromText(paramId, text);
        if (normalised) {
            settings_.emplace_back(paramId, *normalised);
        }
        return normalised.has_value();
    }
    void applySettings() override {
        // As a host's own controls do; while no block runs, the layer hands the value to the plug-in.
        for (const auto& [id, normalised] : settings_) {
            instance_->controllerCalls().ctrl.set_parameter_normalised(instance_->controller(), id,
                                                                       normalised);
        }
    }
    bool loadState(std::span<const std::uint8_t> bytes) override {
        return instance_->loadState(bytes) == kit::vst3::resultOk;
    }
    std::optional<std::vector<std::uint8_t>> saveState() override { return instance_->saveState(); }
    bool setOffline() override {
        // No call reaches the plug-in here; the mode goes with each later render, so this has to
        // come before render to have effect and cannot report a refusal.
        processMode_ = V3_OFFLINE;
        return true;
    }
    kit::Result<Stereo> render(const RenderJob& job) override {
        return renderVst3(*instance_, job, processMode_);
    }

private:
    std::unique_ptr<Vst3Module> module_;
    Vst3Host host_;
    std::unique_ptr<Vst3Instance> instance_;
    std::vector<std::pair<v3_param_id, double>> settings_;
    std::int32_t processMode_ = V3_REALTIME;
};

} // namespace

kit::Result<std::unique_ptr<CliPlugin>> loadCliPlugin(const CliOptions& options) {
    // Both loaders return the base type, which gives the conditional one type for its result.
    return options.vst3 ? Vst3Plugin::load(options) : ClapPlugin::load(options);
}

} // namespace testhost
