// make_lit_wad IN.wad OUT.wad MAP...: converts binary Doom maps of a real
// archive to UDMF and gives them light keys, so that the bake has real maps
// with lights to work on (benchmarks, byte-identity checks, pictures).
//
// Lamps, candles, torches and burning barrels become point lights; liquid
// floors and light-panel ceilings glow; lines with a light texture glow. The
// rules depend only on thing types and texture names, so the same input
// always gives the same archive.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/text.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"
#include "wad/wad_reader.h"

namespace {

using brennic::test::UdmfBlock;
using brennic::test::UdmfBuilder;

struct ThingLightRule {
  int type;
  int color;  // 0xRRGGBB, written as a decimal integer
  const char* intensity;
  int distance;
  int height;
};

// Doom's light-giving decorations, which Freedoom keeps at the same numbers.
constexpr ThingLightRule kThingLights[] = {
    {2028, 0xFFFFCC, "1.0", 320, 56},  // floor lamp
    {85, 0xCCDDFF, "1.0", 320, 64},    // tall technical lamp
    {86, 0xCCDDFF, "0.8", 256, 40},    // short technical lamp
    {34, 0xFFCC88, "0.6", 96, 16},     // candle
    {35, 0xFFCC88, "0.9", 192, 48},    // candelabra
    {44, 0x6688FF, "1.0", 256, 64},    // tall blue torch
    {45, 0x66FF66, "1.0", 256, 64},    // tall green torch
    {46, 0xFF6644, "1.0", 256, 64},    // tall red torch
    {55, 0x6688FF, "0.8", 192, 40},    // short blue torch
    {56, 0x66FF66, "0.8", 192, 40},    // short green torch
    {57, 0xFF6644, "0.8", 192, 40},    // short red torch
    {70, 0xFF9944, "0.9", 256, 32},    // burning barrel
};

struct FlatLightRule {
  const char* prefix;
  int color;
  const char* intensity;
  int distance;
};

constexpr FlatLightRule kFloorLights[] = {
    {"NUKAGE", 0x66FF44, "1.0", 128},  {"LAVA", 0xFF5522, "1.0", 160},
    {"FWATER", 0x4488FF, "0.5", 96},   {"BLOOD", 0xFF2222, "0.6", 96},
    {"SLIME09", 0xFF6622, "0.8", 128}, {"SLIME1", 0xFF6622, "0.8", 128},
    {"SLIME0", 0xCC8844, "0.5", 96},
};
constexpr FlatLightRule kCeilingLights[] = {
    {"TLITE", 0xFFF4E0, "0.8", 192},
    {"GRNLITE", 0xAAFFAA, "0.8", 160},
    {"FLOOR1_7", 0xFFF4E0, "0.6", 128},
};
constexpr FlatLightRule kWallLights[] = {
    {"LITE", 0xDDEEFF, "0.7", 128},
    {"TEKLITE", 0xDDEEFF, "0.7", 128},
};

// The value of `key` without its quotation marks, empty when absent.
std::string Value(const UdmfBlock& block, const std::string& key) {
  for (const auto& [k, v] : block.keys)
    if (k == key) return v.size() >= 2 && v.front() == '"' ? v.substr(1, v.size() - 2) : v;
  return {};
}

const FlatLightRule* Match(const std::string& name, const FlatLightRule* rules, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (name.rfind(rules[i].prefix, 0) == 0) return &rules[i];
  return nullptr;
}

template <size_t N>
const FlatLightRule* Match(const std::string& name, const FlatLightRule (&rules)[N]) {
  return Match(name, rules, N);
}

struct Added {
  int things = 0, floors = 0, ceilings = 0, lines = 0;
};

void LightThings(UdmfBuilder& map, Added& added) {
  for (UdmfBlock& block : map.blocks) {
    if (block.kind != "thing") continue;
    const int type = std::atoi(Value(block, "type").c_str());
    for (const ThingLightRule& rule : kThingLights) {
      if (rule.type != type) continue;
      block.Set("lightcolor", std::to_string(rule.color))
          .Set("lightintensity", rule.intensity)
          .Set("lightdistance", std::to_string(rule.distance) + ".0")
          .Set("height", std::to_string(rule.height) + ".0");
      ++added.things;
    }
  }
}

void LightFlats(UdmfBuilder& map, Added& added) {
  for (UdmfBlock& block : map.blocks) {
    if (block.kind != "sector") continue;
    if (const FlatLightRule* r = Match(Value(block, "texturefloor"), kFloorLights)) {
      block.Set("lightcolorfloor", std::to_string(r->color))
          .Set("lightintensityfloor", r->intensity)
          .Set("lightdistancefloor", std::to_string(r->distance) + ".0");
      ++added.floors;
    }
    if (const FlatLightRule* r = Match(Value(block, "textureceiling"), kCeilingLights)) {
      block.Set("lightcolorceiling", std::to_string(r->color))
          .Set("lightintensityceiling", r->intensity)
          .Set("lightdistanceceiling", std::to_string(r->distance) + ".0");
      ++added.ceilings;
    }
  }
}

// A line glows when one of its sides shows a light texture.
void LightWalls(UdmfBuilder& map, Added& added) {
  std::vector<const UdmfBlock*> sides;
  for (const UdmfBlock& block : map.blocks)
    if (block.kind == "sidedef") sides.push_back(&block);
  auto glowing = [&](const std::string& ref) -> const FlatLightRule* {
    const int s = ref.empty() ? -1 : std::atoi(ref.c_str());
    if (s < 0 || size_t(s) >= sides.size()) return nullptr;
    for (const char* key : {"texturemiddle", "texturetop", "texturebottom"})
      if (const FlatLightRule* r = Match(Value(*sides[size_t(s)], key), kWallLights)) return r;
    return nullptr;
  };
  for (UdmfBlock& block : map.blocks) {
    if (block.kind != "linedef") continue;
    const FlatLightRule* r = glowing(Value(block, "sidefront"));
    if (!r) r = glowing(Value(block, "sideback"));
    if (!r) continue;
    block.Set("lightcolor", std::to_string(r->color))
        .Set("lightintensity", r->intensity)
        .Set("lightdistance", std::to_string(r->distance) + ".0");
    ++added.lines;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brennic;
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_lit_wad IN.wad OUT.wad MAP...\n");
    return 2;
  }
  try {
    WadReader reader(argv[1]);
    test::WadBuilder out;
    for (int a = 3; a < argc; ++a) {
      int marker = -1;
      for (int i = 0; i < reader.LumpCount() && marker < 0; ++i)
        if (reader.StartsMap(i) && EqualsNoCase(reader.EntryName(i), argv[a])) marker = i;
      if (marker < 0) {
        std::fprintf(stderr, "make_lit_wad: %s has no map %s\n", argv[1], argv[a]);
        return 1;
      }
      UdmfBuilder map = test::UdmfFromDoomMap(reader, marker);
      Added added;
      LightThings(map, added);
      LightFlats(map, added);
      LightWalls(map, added);
      out.Add(map.Lumps(reader.EntryName(marker)));
      std::printf("%s: thing lights=%d glowing floors=%d ceilings=%d lines=%d\n",
                  reader.EntryName(marker).c_str(), added.things, added.floors, added.ceilings,
                  added.lines);
    }
    out.WriteTo(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_lit_wad: %s\n", e.what());
    return 1;
  }
  return 0;
}
