// Dividing a seg set along its partition: segs go to the front or back set,
// crossing segs (and their partners, wherever they are) are cut, segs along
// the partition are cut at every vertex on it, and the crossing vertices are
// filed for the minisegs.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/console.h"
#include "bsp/bsp_builder.h"
#include "bsp/classify.h"

namespace brennic {

namespace {

int16_t MapUnits(Fixed v) { return int16_t(v >> 16); }

// A seg left whole by a division lies on the side of its other end.
int SideOfEnd(int endSide) { return endSide < 0 ? 0 : 1; }

}  // namespace

// Where a crossing seg goes. Returns -1 when it is cut at `vertex`, or the
// side it goes to whole: a cut whose point snaps onto one of the seg's own
// ends would cut off nothing, and taking it can make the same partition come
// back forever. The partner of a seg left whole is left whole as well.
int BspBuilder::CutSideOf(int32_t index, const PartitionLine& p, const int sides[2],
                          bool lookupOnly, int32_t& vertex) {
  const BuildSeg& seg = segs_[size_t(index)];
  for (size_t k = 0; k < uncutPartners_.size(); k += 2) {
    if (uncutPartners_[k] != index) continue;
    vertex = uncutPartners_[k + 1];
    return SideOfEnd(vertex == seg.v1 ? sides[1] : sides[0]);
  }
  double fr = SplitFraction(p, X(seg.v1), Y(seg.v1), X(seg.v2), Y(seg.v2));
  const BuildVertex& a = vertices_[size_t(seg.v1)];
  const BuildVertex& b = vertices_[size_t(seg.v2)];
  Fixed x = Fixed(a.x + int64_t(std::trunc((double(b.x) - a.x) * fr)));
  Fixed y = Fixed(a.y + int64_t(std::trunc((double(b.y) - a.y) * fr)));
  vertex = lookupOnly ? grid_.FindVertexClose(x, y) : grid_.SelectVertexClose(x, y);
  if (vertex != seg.v1 && vertex != seg.v2) return -1;
  if (!lookupOnly)
    ConsolePrintf("SelectVertexClose selected endpoint of seg %u\n", unsigned(index));
  if (seg.partner >= 0) {
    uncutPartners_.push_back(seg.partner);
    uncutPartners_.push_back(vertex);
  }
  return SideOfEnd(vertex == seg.v1 ? sides[1] : sides[0]);
}

// The division that DivideSegs would make, without making it.
bool BspBuilder::DivisionTakesBothSides(SegSet set, const Partition& partition) {
  const PartitionLine p(partition);
  uncutPartners_.clear();
  bool taken[2] = {false, false};
  for (int32_t i = set.head; i >= 0; i = segs_[size_t(i)].next) {
    int side = 1;
    if (i != forcedSeg_) {
      int sides[2];
      side = ClassifySeg(p, segs_[size_t(i)], sides);
      if (side < 0) {
        int32_t vertex;
        side = CutSideOf(i, p, sides, true, vertex);
      }
    }
    if (side <= 0) taken[0] = true;
    if (side != 0) taken[1] = true;
    if (taken[0] && taken[1]) return true;
  }
  return false;
}

void BspBuilder::PushSeg(SegSet& to, int32_t seg) {
  segs_[size_t(seg)].next = to.head;
  to.head = seg;
}

// A seg wholly on one side; an end on the partition is a crossing, and a seg
// on it lies along it.
void BspBuilder::KeepOnSide(const PartitionLine& p, int32_t i, int side, const int sides[2],
                            Division& out) {
  SegSet& to = side == 0 ? out.front : out.back;
  PushSeg(to, i);
  ++to.count;
  const BuildSeg& seg = segs_[size_t(i)];
  if (sides[0] == 0) {
    double d1 = RecordCrossing(p, seg.v1);
    if (sides[1] == 0) {
      double d2 = RecordCrossing(p, seg.v2);
      onPartition_.push_back({d1, i, d2 > d1});
    }
  } else if (sides[1] == 0) {
    RecordCrossing(p, seg.v2);
  }
}

// A seg the partition crosses: cut in two (its partner with it), unless the
// cut would fall on an end, and then kept whole on the side it lies on.
void BspBuilder::SplitAcross(const PartitionLine& p, int32_t i, const int sides[2], Division& out) {
  if (segs_[size_t(i)].polyLoop != 0) {
    const BuildSeg& seg = segs_[size_t(i)];
    const BuildVertex& a = vertices_[size_t(seg.v1)];
    const BuildVertex& b = vertices_[size_t(seg.v2)];
    ConsolePrintf("   Split seg %lu (%d,%d)-(%d,%d) of sector %d on line %d\n", (unsigned long)i,
                  MapUnits(a.x), MapUnits(a.y), MapUnits(b.x), MapUnits(b.y), seg.frontSector,
                  seg.linedef);
  }
  int32_t vertex;
  int whole = CutSideOf(i, p, sides, false, vertex);
  if (whole >= 0) {
    SegSet& to = whole == 0 ? out.front : out.back;
    PushSeg(to, i);
    ++to.count;
  } else {
    int32_t piece = CutSeg(i, vertex, sides[0]);
    ++out.front.count;
    ++out.back.count;
    PushSeg(out.front, piece);
    PushSeg(out.back, i);
    int32_t partner = segs_[size_t(i)].partner;
    if (partner >= 0) {
      int32_t partnerPiece = CutSeg(partner, vertex, sides[1]);
      segs_[size_t(partner)].next = partnerPiece;
      segs_[size_t(piece)].partner = partnerPiece;
      segs_[size_t(partnerPiece)].partner = piece;
    }
  }
  RecordCrossing(p, vertex);
}

// The forced seg (gone to the back) gets a miniseg along it on each side,
// or its waiting partner on the front.
void BspBuilder::AddForcedMinisegs(int32_t i, int32_t chosenSeg, Division& out) {
  const int32_t v1 = segs_[size_t(i)].v1, v2 = segs_[size_t(i)].v2;
  int32_t m1 = NewMiniseg(v2, v1, -1, chosenSeg);
  int32_t x;
  if (forcedPartner_ == -1) {
    x = NewMiniseg(v1, v2, m1, chosenSeg);
    PushSeg(out.front, x);
  } else {
    x = forcedPartner_;
    segs_[size_t(x)].partner = m1;
    segs_[size_t(m1)].partner = x;
  }
  const int32_t sector = segs_[size_t(i)].frontSector;
  for (int32_t s : {x, m1}) {
    segs_[size_t(s)].frontSector = sector;
    segs_[size_t(s)].backSector = sector;
  }
  PushSeg(out.back, m1);
}

BspBuilder::Division BspBuilder::DivideSegs(SegSet set, const Partition& partition,
                                            int32_t chosenSeg) {
  const PartitionLine p(partition);
  Division out;
  crossings_.Clear();
  onPartition_.clear();
  uncutPartners_.clear();
  for (int32_t i = set.head; i >= 0;) {
    const int32_t next = segs_[size_t(i)].next;
    int sides[2] = {0, 0};
    int side = 1;
    const bool forced = i == forcedSeg_;
    if (forced) {
      forcedSeg_ = -1;
    } else {
      side = ClassifySeg(p, segs_[size_t(i)], sides);
    }
    if (side >= 0)
      KeepOnSide(p, i, side, sides, out);
    else
      SplitAcross(p, i, sides, out);
    if (forced) AddForcedMinisegs(i, chosenSeg, out);
    i = next;
  }

  crossings_.Order();
  SplitColinearSegs(p);
  CloseGaps(partition, chosenSeg, out.front, out.back);
  return out;
}

double BspBuilder::RecordCrossing(const PartitionLine& p, int32_t vertex) {
  double d = (Y(vertex) - p.y) * p.dy + (X(vertex) - p.x) * p.dx;
  crossings_.Insert(d, vertex);
  return d;
}

void BspBuilder::RemoveStarting(int32_t vertex, int32_t seg) {
  int32_t* link = &vertices_[size_t(vertex)].firstStarting;
  while (*link >= 0 && *link != seg) link = &segs_[size_t(*link)].nextStarting;
  if (*link == seg) *link = segs_[size_t(seg)].nextStarting;
}

void BspBuilder::RemoveEnding(int32_t vertex, int32_t seg) {
  int32_t* link = &vertices_[size_t(vertex)].firstEnding;
  while (*link >= 0 && *link != seg) link = &segs_[size_t(*link)].nextEnding;
  if (*link == seg) *link = segs_[size_t(seg)].nextEnding;
}

// The piece is always the part on the front side when v1Side is -1 or +1:
// with v1 behind the partition the seg keeps v1 -> vertex, otherwise the
// piece takes v1 -> vertex.
int32_t BspBuilder::CutSeg(int32_t seg, int32_t vertex, int v1Side) {
  const int32_t piece = int32_t(segs_.size());
  segs_.push_back(segs_[size_t(seg)]);
  if (2 * size_t(seg) < endAngles_.size()) {
    endAngles_[2 * size_t(seg)] = endAngles_[2 * size_t(seg) + 1] = kUnknownAngle;
  }
  BuildSeg& s = segs_[size_t(seg)];
  BuildSeg& c = segs_[size_t(piece)];
  if (v1Side > 0) {
    const int32_t oldEnd = s.v2;
    RemoveEnding(oldEnd, seg);
    s.v2 = vertex;
    c.v1 = vertex;
    c.nextStarting = vertices_[size_t(vertex)].firstStarting;
    vertices_[size_t(vertex)].firstStarting = piece;
    c.nextEnding = vertices_[size_t(oldEnd)].firstEnding;
    vertices_[size_t(oldEnd)].firstEnding = piece;
    s.nextEnding = vertices_[size_t(vertex)].firstEnding;
    vertices_[size_t(vertex)].firstEnding = seg;
  } else {
    const int32_t oldStart = s.v1;
    RemoveStarting(oldStart, seg);
    s.v1 = vertex;
    c.v2 = vertex;
    c.nextStarting = vertices_[size_t(oldStart)].firstStarting;
    vertices_[size_t(oldStart)].firstStarting = piece;
    c.nextEnding = vertices_[size_t(vertex)].firstEnding;
    vertices_[size_t(vertex)].firstEnding = piece;
    s.nextStarting = vertices_[size_t(vertex)].firstStarting;
    vertices_[size_t(vertex)].firstStarting = seg;
  }
  return piece;
}

int32_t BspBuilder::NewMiniseg(int32_t from, int32_t to, int32_t partner, int32_t chosenSeg) {
  const int32_t index = int32_t(segs_.size());
  BuildSeg m;
  m.v1 = from;
  m.v2 = to;
  m.partner = partner;
  m.planeIndex = chosenSeg >= 0 ? segs_[size_t(chosenSeg)].planeIndex : -1;
  m.alongPlane = true;
  m.nextStarting = vertices_[size_t(from)].firstStarting;
  vertices_[size_t(from)].firstStarting = index;
  m.nextEnding = vertices_[size_t(to)].firstEnding;
  vertices_[size_t(to)].firstEnding = index;
  segs_.push_back(m);
  if (partner >= 0) segs_[size_t(partner)].partner = index;
  return index;
}

// Segs lying on the partition are cut at every vertex on it between their
// ends, so that both sides see the same vertices along the partition.
void BspBuilder::SplitColinearSegs(const PartitionLine& p) {
  for (const OnPartitionSeg& record : onPartition_) {
    int32_t seg = record.seg;
    const int32_t end = segs_[size_t(seg)].v2;
    // The cut loop stops at the seg's end even where another vertex was
    // filed at the end's distance first.
    const double endDistance = (Y(end) - p.y) * p.dy + (X(end) - p.x) * p.dx;
    const int32_t step = record.forward ? 1 : -1;
    int32_t at = crossings_.Find(record.distance);
    if (at < 0) continue;
    int32_t e1 = at + step;
    if (e1 < 0 || e1 >= crossings_.Size()) continue;
    int32_t e2 = e1 + step;
    while (e2 >= 0 && e2 < crossings_.Size()) {
      const CrossingTree::Event& event = crossings_.At(e1);
      if (event.vertex == end) break;
      if (record.forward ? !(event.distance < endDistance) : !(event.distance > endDistance)) break;
      int32_t piece = CutSeg(seg, event.vertex, +1);
      segs_[size_t(seg)].next = piece;
      int32_t partner = segs_[size_t(seg)].partner;
      if (partner >= 0) {
        int32_t partnerPiece = CutSeg(partner, event.vertex, +1);
        segs_[size_t(partner)].next = partnerPiece;
        segs_[size_t(seg)].partner = partnerPiece;
        segs_[size_t(partnerPiece)].partner = seg;
        segs_[size_t(partner)].partner = piece;
        segs_[size_t(piece)].partner = partner;
      }
      seg = piece;
      e1 = e2;
      e2 += step;
    }
  }
}

}  // namespace brennic
