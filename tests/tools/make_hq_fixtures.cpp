// make_hq_fixtures OUT.wad: small UDMF maps that each show a fault of the
// default bake which -H mends, for the README's pictures:
//   MAP01  a sunlit court with a doorway into a room that only the bounce
//          lights (black wedges and shafts in the default bake);
//   MAP02  a lit room and a dark one behind a 2-unit wall (light leaks);
//   MAP03  two sky courts of different heights joined by a textured upper
//          wall (a shadow band where the game shows sky).
#include <cstdio>
#include <exception>
#include <vector>

#include "support/rectangle_map.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"

namespace {

using namespace brennic::test;

constexpr const char* kSky = "F_SKY1";

UdmfBuilder CourtAndRoom() {
  return UdmfFromMap(RectangleMap({{0, 0, 512, 512, {0, 256, "FLOOR4_8", kSky}},
                                   {512, 224, 528, 288, {0, 96}},
                                   {528, 0, 784, 512, {0, 128}}}));
}

UdmfBuilder RoomsBehindAThinWall() {
  MapBuilder m = RectangleMap({{0, 0, 256, 256, {0, 128}}, {258, 0, 514, 256, {0, 128}}});
  m.Thing({128, 128});
  UdmfBuilder b = UdmfFromMap(m);
  b.Nth("thing", 0)
      .Set("lightcolor", "16777215")
      .Set("lightintensity", "1.0")
      .Set("lightdistance", "400")
      .Set("height", "64");
  return b;
}

UdmfBuilder TwoSkyCourts() {
  return UdmfFromMap(RectangleMap({{0, 0, 512, 512, {0, 512, "FLOOR4_8", kSky}},
                                   {512, 0, 1024, 512, {0, 256, "FLOOR4_8", kSky}}}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_hq_fixtures OUT.wad\n");
    return 2;
  }
  try {
    WadBuilder wad;
    wad.Add(CourtAndRoom().Lumps("MAP01"));
    wad.Add(RoomsBehindAThinWall().Lumps("MAP02"));
    wad.Add(TwoSkyCourts().Lumps("MAP03"));
    wad.WriteTo(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_hq_fixtures: %s\n", e.what());
    return 20;
  }
  return 0;
}
