// Small maps that several suites and the fuzz seeds share: three rooms
// with a door sector, and a Hexen map with a polyobject.
#pragma once

#include "support/map_builder.h"

namespace brennic::test {

// Three rooms, a door sector between two of them, a pillar, things.
MapBuilder ThreeRooms();

// A big room holding a diamond container sector and a pillar on the line
// x = 611 that runs through the container's corners (the best partition
// were the container not kept whole); a storage room with the polyobject,
// started by line special 1. Side 0 is used by no line. Every side's middle
// texture names the side, so that it can be followed through pruning.
MapBuilder PolyobjectMap();

}  // namespace brennic::test
