// Geometric checks of a GL node tree against its map: closed convex leaves,
// area coverage per sector, segs on their lines, partners, node sides and
// boxes, and point location. Works on the plain output records, so that a
// tree decoded from a written file is checked the same way as one taken from
// the builder.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "map/gl_tree.h"
#include "map/map_data.h"

namespace brennic::test {

struct GLTreeRecords {
  const std::vector<Vertex>& vertices;
  const std::vector<GLSeg>& segs;
  const std::vector<Subsector>& subsectors;
  const std::vector<Node>& nodes;
};

struct NodeCheckResult {
  int subsectors = 0;
  int segs = 0;
  int nodes = 0;
  int minisegs = 0;  // line-less segs with a partner
  // Line-less segs without a partner: the gap segs that close a subsector,
  // and minisegs whose partner was not output (a duplicate of a seg on the
  // same two vertices, which the subsector walk passes over).
  int unpairedSegs = 0;
  int forcedPairLeaves = 0;  // a seg and its reverse on one line: by design
  int openSectors = 0;       // sectors whose lines do not close: area not compared
  int pointsTested = 0;
  int failureCount = 0;
  std::map<std::string, int> failuresByKind;
  std::vector<std::string> failures;  // the first few, described

  bool Passed() const { return failureCount == 0; }
  // Failures of every kind but these (kinds as in failuresByKind).
  int FailuresExcept(const std::set<std::string>& kinds) const;
  std::string Summary() const;
};

// `map` gives the lines (with v1/v2 in the tree's vertex numbering), sides
// and sectors. `points` random points are located through the tree.
NodeCheckResult NodeChecks(const MapData& map, const GLTreeRecords& tree, int points = 3000,
                           uint32_t seed = 1);

// The same on the tree the node step stored in `map`.
NodeCheckResult NodeChecks(const MapData& map, int points = 3000, uint32_t seed = 1);

}  // namespace brennic::test
