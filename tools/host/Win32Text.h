#pragma once

#include <string>
#include <string_view>

namespace testhost {

/// UTF-8 to UTF-16 and back, for the Windows calls that take wide text. Invalid UTF-8 gives an empty text.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

} // namespace testhost
