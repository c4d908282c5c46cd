#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit::ui {

/// The brand word and what follows it in the editor's credit lines (the help card, the header).
inline constexpr std::string_view brandWord = "ZENTU";
inline constexpr std::string_view makerCredit = "audio tools";

/// The header draws the credit line in "mono" 9 between the logo and the preset bar: 28 characters fill
/// those 182 units, and a longer line would run under the bar.
inline constexpr std::size_t creditMaxLength = 28;
static_assert(brandWord.size() + 1 + makerCredit.size() <= creditMaxLength);

/// The credit line for a plug-in of that vendor: none for "qov", else the brand word and the maker's credit.
[[nodiscard]] inline std::string creditLine(std::string_view vendor) {
    if (vendor == "qov") {
        return {};
    }
    std::string line(brandWord);
    line += ' ';
    line += makerCredit;
    return line;
}

} // namespace kit::ui
