// The dropped bake of a binary map: it prints exactly the lines of the full
// bake that traces every ray (scene lines, light counts, pass headers, the
// three counts and every progress line) on real Doom maps and on real
// geometry in the Hexen layout, with plain and jittered samples, and keeps no
// page, texel or cell sample.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "driver/map_processor.h"
#include "lightmap/prepare_lighting.h"
#include "support/lit_map.h"
#include "support/map_builder.h"
#include "support/run_program.h"
#include "support/sample_maps.h"
#include "support/wad_builder.h"
#include "wad/bytes.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

struct BakeRun {
  std::string console;  // the map's lines, from its load to the end of the bake
  std::unique_ptr<LightmapBaker> baker;
};

// The map at `marker` loaded, given its nodes and baked as the driver bakes
// it (its format decides whether the result is kept).
BakeRun DriverBake(const std::string& wad, int marker, Settings settings) {
  WadReader reader(wad);
  MapProcessor processor(reader, marker);
  ConsoleBuffer buffer;
  testing::internal::CaptureStderr();  // the node builder's progress
  {
    ConsoleCapture route(&buffer);
    processor.LoadMap(settings);
    processor.RunNodeStep(settings);
    processor.RunLightmapStep(settings);
  }
  testing::internal::GetCapturedStderr();
  return {buffer.text, std::move(processor.Baker)};
}

// The reference: the same steps with the full bake, kept, and every sun ray
// traced.
BakeRun ReferenceBake(const std::string& wad, int marker, Settings settings) {
  WadReader reader(wad);
  MapProcessor processor(reader, marker);
  auto baker = std::make_unique<LightmapBaker>();
  baker->cullLights = false;
  ConsoleBuffer buffer;
  testing::internal::CaptureStderr();
  {
    ConsoleCapture route(&buffer);
    processor.LoadMap(settings);
    processor.RunNodeStep(settings);
    PrepareLighting(processor.Map);
    baker->Bake(processor.Map, settings);
  }
  testing::internal::GetCapturedStderr();
  return {buffer.text, std::move(baker)};
}

int MarkerOf(const std::string& wad, const std::string& map) {
  WadReader reader(wad);
  for (int i = 0; i < reader.LumpCount(); ++i)
    if (reader.EntryName(i) == map && reader.StartsMap(i)) return i;
  ADD_FAILURE() << "no " << map << " in " << wad;
  return 0;
}

std::vector<Lump> MapLumps(const std::string& wad, int marker) {
  WadReader reader(wad);
  std::vector<Lump> lumps{{reader.EntryName(marker), {}}};
  for (int i = marker + 1; i < reader.EndOfMap(marker); ++i)
    lumps.push_back({reader.EntryName(i), reader.ReadLump(i)});
  return lumps;
}

// A Doom-layout map rewritten in the Hexen layout: things and lines take the
// longer records, with no specials, and a BEHAVIOR lump marks the layout.
// Thing types that Hexen reads as polyobject spots become type 1.
std::vector<Lump> HexenLayout(const std::vector<Lump>& doom) {
  std::vector<Lump> hexen;
  for (const Lump& lump : doom) {
    Lump out{lump.name, {}};
    if (lump.name == "THINGS") {
      for (size_t at = 0; at + 10 <= lump.data.size(); at += 10) {
        const uint8_t* t = &lump.data[at];
        uint16_t type = ReadU16(t + 6);
        if (type >= 3000 && type <= 3002) type = 1;
        Bytes record(20, 0);
        PutU16(&record[2], ReadU16(t));      // x
        PutU16(&record[4], ReadU16(t + 2));  // y
        PutU16(&record[8], ReadU16(t + 4));  // angle
        PutU16(&record[10], type);
        PutU16(&record[12], ReadU16(t + 8));  // flags
        out.data.insert(out.data.end(), record.begin(), record.end());
      }
    } else if (lump.name == "LINEDEFS") {
      for (size_t at = 0; at + 14 <= lump.data.size(); at += 14) {
        const uint8_t* l = &lump.data[at];
        Bytes record(16, 0);
        PutU16(&record[0], ReadU16(l));        // v1
        PutU16(&record[2], ReadU16(l + 2));    // v2
        PutU16(&record[4], ReadU16(l + 4));    // flags
        PutU16(&record[12], ReadU16(l + 10));  // front side
        PutU16(&record[14], ReadU16(l + 12));  // back side
        out.data.insert(out.data.end(), record.begin(), record.end());
      }
    } else if (lump.name == "BEHAVIOR") {
      continue;
    } else {
      out.data = lump.data;
    }
    hexen.push_back(std::move(out));
  }
  hexen.push_back({"BEHAVIOR", {}});
  return hexen;
}

struct Case {
  const char* label;
  std::string wad;
  int marker;
  std::vector<std::string> options;  // -M and -Q values
};

Settings SettingsOf(const std::vector<std::string>& options) {
  Settings settings;
  for (size_t i = 0; i + 1 < options.size(); i += 2) {
    if (options[i] == "-M") settings.multisample = std::stoi(options[i + 1]);
    if (options[i] == "-Q") settings.lightmapSampleSize = std::stoi(options[i + 1]);
  }
  return settings;
}

// The first line (progress lines included) where two consoles differ.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t start = 0;
  while (start < a.size() && start < b.size()) {
    size_t endA = a.find_first_of("\r\n", start), endB = b.find_first_of("\r\n", start);
    std::string lineA = a.substr(start, endA - start), lineB = b.substr(start, endB - start);
    if (lineA != lineB || endA != endB) return "\"" + lineA + "\" against \"" + lineB + "\"";
    if (endA == std::string::npos) return "";
    start = endA + 1;
  }
  return a.size() == b.size() ? "" : "one console is longer";
}

int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(DroppedBake, PrintsTheLinesOfTheFullBake) {
  TempDir dir;
  const std::string doom1 = FreedoomWad("freedoom1.wad"), doom2 = FreedoomWad("freedoom2.wad");
  const std::string freedm = FreedoomWad("freedm.wad");
  const std::string hexen = dir.File("hexen.wad");
  WadBuilder()
      .Add(HexenLayout(MapLumps(doom2, MarkerOf(doom2, "MAP01"))))
      .Add(PolyobjectMap().HexenLumps("MAP02"))
      .WriteTo(hexen);
  const std::vector<Case> cases = {
      {"freedoom1 E1M1", doom1, MarkerOf(doom1, "E1M1"), {}},
      {"freedoom2 MAP02 jittered", doom2, MarkerOf(doom2, "MAP02"), {"-M", "3", "-Q", "32"}},
      {"freedm MAP01", freedm, MarkerOf(freedm, "MAP01"), {"-Q", "16"}},
      // Its jittered samples reach sky triangles that its texel centres miss.
      {"freedm MAP14 jittered", freedm, MarkerOf(freedm, "MAP14"), {"-M", "3", "-Q", "32"}},
      {"freedoom2 MAP01 in the Hexen layout", hexen, 0, {"-Q", "16"}},
      {"Hexen polyobject map jittered", hexen, MarkerOf(hexen, "MAP02"), {"-M", "3"}},
  };
  int sunlit = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Settings settings = SettingsOf(c.options);
    BakeRun dropped = DriverBake(c.wad, c.marker, settings);
    BakeRun full = ReferenceBake(c.wad, c.marker, settings);
    ASSERT_TRUE(dropped.baker && full.baker);
    EXPECT_FALSE(dropped.baker->keepResult) << "a binary map's bake is dropped";
    EXPECT_EQ(Count(dropped.console, "Texels traced: "), 2);
    EXPECT_TRUE(dropped.console == full.console)
        << "dropped against full: " << FirstDifference(dropped.console, full.console);
    sunlit += full.baker->Timings().texelsTraced > 0;

    const LightmapBaker& kept = *dropped.baker;
    EXPECT_TRUE(kept.Result().pages.empty());
    EXPECT_TRUE(kept.Indirect().empty());
    for (const LightCell& cell : kept.Result().cells) ASSERT_TRUE(cell.samples.empty());
    EXPECT_FALSE(full.baker->Result().pages.empty());
  }
  EXPECT_GT(sunlit, 0) << "some map is lit by the sun, so the counts are not all 0";
}

// A real map with a glowing floor in every third sector and a glowing
// ceiling in every fifth: hundreds of emitters, most of them out of reach of
// any one point. Leaving out the emitters and sun rays that cannot reach a
// point gives the bake that tries them all, texel for texel.
TEST(CulledLights, BakeLikeTheBakeThatTriesEveryLight) {
  WadReader doom2(FreedoomWad("freedoom2.wad"));
  LitMap lit = LightArchiveMap(doom2, MarkerOf(FreedoomWad("freedoom2.wad"), "MAP01"));
  MapData& map = lit.map;
  map.SurfaceLights.push_back({96, 1.0f, 1.0f, 0.8f, 0.5f});
  map.SurfaceLights.push_back({200, 0.6f, 0.4f, 0.6f, 1.0f});
  for (size_t n = 0; n < map.SectorList.size(); ++n) {
    if (n % 3 == 0) map.SectorList[n].floorLight = 0;
    if (n % 5 == 0) map.SectorList[n].ceilingLight = 1;
  }
  Settings settings;
  settings.lightmapSampleSize = 32;
  settings.multisample = 2;
  LightmapBaker culled, every;
  every.cullLights = false;
  std::string culledOut, everyOut;
  for (auto [baker, out] : {std::pair{&culled, &culledOut}, std::pair{&every, &everyOut}}) {
    ConsoleBuffer buffer;
    {
      ConsoleCapture route(&buffer);
      baker->Bake(map, settings);
    }
    *out = buffer.text;
  }
  EXPECT_GT(culled.Emitters().size(), 100u);
  EXPECT_TRUE(culledOut == everyOut) << FirstDifference(culledOut, everyOut);
  ASSERT_EQ(culled.Result().pages.size(), every.Result().pages.size());
  for (size_t p = 0; p < culled.Result().pages.size(); ++p)
    EXPECT_TRUE(culled.Result().pages[p] == every.Result().pages[p]) << "page " << p;
  ASSERT_EQ(culled.Result().cells.size(), every.Result().cells.size());
  for (size_t c = 0; c < culled.Result().cells.size(); ++c)
    ASSERT_TRUE(culled.Result().cells[c].samples == every.Result().cells[c].samples)
        << "cell " << c;
}

}  // namespace
}  // namespace brennic::test
