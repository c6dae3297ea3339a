// The node step of a map: builds the GL-friendly tree and stores the
// builder's vertex list and tree in MapData.
#include "bsp/node_step.h"

#include "bsp/bsp_builder.h"

namespace brennic {

void RunNodeStep(MapData& map, const Settings& settings, const std::string&) {
  // A map the writer copies through gets no tree; the indices of one with
  // bad references must not reach the builder.
  if (map.CopiedThrough()) {
    map.GLVertexList.clear();
    map.GLSegList.clear();
    map.GLLeafList.clear();
    map.GLNodeList.clear();
    return;
  }
  BspBuilder builder(map, settings, map.PolySpawnSpots, map.PolyAnchorSpots);
  map.VertexList = builder.ExtractVertices();
  map.GLVertexList = builder.ExtractVertices();
  GLTree tree = builder.ExtractGLNodes();
  map.GLSegList = std::move(tree.segs);
  map.GLLeafList = std::move(tree.subsectors);
  map.GLNodeList = std::move(tree.nodes);
}

}  // namespace brennic
