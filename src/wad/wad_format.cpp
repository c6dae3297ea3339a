// Lump-name helpers shared by the reader, the writer and the map code.
#include "wad/wad_format.h"

#include <cstring>

#include "base/text.h"

namespace brennic {

// A full 8-character name has no NUL, so the scan stops at 8 by itself.
std::string LumpNameText(const char (&name)[8]) {
  size_t n = 0;
  while (n < 8 && name[n] != '\0') ++n;
  return std::string(name, n);
}

// Cutting both sides first makes the field "MAP01\0\0\0" equal to the literal "MAP01".
static std::string_view Cut(std::string_view s) {
  s = s.substr(0, std::min<size_t>(s.size(), 8));
  auto nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

bool LumpNamesEqual(std::string_view a, std::string_view b) {
  a = Cut(a);
  b = Cut(b);
  return EqualsNoCase(a, b);
}

void SetLumpName(char (&field)[8], std::string_view name) {
  std::memset(field, 0, 8);
  // Eight or more characters fill the field and leave no terminating NUL.
  std::memcpy(field, name.data(), std::min<size_t>(name.size(), 8));
}

}  // namespace brennic
