// Names and keys compared the way the formats compare them.
#pragma once

#include <string_view>

namespace brennic {

// ASCII letters only, whatever the locale: lump names, map names and UDMF
// keys are ASCII, and a byte above 127 matches only itself.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace brennic
