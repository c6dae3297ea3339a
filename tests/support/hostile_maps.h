// Small UDMF maps that once broke the bake (NaN in the lump, endless cuts,
// overlapping rectangles, unbounded memory), for the bake's tests, its fuzz
// seeds and the before/after measurements.
#pragma once

#include <string>
#include <vector>

#include "lightmap/lightmap_baker.h"
#include "map/settings.h"
#include "support/udmf_builder.h"

namespace brennic::test {

// A 512-unit room, floor 0, ceiling 128, with a thing light (distance 300,
// 64 units up) in the middle.
UdmfBuilder LitRoom();

// Sets <prefix>a .. <prefix>d ("floorplane_" or "ceilingplane_").
void SetPlane(UdmfBlock& sector, const std::string& prefix, const std::vector<std::string>& abcd);

// A room (sector 0, id 7) and a control room (sector 1, floor 32, ceiling
// 64) far from it, in the Hexen namespace. `lines` lines name the control
// room as a 3D floor of tag 7: the first is the control room's own wall
// (line 4), the others short lines inside it. With `ownTarget` the control
// room carries tag 7 too.
UdmfBuilder ThreeDFloorRooms(int lines, bool ownTarget = false);

// A room 30,000 units square from floor -32768 to ceiling 32767: 2.8 GB of
// probes.
UdmfBuilder TallRoom();

// `count` thin diagonal sectors 8 units wide side by side, each spanning
// 8,000 units each way: each flat's texel grid is most of a page.
UdmfBuilder SliverSectors(int count);

// Bakes `map` at these sizes with standard output held back; returns what
// the bake printed.
std::string BakeQuietly(LightmapBaker& baker, const MapData& map, int32_t sampleSize,
                        int32_t pageSize, Settings settings = {});

// One map for each way the bake once failed, with the light keys and planes
// that did it, for the fuzz seeds.
std::vector<UdmfBuilder> HostileBakeMaps();

}  // namespace brennic::test
