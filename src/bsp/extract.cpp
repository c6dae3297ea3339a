// Extraction of the GL node tree: the nodes with their boxes in map units,
// and every subsector's segs walked in order around it, gaps closed with
// line-less segs.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "base/console.h"
#include "bsp/bsp_builder.h"
#include "bsp/geometry.h"

namespace brennic {

namespace {

int16_t MapUnits(Fixed v) { return int16_t(v >> 16); }

}  // namespace

GLTree BspBuilder::ExtractGLNodes() {
  GLTree tree;
  tree.nodes.reserve(nodes_.size());
  for (const BuildNode& b : nodes_) {
    Node node{};
    node.x = b.partition.x;
    node.y = b.partition.y;
    // The exact delta: a partition across the whole coordinate range does
    // not fit 32 bits, and each node writer halves it, rounded, to fit its
    // own field.
    node.dx = b.partition.dx;
    node.dy = b.partition.dy;
    for (int c = 0; c < 2; ++c) {
      node.bbox[c][0] = MapUnits(b.box[c].top);
      node.bbox[c][1] = MapUnits(b.box[c].bottom);
      node.bbox[c][2] = MapUnits(b.box[c].left);
      node.bbox[c][3] = MapUnits(b.box[c].right);
      node.children[c] = b.children[c];
    }
    tree.nodes.push_back(node);
  }

  tree.segs.reserve(segs_.size() * 5 / 4);
  tree.subsectors.reserve(leafRanges_.size());
  for (size_t i = 0; i < leafRanges_.size(); ++i) {
    int32_t c = EmitGLLeaf(int32_t(i), tree.segs);
    tree.subsectors.push_back({c, int32_t(tree.segs.size()) - c});
  }
  for (GLSeg& seg : tree.segs) {
    if (seg.partner != -1) seg.partner = segs_[size_t(seg.partner)].outputIndex;
  }
  return tree;
}

int16_t BspBuilder::SideOfSeg(const BuildSeg& seg) const {
  const Linedef& line = map_.LineList[size_t(seg.linedef)];
  if (line.sidefront == line.sideback) {
    auto dist2 = [&](int32_t v) {
      double dx = X(v) - X(line.v1), dy = Y(v) - Y(line.v1);
      return dx * dx + dy * dy;
    };
    return dist2(seg.v2) <= dist2(seg.v1) ? 1 : 0;
  }
  return seg.sidedef == line.sideback ? 1 : 0;
}

int32_t BspBuilder::EmitGLSeg(int32_t index, std::vector<GLSeg>& out) {
  const BuildSeg& seg = segs_[size_t(index)];
  GLSeg g{};
  g.v1 = seg.v1;
  g.v2 = seg.v2;
  g.linedef = seg.linedef;
  g.side = seg.linedef >= 0 ? SideOfSeg(seg) : 0;
  g.partner = seg.partner;  // a builder seg until ExtractGLNodes maps it
  out.push_back(g);
  return int32_t(out.size() - 1);
}

int32_t BspBuilder::EmitGapSeg(int32_t subsector, int32_t from, int32_t to,
                               std::vector<GLSeg>& out) {
  if (showWarnings_) {
    const BuildVertex& a = vertices_[size_t(from)];
    const BuildVertex& b = vertices_[size_t(to)];
    ConsolePrintf("Unclosed subsector %d, from (%d,%d) to (%d,%d)\n", subsector, MapUnits(a.x),
                  MapUnits(a.y), MapUnits(b.x), MapUnits(b.y));
  }
  out.push_back({from, to, -1, 0, -1});
  return 1;
}

// Walks clockwise around the centre (decreasing binary angle), preferring
// the seg that starts where the previous one ended.
int32_t BspBuilder::EmitGLLeaf(int32_t s, std::vector<GLSeg>& out) {
  const Subsector range = leafRanges_[size_t(s)];
  const int32_t* order = leafSegs_.data() + range.firstSeg;
  const int32_t count = range.segCount;
  if (count == 0) return 0;
  const int32_t first = order[0];
  bool allOnePlane = true;
  double sx = 0, sy = 0;
  for (int32_t k = 0; k < count; ++k) {
    const BuildSeg& seg = segs_[size_t(order[k])];
    if (seg.planeIndex != segs_[size_t(first)].planeIndex) allOnePlane = false;
    sx += X(seg.v1) + X(seg.v2);
    sy += Y(seg.v1) + Y(seg.v2);
  }
  const double cx = std::trunc(sx / count * 0.5);
  const double cy = std::trunc(sy / count * 0.5);
  // The angle of each seg's start as seen from the centre.
  startAngles_.resize(size_t(count));
  for (int32_t k = 0; k < count; ++k) {
    const int32_t v = segs_[size_t(order[k])].v1;
    startAngles_[size_t(k)] = BinaryAngle(X(v) - cx, Y(v) - cy);
  }

  uint32_t prevAngle = startAngles_[0];
  segs_[size_t(first)].outputIndex = EmitGLSeg(first, out);
  int32_t n = 1;
  int32_t prev = first;
  const int32_t start = segs_[size_t(first)].v1;

  if (!allOnePlane) {
    for (int32_t round = 1; round < count; ++round) {
      int32_t taken = -1;
      uint32_t takenDiff = 0;
      uint32_t bestDiff = 0xFFFFFFFFu;
      const int32_t prevEnd = segs_[size_t(prev)].v2;
      uint32_t diff = 0;
      for (int32_t k = 0; k < count; ++k) {
        const BuildSeg& seg = segs_[size_t(order[k])];
        diff = prevAngle - startAngles_[size_t(k)];
        if (seg.v1 == prevEnd) {
          taken = order[k];
          takenDiff = diff;
          break;
        }
        if (diff < bestDiff && diff != 0) {
          taken = order[k];
          takenDiff = diff;
          bestDiff = diff;
        }
      }
      if (taken < 0) {
        taken = order[count - 1];
        takenDiff = diff;  // the last seg's own diff
      }
      if (prevEnd != segs_[size_t(taken)].v1) {
        n += EmitGapSeg(s, prevEnd, segs_[size_t(taken)].v1, out);
      }
      prevAngle -= takenDiff;
      segs_[size_t(taken)].outputIndex = EmitGLSeg(taken, out);
      ++n;
      prev = taken;
      if (segs_[size_t(taken)].v2 == start) break;
    }
  } else {
    std::vector<uint8_t>& emitted = emitted_;
    emitted.assign(size_t(count), 0);
    emitted[0] = 1;
    n += EmitFlatLeaf(s, true, 0.0, prev, out);
    n += EmitFlatLeaf(s, false, DBL_MAX, prev, out);
    n += EmitFlatLeaf(s, true, -DBL_MAX, prev, out);
  }

  if (segs_[size_t(prev)].v2 != start) n += EmitGapSeg(s, segs_[size_t(prev)].v2, start, out);
  return n;
}

// A subsector whose segs all lie on one line: the segs along the first seg's
// direction from its start onwards, then the opposite ones from the far end
// back, then the remaining ones along it from the near end. Each seg is
// emitted once; after a taken seg, one starting at the same place follows it.
int32_t BspBuilder::EmitFlatLeaf(int32_t s, bool forward, double lastDot, int32_t& prev,
                                 std::vector<GLSeg>& out) {
  const Subsector range = leafRanges_[size_t(s)];
  const int32_t* order = leafSegs_.data() + range.firstSeg;
  const int32_t count = range.segCount;
  if (count <= 1) return 0;
  const BuildSeg& f = segs_[size_t(order[0])];
  const double ox = X(f.v1), oy = Y(f.v1);
  const double dx = X(f.v2) - ox, dy = Y(f.v2) - oy;
  const bool wanted = forward ? f.alongPlane : !f.alongPlane;
  int32_t n = 0;
  bool took = false;
  for (int32_t round = 1; round < count; ++round) {
    int32_t best = -1;
    double bestDot = forward ? DBL_MAX : -DBL_MAX;
    for (int32_t k = 1; k < count; ++k) {
      if (emitted_[size_t(k)]) continue;
      const BuildSeg& t = segs_[size_t(order[k])];
      if (t.alongPlane != wanted) continue;
      double dot = (Y(t.v1) - oy) * dy + (X(t.v1) - ox) * dx;
      bool beyond = forward ? lastDot < dot : dot < lastDot;
      if (!(beyond || (took && dot == lastDot))) continue;
      if (forward ? dot < bestDot : bestDot < dot) {
        best = k;
        bestDot = dot;
      }
    }
    if (best < 0) break;
    const int32_t index = order[best];
    if (segs_[size_t(prev)].v2 != segs_[size_t(index)].v1) {
      n += EmitGapSeg(s, segs_[size_t(prev)].v2, segs_[size_t(index)].v1, out);
    }
    segs_[size_t(index)].outputIndex = EmitGLSeg(index, out);
    ++n;
    emitted_[size_t(best)] = 1;
    prev = index;
    lastDot = bestDot;
    took = true;
  }
  return n;
}

}  // namespace brennic
