/*
 * Checks a GL node tree against the map it was built from, using geometry worked out independently
 * in doubles. Checker first validates the indices, then measures the leaves and uses those
 * measurements to compare areas, test the node partitions and locate random points. Findings do
 * not throw: they are gathered by kind in a NodeCheckResult, which callers can filter or print.
 * Tolerances allow for split vertices being rounded to Fixed coordinates, so a small deviation is
 * not reported as a failure.
 */
#include "support/node_checks.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <tuple>

namespace brennic::test {

namespace {

struct Point {
  double x, y;  // map units
};

// Split vertices lie up to about 8.5 Fixed units off the exact crossing
// point; everything below is measured against a margin well above that.
constexpr double kEps = 1.0 / 256;
// How far a split vertex may lie from where the exact crossing would be.
constexpr double kSnap = 10.0 / 65536;
// Area error allowed per unit of leaf perimeter for the snapped vertices.
constexpr double kAreaPerPerimeter = 1.0 / 4096;

// Divided by the length of a -> b, the result is the distance of p from the line. For a (0, 0), b
// (0, 10) and p (5, 5) it is 50, so p lies 50 / 10 = 5 units to the right.
double Cross(Point a, Point b, Point p) {
  // Positive when p lies on the right of a -> b (the front side).
  return (a.y - p.y) * (b.x - a.x) - (a.x - p.x) * (b.y - a.y);
}

double Length(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Holds references to the map, the tree and the result, so it must not outlive them. The checks
// share `leaves_`, which is indexed by subsector number.
class Checker {
 public:
  Checker(const MapData& map, const GLTreeRecords& tree, NodeCheckResult& r)
      : map_(map), tree_(tree), r_(r) {}

  void Run(int points, uint32_t seed) {
    r_.subsectors = int(tree_.subsectors.size());
    r_.segs = int(tree_.segs.size());
    r_.nodes = int(tree_.nodes.size());
    // The later checks index the lists without testing bounds again, so a bad index ends the run
    // here.
    if (!CheckIndices()) return;
    // Must come before the area, tree and point checks, which read the leaves it fills in.
    CheckLeaves();
    CheckSectorAreas();
    CheckSegsOnLines();
    CheckPartners();
    CheckTree();
    CheckPointLocation(points, seed);
  }

 private:
  // What CheckLeaves measures of one subsector. `sector` stays -1 when none of its segs lies on a
  // line that separates sectors, and the low and high values form a bounding box for quick
  // rejection in Contains.
  struct Leaf {
    std::vector<Point> corners;  // v1 of each seg in order
    double area = 0;
    double perimeter = 0;
    int sector = -1;
    bool degenerate = false;  // not closed, zero area or forced pair: no containment
    bool forcedPair = false;
    double lowX = 0, lowY = 0, highX = 0, highY = 0;
  };

  // Each failure is counted, but only the first 20 keep their text, so `failureCount` can be
  // larger than the list.
  void Fail(const std::string& kind, const std::string& text) {
    ++r_.failureCount;
    ++r_.failuresByKind[kind];
    if (r_.failures.size() < 20) r_.failures.push_back(kind + ": " + text);
  }

  // Converts 16.16 fixed point to map units, so 98304 becomes 1.5. The index must already be
  // valid.
  Point Pos(int32_t v) const {
    const Vertex& vx = tree_.vertices[size_t(v)];
    return {vx.x / 65536.0, vx.y / 65536.0};
  }

  bool ValidVertex(int32_t v) const { return v >= 0 && size_t(v) < tree_.vertices.size(); }

  bool CheckIndices() {
    bool ok = true;
    for (size_t i = 0; i < tree_.segs.size(); ++i) {
      const GLSeg& s = tree_.segs[i];
      if (!ValidVertex(s.v1) || !ValidVertex(s.v2) ||
          (s.linedef >= 0 && size_t(s.linedef) >= map_.LineList.size()) ||
          (s.partner >= 0 && size_t(s.partner) >= tree_.segs.size())) {
        Fail("index", "seg " + std::to_string(i) + " refers outside its lists");
        ok = false;
      }
    }
    for (size_t i = 0; i < tree_.subsectors.size(); ++i) {
      const Subsector& ss = tree_.subsectors[i];
      // The sum is taken in 64 bits so that a huge first seg and count cannot overflow and pass as
      // a small number.
      if (ss.segCount <= 0 || ss.firstSeg < 0 ||
          int64_t(ss.firstSeg) + ss.segCount > int64_t(tree_.segs.size())) {
        Fail("index", "subsector " + std::to_string(i) + " has a bad seg range");
        ok = false;
      }
    }
    for (size_t i = 0; i < tree_.nodes.size(); ++i) {
      for (uint32_t child : tree_.nodes[i].children) {
        bool leaf = child & kSubsectorBit;
        uint32_t n = child & ~kSubsectorBit;
        // A child node must have a lower number than its parent. That rules out cycles, so the
        // recursion in CollectLeaves ends, and it makes the last node the root.
        if (leaf ? n >= tree_.subsectors.size() : n >= i) {
          Fail("index", "node " + std::to_string(i) + " has a bad child");
          ok = false;
        }
      }
    }
    // Line ends are checked against the tree's vertex list rather than the map's, because Pos
    // reads them from there.
    for (const Linedef& l : map_.LineList) {
      if (!ValidVertex(l.v1) || !ValidVertex(l.v2)) {
        Fail("index", "a line refers outside the vertex list");
        return false;
      }
    }
    if (tree_.nodes.empty() && tree_.subsectors.size() > 1) {
      Fail("index", "several subsectors without a node");
      ok = false;
    }
    return ok;
  }

  int SectorOfSide(int side) const {
    if (side < 0 || size_t(side) >= map_.SideList.size()) return -1;
    return map_.SideList[size_t(side)].sector;
  }

  // A line with one sector on both sides bounds no region.
  bool SelfReferencing(int32_t linedef) const {
    const Linedef& line = map_.LineList[size_t(linedef)];
    return line.sideback >= 0 && SectorOfSide(line.sidefront) == SectorOfSide(line.sideback);
  }

  // Finds the root of a union-find set and shortens the path on the way by pointing nodes at their
  // grandparents. With parents 3 -> 2 -> 1 -> 0, a search from 3 goes to 1 and then 0, and leaves
  // 3 pointing at 1.
  int Find(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
  }

  // Leaves joined across minisegs and self-referencing lines make up one
  // region of the map, bounded by lines between sectors; its sector is the
  // one those lines give. This is what the sector's own lines enclose, also
  // where a map draws a self-referencing sector inside another.
  std::vector<int> RegionSectors() {
    std::vector<int> leafOfSeg(tree_.segs.size(), -1);
    for (size_t i = 0; i < tree_.subsectors.size(); ++i) {
      const Subsector& ss = tree_.subsectors[i];
      for (int k = 0; k < ss.segCount; ++k) leafOfSeg[size_t(ss.firstSeg + k)] = int(i);
    }
    std::vector<int> parent(tree_.subsectors.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = int(i);
    for (size_t i = 0; i < tree_.segs.size(); ++i) {
      const GLSeg& s = tree_.segs[i];
      // Only segs with a partner can join two leaves, and a line between two different sectors
      // keeps them apart.
      if (s.partner < 0 || (s.linedef >= 0 && !SelfReferencing(s.linedef))) continue;
      int la = leafOfSeg[i], lb = leafOfSeg[size_t(s.partner)];
      // The zero-area leaf of a forced partition separates nothing.
      if (la < 0 || lb < 0 || leaves_[size_t(la)].forcedPair || leaves_[size_t(lb)].forcedPair)
        continue;
      parent[size_t(Find(parent, la))] = Find(parent, lb);
    }
    std::vector<int> regionSector(parent.size(), -1);
    for (size_t i = 0; i < leaves_.size(); ++i) {
      if (leaves_[i].sector < 0) continue;
      // The first leaf with a known sector names the region, and a later leaf that disagrees is
      // reported without changing that name.
      int& sector = regionSector[size_t(Find(parent, int(i)))];
      if (sector >= 0 && sector != leaves_[i].sector) {
        Fail("region sectors", "subsector " + std::to_string(i) + " of sector " +
                                   std::to_string(leaves_[i].sector) + " opens onto sector " +
                                   std::to_string(sector));
      }
      if (sector < 0) sector = leaves_[i].sector;
    }
    std::vector<int> out(parent.size());
    // Leaves with no sector of their own inherit the region's; the value stays -1 when no leaf of
    // the region has one.
    for (size_t i = 0; i < out.size(); ++i) out[i] = regionSector[size_t(Find(parent, int(i)))];
    return out;
  }

  // For segs on a line only: a miniseg's linedef of -1 would index outside the list.
  int SectorOfSeg(const GLSeg& s) const {
    const Linedef& line = map_.LineList[size_t(s.linedef)];
    int side = s.side == 0 ? line.sidefront : line.sideback;
    if (side < 0 || size_t(side) >= map_.SideList.size()) return -1;
    return map_.SideList[size_t(side)].sector;
  }

  void CheckLeaves() {
    leaves_.resize(tree_.subsectors.size());
    for (size_t i = 0; i < tree_.subsectors.size(); ++i) {
      const Subsector& ss = tree_.subsectors[i];
      Leaf& leaf = leaves_[i];
      const GLSeg* segs = &tree_.segs[size_t(ss.firstSeg)];
      const int n = ss.segCount;
      const std::string name = "subsector " + std::to_string(i);
      for (int k = 0; k < n; ++k) {
        // Minisegs and self-referencing lines say nothing about which sector encloses the leaf, so
        // they take no part in the comparison.
        if (segs[k].linedef >= 0 && !SelfReferencing(segs[k].linedef)) {
          int sector = SectorOfSeg(segs[k]);
          if (leaf.sector < 0) {
            leaf.sector = sector;
          } else if (sector != leaf.sector) {
            Fail("mixed sectors", name + " holds sectors " + std::to_string(leaf.sector) + " and " +
                                      std::to_string(sector));
          }
        }
      }
      // Two segs running back and forth between the same two vertices enclose nothing. They are
      // counted apart and are not a failure.
      if (n == 2 && segs[0].v1 == segs[1].v2 && segs[0].v2 == segs[1].v1) {
        ++r_.forcedPairLeaves;
        leaf.degenerate = true;
        leaf.forcedPair = true;
        continue;
      }
      if (leaf.sector < 0 && n > 0) {
        // A leaf can lack a sector because its lines are all self-referencing, which is allowed;
        // it fails only when no seg lies on a line.
        bool real = std::any_of(segs, segs + n, [](const GLSeg& s) { return s.linedef >= 0; });
        if (!real) Fail("all minisegs", name);
      }
      bool closed = true;
      for (int k = 0; k < n; ++k) {
        if (segs[k].v2 != segs[(k + 1) % n].v1) closed = false;
      }
      if (!closed) {
        Fail("not closed", name);
        leaf.degenerate = true;
        continue;
      }
      // Measuring from a corner of the leaf keeps the products small, so less precision is lost
      // far from the map's origin.
      const Point origin = Pos(segs[0].v1);
      leaf.lowX = leaf.highX = origin.x;
      leaf.lowY = leaf.highY = origin.y;
      double twice = 0;
      for (int k = 0; k < n; ++k) {
        Point a = Pos(segs[k].v1), b = Pos(segs[k].v2);
        leaf.corners.push_back(a);
        leaf.perimeter += Length(a, b);
        twice += (a.x - origin.x) * (b.y - origin.y) - (b.x - origin.x) * (a.y - origin.y);
        leaf.lowX = std::min(leaf.lowX, a.x);
        leaf.highX = std::max(leaf.highX, a.x);
        leaf.lowY = std::min(leaf.lowY, a.y);
        leaf.highY = std::max(leaf.highY, a.y);
      }
      // The shoelace sum is negative for a clockwise outline. The unit square (0, 0), (0, 1), (1,
      // 1), (1, 0) gives `twice` = -2 and so an area of 1.
      leaf.area = -twice / 2;  // clockwise with y up
      if (!(leaf.area > 0)) {
        // A leaf along one line is flat; one wound the wrong way is reversed.
        bool flat = leaf.area >= -kEps * leaf.perimeter;
        Fail(flat ? "flat" : "reversed", name + " has area " + std::to_string(leaf.area));
        leaf.degenerate = true;
        continue;
      }
      // A convex clockwise leaf has each corner on or to the right of each edge, so corners are
      // tested against edges until the first violation.
      for (int k = 0; k < n && !leaf.degenerate; ++k) {
        Point a = leaf.corners[size_t(k)], b = leaf.corners[size_t((k + 1) % n)];
        double len = Length(a, b);
        if (len == 0) continue;
        for (const Point& p : leaf.corners) {
          // The direction of a short edge between snapped vertices is only
          // known to about kSnap / len.
          double tolerance = kEps + 2 * kSnap * std::max(Length(a, p), Length(b, p)) / len;
          if (Cross(a, b, p) / len < -tolerance) {
            Fail("not convex", name + " at seg " + std::to_string(k));
            leaf.degenerate = true;
            break;
          }
        }
      }
    }
  }

  // Computes each sector's area twice, once from the map's lines and once from the leaves, and
  // compares the two. The lines' figure is meaningful only when a sector's sides form closed
  // loops, so that is worked out first.
  void CheckSectorAreas() {
    const size_t sectorCount = map_.SectorList.size();
    std::vector<double> fromLines(sectorCount, 0), fromLeaves(sectorCount, 0),
        allowed(sectorCount, 1e-3);
    double mapFromLines = 0, mapFromLeaves = 0, mapAllowed = 1e-3;
    // Each side adds 1 at the vertex it leaves and -1 at the one it enters. In closed loops these
    // cancel at each vertex, so a nonzero sum marks the sector as open.
    std::vector<std::tuple<int, int32_t, int>> balance;  // sector, vertex, out - in
    bool mapOpen = false;
    std::vector<std::pair<int32_t, int>> mapBalance;
    // Adds one side's share of the shoelace sum. The sector lies on the right of from -> to, so
    // outer borders add area and the borders of holes, running the other way, subtract it.
    auto edge = [&](int side, int32_t from, int32_t to) {
      if (side < 0 || size_t(side) >= map_.SideList.size()) return;
      int sector = map_.SideList[size_t(side)].sector;
      Point a = Pos(from), b = Pos(to);
      double twice = a.x * b.y - b.x * a.y;
      mapFromLines -= twice / 2;
      mapBalance.push_back({from, 1});
      mapBalance.push_back({to, -1});
      if (sector < 0 || size_t(sector) >= sectorCount) return;
      fromLines[size_t(sector)] -= twice / 2;
      balance.push_back({sector, from, 1});
      balance.push_back({sector, to, -1});
    };
    for (const Linedef& l : map_.LineList) {
      edge(l.sidefront, l.v1, l.v2);
      // The back side sees the line reversed. In the map's total the two sides of a two-sided line
      // therefore cancel, leaving only the outer boundary.
      edge(l.sideback, l.v2, l.v1);
    }
    std::vector<bool> open(sectorCount, false);
    std::sort(balance.begin(), balance.end());
    // Sorting has put equal sector and vertex pairs next to each other, so each pass sums one such
    // run and jumps past it.
    for (size_t i = 0; i < balance.size();) {
      size_t j = i;
      int sum = 0;
      while (j < balance.size() && std::get<0>(balance[j]) == std::get<0>(balance[i]) &&
             std::get<1>(balance[j]) == std::get<1>(balance[i]))
        sum += std::get<2>(balance[j++]);
      if (sum != 0) open[size_t(std::get<0>(balance[i]))] = true;
      i = j;
    }
    std::sort(mapBalance.begin(), mapBalance.end());
    for (size_t i = 0; i < mapBalance.size();) {
      size_t j = i;
      int sum = 0;
      while (j < mapBalance.size() && mapBalance[j].first == mapBalance[i].first)
        sum += mapBalance[j++].second;
      if (sum != 0) mapOpen = true;
      i = j;
    }
    std::vector<int> regionSector = RegionSectors();
    for (size_t i = 0; i < leaves_.size(); ++i) {
      const Leaf& leaf = leaves_[i];
      // Degenerate leaves add neither area nor tolerance, so a real leaf rejected earlier can also
      // show up here as missing area.
      if (leaf.degenerate) continue;
      mapFromLeaves += leaf.area;
      mapAllowed += leaf.perimeter * kAreaPerPerimeter;
      int sector = regionSector[i];
      if (sector >= 0 && size_t(sector) < sectorCount) {
        fromLeaves[size_t(sector)] += leaf.area;
        // Tolerance grows with the border, where rounding acts: a leaf 256 units square has a
        // perimeter of 1024 and adds 1024 / 4096 = 0.25 square units.
        allowed[size_t(sector)] += leaf.perimeter * kAreaPerPerimeter;
      }
    }
    for (size_t s = 0; s < sectorCount; ++s) {
      // An open sector is counted but not compared, since its lines enclose no definite area.
      if (open[s]) {
        ++r_.openSectors;
        continue;
      }
      if (std::fabs(fromLines[s] - fromLeaves[s]) > allowed[s]) {
        std::ostringstream text;
        text << "sector " << s << ": lines " << fromLines[s] << ", subsectors " << fromLeaves[s];
        Fail("sector area", text.str());
      }
    }
    // Leaves whose region has no sector are missing from the comparison by sector but do count
    // towards this total.
    if (!mapOpen && std::fabs(mapFromLines - mapFromLeaves) > mapAllowed) {
      std::ostringstream text;
      text << "lines " << mapFromLines << ", subsectors " << mapFromLeaves;
      Fail("map area", text.str());
    }
  }

  void CheckSegsOnLines() {
    for (size_t i = 0; i < tree_.segs.size(); ++i) {
      const GLSeg& s = tree_.segs[i];
      if (s.linedef < 0) {
        // A miniseg normally has a partner in the neighbouring leaf; those without one are counted
        // separately, not failed.
        ++(s.partner >= 0 ? r_.minisegs : r_.unpairedSegs);
        continue;
      }
      const Linedef& line = map_.LineList[size_t(s.linedef)];
      Point a = Pos(line.v1), b = Pos(line.v2);
      Point p = Pos(s.v1), q = Pos(s.v2);
      double len = Length(a, b);
      const std::string name = "seg " + std::to_string(i) + " of line " + std::to_string(s.linedef);
      // A line of no length fails here. The divisions below then give NaN, whose comparisons are
      // false, so `on` stays false.
      bool on = len > 0;
      for (Point e : {p, q}) {
        double along = ((e.x - a.x) * (b.x - a.x) + (e.y - a.y) * (b.y - a.y)) / len;
        if (std::fabs(Cross(a, b, e)) / len > kEps || along < -kEps || along > len + kEps)
          on = false;
      }
      if (!on) {
        Fail("seg off its line", name);
        continue;
      }
      // Front segs must run the same way as their line and back segs the opposite way, so the sign
      // of the dot product decides.
      double dot = (q.x - p.x) * (b.x - a.x) + (q.y - p.y) * (b.y - a.y);
      if (s.v1 == s.v2 || (s.side == 0 ? dot <= 0 : dot >= 0)) Fail("seg direction", name);
    }
  }

  // Partners must name each other and run between the same vertices in opposite directions.
  // RegionSectors has already relied on these links when this runs.
  void CheckPartners() {
    for (size_t i = 0; i < tree_.segs.size(); ++i) {
      const GLSeg& s = tree_.segs[i];
      if (s.partner < 0) continue;
      const GLSeg& p = tree_.segs[size_t(s.partner)];
      if (p.partner != int32_t(i) || p.v1 != s.v2 || p.v2 != s.v1) {
        Fail("partner", "seg " + std::to_string(i) + " and " + std::to_string(s.partner));
      }
    }
  }

  // A node's box of a child is the box of the segs of the leaves below it,
  // each coordinate in whole map units rounded down: top, bottom, left,
  // right. One that is larger ("node box size") is only right where a leaf's
  // walk passed over segs of its set, which real maps do not make.
  void CheckChildBox(uint32_t node, int c, const std::vector<int>& leaves) {
    int32_t top = INT32_MIN, bottom = INT32_MAX, left = INT32_MAX, right = INT32_MIN;
    for (int leaf : leaves) {
      const Subsector& ss = tree_.subsectors[size_t(leaf)];
      for (int k = 0; k < ss.segCount; ++k) {
        const GLSeg& seg = tree_.segs[size_t(ss.firstSeg + k)];
        for (int32_t v : {seg.v1, seg.v2}) {
          const Vertex& p = tree_.vertices[size_t(v)];
          // The shift rounds down for negative values too: -0.5 is stored as -32768 and gives -1,
          // where a division would give 0.
          top = std::max(top, p.y >> 16);
          bottom = std::min(bottom, p.y >> 16);
          left = std::min(left, p.x >> 16);
          right = std::max(right, p.x >> 16);
        }
      }
    }
    const int16_t(&box)[4] = tree_.nodes[node].bbox[c];
    // A box that covers its leaves but is too large gets its own failure kind, so callers can set
    // it aside with FailuresExcept. A child without leaves never holds.
    const bool holds =
        !leaves.empty() && box[0] >= top && box[1] <= bottom && box[2] <= left && box[3] >= right;
    if (holds && box[0] == top && box[1] == bottom && box[2] == left && box[3] == right) return;
    std::ostringstream text;
    text << "node " << node << (c == 0 ? " front" : " back") << " box (" << box[0] << "," << box[1]
         << "," << box[2] << "," << box[3] << "), leaves give (" << top << "," << bottom << ","
         << left << "," << right << ")";
    Fail(holds ? "node box size" : "node box", text.str());
  }

  // Leaves below `child`; checks every node on the way and that each node
  // and leaf is reached once.
  std::vector<int> CollectLeaves(uint32_t child) {
    if (child & kSubsectorBit) {
      uint32_t n = child & ~kSubsectorBit;
      if (++leafVisits_[n] > 1) Fail("tree shape", "subsector " + std::to_string(n) + " twice");
      return {int(n)};
    }
    const Node& node = tree_.nodes[child];
    if (++nodeVisits_[child] > 1) {
      Fail("tree shape", "node " + std::to_string(child) + " twice");
      // A node reached again is not expanded a second time. The empty result also makes its second
      // parent's box check fail.
      return {};
    }
    std::vector<int> sides[2];
    for (int c = 0; c < 2; ++c) {
      sides[c] = CollectLeaves(node.children[c]);
      CheckChildBox(child, c, sides[c]);
    }
    Point a{node.x / 65536.0, node.y / 65536.0};
    Point b{a.x + node.dx / 65536.0, a.y + node.dy / 65536.0};
    double len = Length(a, b);
    if (len == 0) {
      Fail("node side", "node " + std::to_string(child) + " has no direction");
    } else {
      for (int c = 0; c < 2; ++c) {
        bool wrong = false;
        for (int leaf : sides[c]) {
          for (Point p : leaves_[size_t(leaf)].corners) {
            double d = Cross(a, b, p) / len;
            // Corners within kEps of the partition are accepted for either child, as leaves on
            // both sides touch that line.
            if (c == 0 ? d < -kEps : d > kEps) wrong = true;
          }
        }
        if (wrong) {
          Fail("node side", "node " + std::to_string(child) + (c == 0 ? " front" : " back") +
                                " child crosses the partition");
        }
      }
    }
    sides[0].insert(sides[0].end(), sides[1].begin(), sides[1].end());
    return sides[0];
  }

  void CheckTree() {
    // The node check reads every leaf's corners, degenerate ones included.
    for (size_t i = 0; i < leaves_.size(); ++i) {
      // Forced pairs and unclosed leaves left CheckLeaves before their corners were stored, so
      // they are filled in here. The leaves stay marked degenerate, which keeps Contains from
      // using them.
      if (!leaves_[i].corners.empty()) continue;
      const Subsector& ss = tree_.subsectors[i];
      for (int k = 0; k < ss.segCount; ++k)
        leaves_[i].corners.push_back(Pos(tree_.segs[size_t(ss.firstSeg + k)].v1));
    }
    leafVisits_.assign(tree_.subsectors.size(), 0);
    nodeVisits_.assign(tree_.nodes.size(), 0);
    if (tree_.nodes.empty()) {
      // Without nodes the single subsector is the whole tree; CheckIndices has already refused
      // more than one.
      if (!tree_.subsectors.empty()) leafVisits_[0] = 1;
    } else {
      CollectLeaves(uint32_t(tree_.nodes.size() - 1));
    }
    for (size_t i = 0; i < leafVisits_.size(); ++i) {
      if (leafVisits_[i] == 0) Fail("tree shape", "subsector " + std::to_string(i) + " unreached");
    }
    for (size_t i = 0; i < nodeVisits_.size(); ++i) {
      if (nodeVisits_[i] == 0) Fail("tree shape", "node " + std::to_string(i) + " unreached");
    }
  }

  // A positive `eps` also accepts points slightly outside the leaf, while a negative one demands
  // that they lie at least that far inside. Works only for convex clockwise leaves, hence the
  // refusal of degenerate ones.
  bool Contains(const Leaf& leaf, Point p, double eps) const {
    if (leaf.degenerate) return false;
    if (p.x < leaf.lowX - eps || p.x > leaf.highX + eps || p.y < leaf.lowY - eps ||
        p.y > leaf.highY + eps)
      return false;
    const size_t n = leaf.corners.size();
    for (size_t k = 0; k < n; ++k) {
      Point a = leaf.corners[k], b = leaf.corners[(k + 1) % n];
      double len = Length(a, b);
      if (len > 0 && Cross(a, b, p) / len < -eps) return false;
    }
    return true;
  }

  // Walks down from the root, taking the front child when the point is on the partition or to its
  // right. Each step reaches a lower-numbered node, so the guard is only a backstop, and -1 means
  // that no leaf was found.
  int Locate(Point p) const {
    if (tree_.nodes.empty()) return tree_.subsectors.empty() ? -1 : 0;
    uint32_t child = uint32_t(tree_.nodes.size() - 1);
    for (size_t guard = 0; guard <= tree_.nodes.size(); ++guard) {
      const Node& node = tree_.nodes[child];
      Point a{node.x / 65536.0, node.y / 65536.0};
      Point b{a.x + node.dx / 65536.0, a.y + node.dy / 65536.0};
      child = node.children[Cross(a, b, p) >= 0 ? 0 : 1];
      if (child & kSubsectorBit) return int(child & ~kSubsectorBit);
    }
    return -1;
  }

  // Throws random points into the box around the sound leaves and compares the leaf the tree gives
  // with the leaf that contains the point. The seed fixes the sequence, so a failure can be
  // repeated.
  void CheckPointLocation(int points, uint32_t seed) {
    if (tree_.subsectors.empty() || tree_.vertices.empty()) return;
    double lowX = 1e30, lowY = 1e30, highX = -1e30, highY = -1e30;
    for (const Leaf& leaf : leaves_) {
      if (leaf.degenerate) continue;
      lowX = std::min(lowX, leaf.lowX);
      lowY = std::min(lowY, leaf.lowY);
      highX = std::max(highX, leaf.highX);
      highY = std::max(highY, leaf.highY);
    }
    if (lowX > highX) return;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> ux(lowX, highX), uy(lowY, highY);
    // Points outside the map are not counted, so up to 50 attempts are allowed for each wanted
    // point. A map that fills little of its box may still end with fewer.
    for (int attempt = 0; attempt < points * 50 && r_.pointsTested < points; ++attempt) {
      Point p{ux(random), uy(random)};
      int found = Locate(p);
      // Near a shared border either neighbour is a right answer, so the leaf found is tested with
      // the tolerance added.
      if (found >= 0 && Contains(leaves_[size_t(found)], p, kEps)) {
        ++r_.pointsTested;
        continue;
      }
      int inside = -1;
      for (size_t i = 0; i < leaves_.size() && inside < 0; ++i) {
        // Only a point clearly inside another leaf proves the tree wrong, so here the margin is
        // subtracted. The scan over the leaves runs only when the tree's answer did not hold.
        if (Contains(leaves_[i], p, -kEps)) inside = int(i);
      }
      if (inside < 0) continue;  // outside the map
      ++r_.pointsTested;
      {
        std::ostringstream text;
        text << "(" << p.x << "," << p.y << ") lies in subsector " << inside << ", the tree gives "
             << found;
        Fail("point location", text.str());
      }
    }
  }

  const MapData& map_;
  const GLTreeRecords& tree_;
  NodeCheckResult& r_;
  std::vector<Leaf> leaves_;
  std::vector<int> leafVisits_, nodeVisits_;
};

}  // namespace

// Sums the counts by kind rather than the stored texts, so failures beyond the first 20 are
// included.
int NodeCheckResult::FailuresExcept(const std::set<std::string>& kinds) const {
  int count = 0;
  for (const auto& [kind, n] : failuresByKind) {
    if (!kinds.count(kind)) count += n;
  }
  return count;
}

std::string NodeCheckResult::Summary() const {
  std::ostringstream out;
  out << "subsectors=" << subsectors << " segs=" << segs << " nodes=" << nodes
      << " minisegs=" << minisegs << " unpairedSegs=" << unpairedSegs
      << " forcedPairLeaves=" << forcedPairLeaves << " openSectors=" << openSectors
      << " points=" << pointsTested << " failures=" << failureCount;
  for (const auto& [kind, count] : failuresByKind) out << " [" << kind << ": " << count << "]";
  for (const std::string& f : failures) out << "\n  " << f;
  return out.str();
}

// The checker lives only for this statement and writes straight into `result`.
NodeCheckResult NodeChecks(const MapData& map, const GLTreeRecords& tree, int points,
                           uint32_t seed) {
  NodeCheckResult result;
  Checker(map, tree, result).Run(points, seed);
  return result;
}

NodeCheckResult NodeChecks(const MapData& map, int points, uint32_t seed) {
  return NodeChecks(map, {map.GLVertexList, map.GLSegList, map.GLLeafList, map.GLNodeList}, points,
                    seed);
}

}  // namespace brennic::test
