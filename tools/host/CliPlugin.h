#pragma once

#include "kit/Result.h"
#include "tools/host/CliArgs.h"
#include "tools/host/Instance.h"
#include "tools/host/Render.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace testhost {

/// What the render and state commands need of one plug-in, whichever entry it was loaded through: the module,
/// its host and the instance live as long as this. [main-thread]
class CliPlugin {
public:
    virtual ~CliPlugin() = default;

    /// The parameter's id (as the render job names it) by name or decimal id.
    [[nodiscard]] virtual std::optional<std::uint32_t> findParam(const std::string& nameOrId) const = 0;
    /// Reads `text` as the parameter's value and keeps it for `applySettings`; false when it is refused.
    virtual bool addSetting(std::uint32_t paramId, const std::string& text) = 0;
    /// Hands the kept settings to the plug-in, before anything is rendered.
    virtual void applySettings() = 0;
    virtual bool loadState(std::span<const std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> saveState() = 0;
    /// Renders offline from now on; false when the plug-in cannot.
    virtual bool setOffline() = 0;
    virtual kit::Result<Stereo> render(const RenderJob& job) = 0;
    /// The instance when loaded through the CLAP entry, else null.
    [[nodiscard]] virtual Instance* clapInstance() noexcept { return nullptr; }
};

/// The plug-in that the options name, loaded through the CLAP entry or, with --vst3, through the VST3 entry
/// points. Errors are those of loading the module and creating the plug-in, and "MODULE lists no plug-in".
kit::Result<std::unique_ptr<CliPlugin>> loadCliPlugin(const CliOptions& options);

} // namespace testhost
