// Comparing an output archive with its input where the driver promises
// identity: every lump that belongs to no map. Map lumps are rebuilt, so
// they are left to the tests of the stages that rebuild them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/wad_builder.h"
#include "wad/wad_reader.h"

namespace brennic::test {

// The lumps of the archive that lie outside every map, in archive order.
inline std::vector<Lump> LumpsOutsideMaps(const std::string& path) {
  ReadWad wad = ReadWadFile(path);
  WadReader reader(path);
  std::vector<Lump> lumps;
  for (int i = 0; i < reader.LumpCount() && size_t(i) < wad.lumps.size();) {
    if (reader.StartsMap(i)) {
      i = reader.EndOfMap(i);
    } else {
      lumps.push_back(wad.lumps[size_t(i)]);
      ++i;
    }
  }
  return lumps;
}

inline std::vector<std::string> LumpNames(const std::vector<Lump>& lumps) {
  std::vector<std::string> names;
  for (const Lump& l : lumps) names.push_back(l.name);
  return names;
}

// Same lumps outside the maps, in the same order, byte for byte.
inline void ExpectSameOutsideMaps(const std::string& input, const std::string& output) {
  const std::vector<Lump> in = LumpsOutsideMaps(input), out = LumpsOutsideMaps(output);
  ASSERT_EQ(LumpNames(in), LumpNames(out));
  for (size_t i = 0; i < in.size(); ++i)
    EXPECT_TRUE(in[i].data == out[i].data) << "lump " << i << " " << in[i].name << " differs";
}

}  // namespace brennic::test
