/*
 * Builds UDMF maps with extreme planes, light values and 3D floor set-ups, and bakes maps with
 * their console output captured. The rooms are drawn with a MapBuilder, converted by UdmfFromMap
 * and then changed key by key, since values such as nan or 1e400 exist only as UDMF text.
 * HostileBakeMaps combines the smaller builders into one list.
 */
#include "support/hostile_maps.h"

#include "support/map_builder.h"

namespace brennic::test {

UdmfBuilder LitRoom() {
  MapBuilder m;
  m.Room(0, 0, 512, 512);
  m.Thing({256, 256});
  UdmfBuilder udmf = UdmfFromMap(m);
  udmf.Nth("thing", 0).Set("lightdistance", "300").Set("height", "64");
  return udmf;
}

void SetPlane(UdmfBlock& sector, const std::string& prefix, const std::vector<std::string>& abcd) {
  const char* names[4] = {"a", "b", "c", "d"};
  for (size_t k = 0; k < 4; ++k) sector.Set(prefix + names[k], abcd[k]);
}

UdmfBuilder ThreeDFloorRooms(int lines, bool ownTarget) {
  MapBuilder m;
  const int room = m.Room(0, 0, 512, 512);
  const int control = m.Room(1024, 0, 1280, 256, {32, 64});
  m.Thing({256, 256});
  UdmfBuilder udmf = UdmfFromMap(m, "\"Hexen\"");  // a namespace with line specials
  udmf.Nth("thing", 0).Set("lightdistance", "300").Set("height", "96");
  udmf.Nth("sector", room).Set("id", "7");
  if (ownTarget) udmf.Nth("sector", control).Set("id", "7");
  if (lines > 0) udmf.Nth("linedef", 4).Set("special", "160").Set("arg0", "7").Set("arg3", "1");
  for (int k = 1; k < lines; ++k) {
    // Lines of no length are dropped by the cleanup: each gets its own spot.
    const std::string x = std::to_string(1100 + k % 100);
    // k = 1 runs from (1101, 100) to (1101, 101) and k = 100 from (1100, 101) to (1100, 102), so
    // no two lines cover the same stretch.
    udmf.Add("vertex").Set("x", x).Set("y", std::to_string(100 + k / 100));
    udmf.Add("vertex").Set("x", x).Set("y", std::to_string(101 + k / 100));
    udmf.Add("sidedef").Set("sector", std::to_string(control)).Set("texturemiddle", "\"-\"");
    // Counted after both vertices are added, so the new line takes the last two.
    const int vertices = udmf.Count("vertex");
    udmf.Add("linedef")
        .Set("v1", std::to_string(vertices - 2))
        .Set("v2", std::to_string(vertices - 1))
        .Set("sidefront", std::to_string(udmf.Count("sidedef") - 1))
        .Set("special", "160")
        .Set("arg0", "7")
        .Set("arg3", "1");
  }
  return udmf;
}

UdmfBuilder TallRoom() {
  MapBuilder m;
  m.Room(-15000, -15000, 15000, 15000, {-32768, 32767});
  return UdmfFromMap(m);
}

UdmfBuilder SliverSectors(int count) {
  MapBuilder m;
  for (int k = 0; k < count; ++k) {
    const int x = -16000 + 16 * k;  // 8 units apart
    m.Polygon({{x, -4000}, {x + 8000, 4000}, {x + 8008, 4000}, {x + 8, -4000}});
  }
  return UdmfFromMap(m);
}

std::string BakeQuietly(LightmapBaker& baker, const MapData& map, int32_t sampleSize,
                        int32_t pageSize, Settings settings) {
  settings.lightmapSampleSize = sampleSize;
  settings.lightmapSize = pageSize;
  StdoutCapture capture;
  baker.Bake(map, settings);
  return capture.Take();
}

std::vector<UdmfBuilder> HostileBakeMaps() {
  std::vector<UdmfBuilder> maps;
  auto room = [&](const std::string& prefix, const std::vector<std::string>& abcd) {
    UdmfBuilder udmf = LitRoom();
    UdmfBlock& sector = udmf.Nth("sector", 0);
    if (!prefix.empty()) SetPlane(sector, prefix, abcd);
    sector.Set("lightcolorfloor", "65280").Set("lightdistancefloor", "200");
    maps.push_back(udmf);
    // The pointer holds only until the next push_back may move the vector's elements, so each
    // caller uses it within the same statement.
    return &maps.back();
  };
  room("floorplane_", {"0", "1", "0.000001", "0"});         // a glowing floor cut forever
  room("floorplane_", {"0", "1", "0.0001", "0"});           // into 10 M pieces
  room("ceilingplane_", {"1000000000", "0", "-1", "128"});  // walls 1e11 units tall
  room("floorplane_", {"0", "0", "0", "0"});
  // With c at 0 the plane stands upright (0.5x = 100, so x = 200) and no height can be solved from
  // it.
  room("ceilingplane_", {"0.5", "0", "0", "-100"});
  room("floorplane_", {"1e19", "0", "1", "0"});
  room("floorplane_", {"0", "1", "0.01", "0"});  // steep, but a map can hold it
  room("", {})->Nth("thing", 0).Set("lightinnerangle", "nan");
  // 1e400 is beyond the range of a double, whose largest value is about 1.8e308.
  room("", {})->Nth("thing", 0).Set("lightcolor", "255").Set("lightintensity", "1e400");
  room("", {})->Nth("thing", 0).Set("lightintensity", "1e9");
  room("", {})->Nth("linedef", 2).Set("lightdistance", "200").Set("lightintensity", "1e38");
  UdmfBuilder control = ThreeDFloorRooms(1);
  SetPlane(control.Nth("sector", 1), "ceilingplane_", {"0", "0", "0", "0"});
  maps.push_back(control);
  maps.push_back(ThreeDFloorRooms(40));
  // The control room has the target tag too, so its line names its own sector as a target.
  maps.push_back(ThreeDFloorRooms(1, true));
  return maps;
}

}  // namespace brennic::test
