// Maps whose lumps were damaged at random go through load, nodes and write
// without a crash or a stray memory access: each either is written or stops
// with one of the program's own failure messages.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "support/map_builder.h"
#include "support/sample_maps.h"

namespace brennic::test {
namespace {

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
        for (int n = 1 + int(random() % 8); n > 0; --n)
          lump.data[pick(lump.data.size())] = uint8_t(random());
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
