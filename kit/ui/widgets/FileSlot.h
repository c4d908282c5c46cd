#pragma once

#include "kit/Result.h"
#include "kit/ui/Widget.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kit::ui {

class View;

/// True when the file name's extension (from its last '.' on; "." and ".." have none) matches one of the
/// ';'-separated patterns, compared in lower case: "*.wav" takes "Kick.WAV", "*." and "*.*" take any
/// extension, and nothing takes a name without one.
[[nodiscard]] bool extensionMatches(const std::filesystem::path& path, std::string_view patterns);

/// [main-thread] A place for one file of the project: it reads the label and "DROP OR CLICK" while empty,
/// the file's name once one is loaded, and the last failure in red. A click opens the file dialog, and one
/// dropped file of a matching type loads without it. What the file becomes is the owner's business: it
/// names the current file and loads a path.
class FileSlot : public Widget {
public:
    /// The current file's name, empty when there is none.
    using NameFunction = std::function<std::string()>;
    /// Loads the file; the message says why it could not.
    using LoadFunction = std::function<Result<void>(const std::filesystem::path&)>;

    FileSlot(View& view, Rect rect, std::string label, FileFilter filter, NameFunction name,
             LoadFunction load);
    ~FileSlot() override;

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;
    [[nodiscard]] bool acceptsFiles(std::span<const std::filesystem::path> paths) const override;
    void dropFiles(std::span<const std::filesystem::path> paths) override;

private:
    View& view_;
    std::string label_;
    FileFilter filter_;
    NameFunction name_;
    LoadFunction load_;
    // Shared with a pending dialog's callback, which may answer after this widget was rebuilt away.
    std::shared_ptr<std::string> error_ = std::make_shared<std::string>();
};

} // namespace kit::ui
