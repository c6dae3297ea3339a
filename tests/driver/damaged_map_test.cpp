// Maps whose lumps were damaged at random go through load, nodes and write
// without a crash or a stray memory access: each either is written or stops
// with one of the program's own failure messages.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "support/map_builder.h"

namespace brennic::test {
namespace {

// Three rooms, a door sector between two of them, a pillar, things.
MapBuilder ThreeRooms() {
  MapBuilder m;
  m.Room(0, 0, 512, 512);
  m.Room(640, 0, 1024, 384, {16, 144});
  m.Room(0, 640, 384, 1024, {-8, 120});
  int door = m.Sector({0, 0});
  int hall = 0;
  int a = m.Vertex(512, 192), b = m.Vertex(512, 320), c = m.Vertex(640, 320),
      d = m.Vertex(640, 192);
  m.Line(a, b, m.Side(door), m.Side(hall));
  m.Line(b, c, m.Side(door));
  m.Line(c, d, m.Side(door), m.Side(1));
  m.Line(d, a, m.Side(door));
  m.Polygon({{200, 200}, {300, 200}, {300, 300}, {200, 300}}, {0, 128});
  m.Thing({64, 64});
  m.Thing({700, 100, 90, 3001});
  m.Thing({100, 700, 180, 3000});
  return m;
}

void Damage(std::vector<Lump>& lumps, std::mt19937& random) {
  auto pick = [&](size_t n) { return size_t(random() % n); };
  for (int hits = 1 + int(random() % 6); hits > 0; --hits) {
    Lump& lump = lumps[1 + pick(lumps.size() - 1)];
    if (lump.data.empty()) continue;
    switch (random() % 4) {
      case 0:  // cut the lump short
        lump.data.resize(pick(lump.data.size()));
        break;
      case 1:  // a 16-bit field set to an extreme
        if (lump.data.size() >= 2) {
          size_t at = pick(lump.data.size() - 1) & ~size_t(1);
          uint16_t values[] = {0x0000, 0x7FFF, 0x8000, 0xFFFF, 0xFFFE};
          uint16_t v = values[pick(5)];
          lump.data[at] = uint8_t(v);
          lump.data[at + 1] = uint8_t(v >> 8);
        }
        break;
      default:  // random bytes
        for (int n = 1 + int(random() % 8); n > 0; --n) lump.data[pick(lump.data.size())] = uint8_t(random());
    }
  }
}

TEST(DamagedMaps, AreWrittenOrStopWithAMessage) {
  std::mt19937 random(20261222);
  const MapBuilder map = ThreeRooms();
  int written = 0, stopped = 0;
  for (int round = 0; round < 400; ++round) {
    bool hexen = round % 2 == 1;
    std::vector<Lump> lumps = hexen ? map.HexenLumps() : map.DoomLumps();
    Damage(lumps, random);
    SCOPED_TRACE("round " + std::to_string(round));
    testing::internal::CaptureStderr();
    try {
      WrittenMap w = WriteFixture(lumps);
      EXPECT_FALSE(w.wad.lumps.empty());
      ++written;
    } catch (const std::runtime_error& e) {
      EXPECT_STRNE(e.what(), "");
      ++stopped;
    }
    testing::internal::GetCapturedStderr();
  }
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace brennic::test
