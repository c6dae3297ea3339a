// The GL-friendly BSP node builder. Constructing a BspBuilder runs the whole
// build over one map; ExtractVertices and ExtractGLNodes then hand out the
// vertex list and the node tree, which the caller owns from then on.
#pragma once

#include <cstdint>
#include <vector>

#include "bsp/bsp_types.h"
#include "bsp/classify.h"
#include "bsp/crossing_tree.h"
#include "bsp/partition_scorer.h"
#include "bsp/vertex_grid.h"
#include "map/map_data.h"
#include "map/settings.h"

namespace brennic {

struct GLTree {
  std::vector<Node> nodes;  // post-order, the root last
  std::vector<GLSeg> segs;
  std::vector<Subsector> subsectors;
};

class BspBuilder {
 public:
  // Rewrites every line's v1/v2 to the welded vertex numbering and sets the
  // map's MapVertexCount. The map must outlive the builder.
  BspBuilder(MapData& map, const Settings& settings, const std::vector<PolySpot>& spawnSpots,
             const std::vector<PolySpot>& anchorSpots);

  std::vector<Vertex> ExtractVertices() const;
  GLTree ExtractGLNodes();

 private:
  struct OnPartitionSeg {
    double distance;  // of the seg's v1
    int32_t seg;
    bool forward;  // v2 lies at a larger distance than v1
  };
  struct Division {
    SegSet front, back;
  };

  // initial_segs.cpp
  void WeldVertices();
  void MakeInitialSegs();
  void MakeSeg(int32_t line, int side);
  int32_t SectorOfSide(int32_t side) const;

  // poly_containers.cpp
  void MarkPolyContainers(const std::vector<PolySpot>& spawnSpots,
                          const std::vector<PolySpot>& anchorSpots);
  bool PolyBounds(int32_t number, FixedBox& box) const;
  void MarkLoop(int32_t seg, int32_t loop);

  // planes.cpp
  void GroupPlanes();
  Partition PlaneLineOf(int32_t seg) const;

  // partition.cpp
  uint32_t BuildSubtree(SegSet set, FixedBox& box);
  int ChooseSplitter(uint32_t step, bool noSplit, const std::vector<int64_t>& excluded,
                     Partition& partition, int32_t& chosenSeg);
  bool ChooseForcedPartition(Partition& partition);
  // Hands the set to the scorer, and keeps its segs in order as the candidates.
  void GatherSet(SegSet set);
  int ClassifySeg(const PartitionLine& line, const BuildSeg& seg, int sides[2]) const;

  // divide.cpp
  bool DivisionTakesBothSides(SegSet set, const Partition& partition);
  int CutSideOf(int32_t seg, const PartitionLine& line, const int sides[2], bool lookupOnly,
                int32_t& vertex);
  Division DivideSegs(SegSet set, const Partition& partition, int32_t chosenSeg);
  // DivideSegs' three cases: a seg on one side, a seg the partition crosses,
  // and the forced seg's minisegs.
  void KeepOnSide(const PartitionLine& line, int32_t seg, int side, const int sides[2],
                  Division& out);
  void SplitAcross(const PartitionLine& line, int32_t seg, const int sides[2], Division& out);
  void AddForcedMinisegs(int32_t seg, int32_t chosenSeg, Division& out);
  void PushSeg(SegSet& to, int32_t seg);
  int32_t CutSeg(int32_t seg, int32_t vertex, int v1Side);
  double RecordCrossing(const PartitionLine& line, int32_t vertex);
  int32_t NewMiniseg(int32_t from, int32_t to, int32_t partner, int32_t chosenSeg);
  void SplitColinearSegs(const PartitionLine& line);
  void RemoveStarting(int32_t vertex, int32_t seg);
  void RemoveEnding(int32_t vertex, int32_t seg);

  // minisegs.cpp
  void CloseGaps(const Partition& partition, int32_t chosenSeg, SegSet& front, SegSet& back);
  int32_t GapStartSeg(int64_t dx, int64_t dy, int32_t vertex, int32_t other);
  int32_t GapEndSeg(int64_t dx, int64_t dy, int32_t vertex);
  uint32_t AngleFromEnd(int32_t seg, int end);

  // leaves.cpp
  uint32_t MakeLeaf(SegSet set, FixedBox& box);
  void FinishLeaves();
  void ReportProgress(int32_t oldCount);

  // extract.cpp
  int32_t EmitGLLeaf(int32_t subsector, std::vector<GLSeg>& out);
  int32_t EmitFlatLeaf(int32_t subsector, bool forward, double lastDot, int32_t& prev,
                       std::vector<GLSeg>& out);
  int32_t EmitGLSeg(int32_t seg, std::vector<GLSeg>& out);
  int32_t EmitGapSeg(int32_t subsector, int32_t from, int32_t to, std::vector<GLSeg>& out);
  int16_t SideOfSeg(const BuildSeg& seg) const;

  double X(int32_t v) const { return double(vertices_[size_t(v)].x); }
  double Y(int32_t v) const { return double(vertices_[size_t(v)].y); }

  MapData& map_;
  int32_t maxSegs_;
  bool showWarnings_;

  std::vector<BuildVertex> vertices_;
  VertexGrid grid_;
  std::vector<BuildSeg> segs_;
  std::vector<uint8_t> lineUsable_;  // the line's vertices exist
  std::vector<Partition> planes_;
  std::vector<uint8_t> planeChecked_;  // one bit per plane
  std::vector<BuildNode> nodes_;

  PartitionScorer scorer_;
  std::vector<int32_t> setSegs_;  // the set being partitioned, from GatherSet on
  int32_t forcedSeg_ = -1;
  int32_t forcedPartner_ = -1;

  CrossingTree crossings_;
  std::vector<OnPartitionSeg> onPartition_;
  std::vector<int32_t> uncutPartners_;  // partners of segs a division left whole
  // Per seg, the binary angle from v1 towards v2 and from v2 towards v1, or
  // kUnknownAngle until a gap test asks; a cut forgets the seg's angles.
  std::vector<uint32_t> endAngles_;
  static constexpr uint32_t kUnknownAngle = 1;  // binary angles are even

  std::vector<int32_t> leafSets_;  // head seg of each subsector's set
  std::vector<int32_t> leafSegs_;  // all subsectors' segs, sorted per subsector
  std::vector<Subsector> leafRanges_;
  std::vector<uint8_t> emitted_;       // per seg of the leaf, during EmitFlatLeaf
  std::vector<uint32_t> startAngles_;  // per seg of the leaf, during EmitGLLeaf
  int32_t placedSegs_ = 0;             // progress counter
};

}  // namespace brennic
