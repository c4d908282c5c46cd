#pragma once

// The host's locale set to German, with its decimal comma, for one scope: what a host in such a country does
// to the plug-in's whole process.

#include <clocale>
#include <string>

namespace stress {

class CommaLocale {
public:
    CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "de-DE"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                active_ = true;
                return;
            }
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    /// False when the machine has no such locale.
    [[nodiscard]] bool active() const noexcept { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

} // namespace stress
