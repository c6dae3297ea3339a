// The build of one map, in its fixed order: weld, segs, polyobject
// containers, planes, then the recursive partition and the leaves.
#include "base/console.h"
#include "bsp/bsp_builder.h"

namespace brennic {

BspBuilder::BspBuilder(MapData& map, const Settings& settings,
                       const std::vector<PolySpot>& spawnSpots,
                       const std::vector<PolySpot>& anchorSpots)
    : map_(map),
      maxSegs_(settings.maxSegs < 1 ? 1 : settings.maxSegs),
      showWarnings_(settings.showWarnings),
      grid_(vertices_, map.LowX, map.LowY, map.HighX, map.HighY),
      scorer_(settings.splitCost, settings.diagonalCost) {
  WeldVertices();
  MakeInitialSegs();
  MarkPolyContainers(spawnSpots, anchorSpots);
  GroupPlanes();
  ConsoleErrorPrintf("   BSP:   0.0%%\r");
  forcedSeg_ = -1;
  forcedPartner_ = -1;
  // A map without a single seg keeps an empty tree: no nodes, no subsectors.
  if (!segs_.empty()) {
    FixedBox box;
    BuildSubtree({0, int32_t(segs_.size())}, box);
    FinishLeaves();
  }
  ConsoleErrorPrintf("   BSP: 100.0%%\n");
}

std::vector<Vertex> BspBuilder::ExtractVertices() const {
  std::vector<Vertex> out(vertices_.size());
  for (size_t i = 0; i < vertices_.size(); ++i) {
    out[i].x = vertices_[i].x;
    out[i].y = vertices_[i].y;
    out[i].udmfIndex = vertices_[i].udmfIndex;
  }
  return out;
}

}  // namespace brennic
