// A hash of everything the node step hands out for one map (vertices, GL
// segs, leaves, nodes, field by field), so that a change to the builder can
// be held against the trees it built before, byte for byte.
#pragma once

#include <cstdint>

#include "map/map_data.h"

namespace brennic::test {

uint64_t NodeStepDigest(const MapData& map);

}  // namespace brennic::test
