/*
 * Runs the program on an archive, reads back what it wrote, and checks or compares the trees in
 * it. RunPipeline assembles the arguments, runs them in the test's directory and decodes the
 * output only after exit status 0, so a test has to look at the program's status before an empty
 * map list means anything. CheckWrittenNodes passes one decoded tree on to the node checks.
 * CompareTrees goes through two of them list by list and reports the first difference.
 */
#include "support/pipeline.h"

#include <cmath>
#include <sstream>

namespace brennic::test {
namespace {

// Sine of the angle between two partition deltas: 0 for parallel ones, about 0.707 for (1,0)
// against (1,1). Deltas that are zero, at right angles or opposed give 1, so a reversed partition
// is not taken for the same one although its sine is 0.
double Direction(const Node& a, const Node& b) {
  double ax = double(a.dx), ay = double(a.dy), bx = double(b.dx), by = double(b.dy);
  double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la == 0 || lb == 0 || ax * bx + ay * by <= 0) return 1;
  return std::fabs(ax * by - ay * bx) / (la * lb);
}

// `full` keeps 16.16 partitions; `units` has the map-unit form of the same.
bool SamePartition(const Node& full, const Node& units, bool mixed) {
  if (!mixed)
    return full.x == units.x && full.y == units.y && full.dx == units.dx && full.dy == units.dy;
  // Rounds down, not toward zero: -0.5 (-32768) becomes -1.0 (-65536). The unsigned cast is for
  // the left shift of a negative value.
  auto floorUnit = [](Fixed v) { return Fixed(uint32_t(v >> 16) << 16); };
  // Where the delta fits 32 bits the map-unit form is its integer part;
  // a halved one must at least give the same line.
  return floorUnit(full.x) == units.x && floorUnit(full.y) == units.y &&
         Direction(full, units) < 1.0 / 4096;
}

template <typename T, typename Same>
std::string CompareLists(const char* what, const std::vector<T>& a, const std::vector<T>& b,
                         Same same) {
  // Sizes come first, since the loop indexes `b` by the length of `a`.
  if (a.size() != b.size()) {
    return std::string(what) + " count " + std::to_string(a.size()) + " vs " +
           std::to_string(b.size());
  }
  for (size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return std::string(what) + " " + std::to_string(i) + " differs";
  return "";
}

}  // namespace

PipelineRun RunPipeline(const std::string& inputWad, const std::vector<std::string>& options,
                        const TempDir& dir, const std::string& tag) {
  PipelineRun run;
  run.outputPath = dir.File("out-" + tag + ".wad");
  std::vector<std::string> args = kQuickBake;
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-o", run.outputPath, inputWad});
  run.program = RunProgram(args, dir.path());
  if (run.program.status == 0) run.maps = DecodeOutputMaps(run.outputPath);
  return run;
}

NodeCheckResult CheckWrittenNodes(const OutputMap& map, int points, uint32_t seed) {
  return NodeChecks(map.records,
                    {map.tree.vertices, map.tree.segs, map.tree.subsectors, map.tree.nodes}, points,
                    seed);
}

int CountOccurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  // Resumes one character past the last match's start, so overlapping matches count: "aa" is found
  // twice in "aaa".
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++count;
  return count;
}

std::string CompareTrees(const OutputMap& expected, const OutputMap& actual) {
  // Only an XGL3 stream keeps fractional partitions; the other forms hold
  // map units.
  auto keepsFractions = [](const OutputMap& m) {
    return m.treeSource != "GL lumps" && m.tree.format == 3;
  };
  const bool mixed = keepsFractions(expected) != keepsFractions(actual);
  const DecodedGLTree& e = expected.tree;
  const DecodedGLTree& a = actual.tree;
  std::string diff =
      CompareLists("vertex", e.vertices, a.vertices,
                   [](const Vertex& p, const Vertex& q) { return p.x == q.x && p.y == q.y; });
  // Each list is compared only when those before it agree, because segs refer to vertices by index
  // and a renumbering would make later differences meaningless.
  if (diff.empty())
    diff = CompareLists("seg", e.segs, a.segs, [](const GLSeg& p, const GLSeg& q) {
      return p.v1 == q.v1 && p.v2 == q.v2 && p.linedef == q.linedef && p.side == q.side &&
             p.partner == q.partner;
    });
  if (diff.empty())
    diff = CompareLists("subsector", e.subsectors, a.subsectors,
                        [](const Subsector& p, const Subsector& q) {
                          return p.firstSeg == q.firstSeg && p.segCount == q.segCount;
                        });
  if (diff.empty()) {
    diff = CompareLists("node", e.nodes, a.nodes, [&](const Node& x, const Node& y) {
      for (int c = 0; c < 2; ++c) {
        if (x.children[c] != y.children[c]) return false;
        for (int k = 0; k < 4; ++k)
          if (x.bbox[c][k] != y.bbox[c][k]) return false;
      }
      if (!mixed) return SamePartition(x, y, false);
      // SamePartition floors only its first argument, so the tree with fractions has to go there.
      return keepsFractions(expected) ? SamePartition(x, y, true) : SamePartition(y, x, true);
    });
  }
  if (diff.empty() && e.mapVertexCount != a.mapVertexCount) {
    std::ostringstream text;
    text << "map vertex count " << e.mapVertexCount << " vs " << a.mapVertexCount;
    diff = text.str();
  }
  return diff;
}

}  // namespace brennic::test
