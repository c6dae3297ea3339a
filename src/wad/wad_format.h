// The WAD archive's on-disk records and the lump-name tables that decide
// where a map or a GL lump set starts and ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brennic {

struct WadHeader {
  char identification[4];
  int32_t numLumps;
  int32_t directoryOffset;
};
static_assert(sizeof(WadHeader) == 12);

struct LumpEntry {
  int32_t offset;
  int32_t size;
  char name[8];
};
static_assert(sizeof(LumpEntry) == 16);

struct MapLumpName {
  const char* name;
  bool required;
};

inline constexpr std::array<MapLumpName, 12> MapMarkerNames = {{
    {"THINGS", true},
    {"LINEDEFS", true},
    {"SIDEDEFS", true},
    {"VERTEXES", true},
    {"SEGS", false},
    {"SSECTORS", false},
    {"NODES", false},
    {"SECTORS", true},
    {"REJECT", false},
    {"BLOCKMAP", false},
    {"BEHAVIOR", false},
    {"SCRIPTS", false},
}};

inline constexpr std::array<const char*, 5> GLLumpNames = {"GL_VERT", "GL_SEGS", "GL_SSECT",
                                                           "GL_NODES", "GL_PVS"};

// A lump name as text: cut at the first NUL, at most 8 characters.
std::string LumpNameText(const char (&name)[8]);
// Case-insensitive comparison over at most 8 characters, stopping at NUL.
bool LumpNamesEqual(std::string_view a, std::string_view b);
// Copies a name into an 8-byte field with NUL padding (longer names are cut).
void SetLumpName(char (&field)[8], std::string_view name);

}  // namespace brennic
