// The floors seen from above, each drawn with the texels the bake gave it:
// for every pixel the nearest texel of the floor under the pixel's centre,
// so a mapper sees where the light falls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "output/output_map_decoder.h"
#include "view/image.h"
#include "view/map_frame.h"

namespace brennic {

struct FloorTexel {
  size_t page = 0;
  int x = 0, y = 0;
};

// A subsector's own floor (not a 3D floor's top) with the map from map
// position to lightmap coordinates that its vertices' coordinates give:
// u = uFromXY[0] x + uFromXY[1] y + uFromXY[2], the same for v. The texel
// layout projects planes, so the map is affine; sloped floors included.
struct LitFloor {
  size_t surface = 0;  // in the LIGHTMAP surface table
  size_t subsector = 0;
  size_t page = 0;
  double uFromXY[3] = {}, vFromXY[3] = {};

  // The texel whose centre is nearest in lightmap space.
  FloorTexel TexelAt(double x, double y, int pageSize) const;
};

// Floors whose surface names a subsector of the tree with as many segs as
// the surface has coordinates, and whose vertices span an area.
std::vector<LitFloor> FindLitFloors(const DecodedGLTree& tree, const DecodedLightmap& lightmap);

// The texel drawn at map position (x, y); empty where no lit floor is.
std::optional<FloorTexel> FloorTexelAt(const DecodedGLTree& tree, const DecodedLightmap& lightmap,
                                       const std::vector<LitFloor>& floors, double x, double y);

// Black where no lit floor is; the map's lines thin and grey on top. The
// map must have a lightmap.
Image DrawFloors(const DecodedOutputMap& map, const MapFrame& frame, float exposure);

}  // namespace brennic
