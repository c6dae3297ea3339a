// The whole program on an archive, and what it wrote read back per map with
// the core decoders: the map's records (binary lumps or TEXTMAP), its GL tree
// (the stream in SSECTORS or ZNODES, or the GL_ lumps after the map) and its
// LIGHTMAP. Real-map tests check the decoded output, never the builder's memory.
#pragma once

#include <string>
#include <vector>

#include "map/map_data.h"
#include "output/gl_tree_decoder.h"
#include "output/output_map_decoder.h"
#include "support/node_checks.h"
#include "support/run_program.h"

namespace brennic::test {

// What the core decoder reads back per map; DecodeOutputMaps gives every
// map of an archive.
using OutputMap = DecodedOutputMap;

struct PipelineRun {
  ProgramResult program;
  std::string outputPath;
  std::vector<OutputMap> maps;
};

// Runs brennic with kQuickBake, `options` (which may override it), "-o
// out-<tag>.wad" and `inputWad` in `dir`, then decodes the output (when the
// run succeeded).
PipelineRun RunPipeline(const std::string& inputWad, const std::vector<std::string>& options,
                        const TempDir& dir, const std::string& tag = "default");

// NodeChecks on a decoded map: its lines and sides over the decoded tree.
NodeCheckResult CheckWrittenNodes(const OutputMap& map, int points, uint32_t seed = 1);

// How often `needle` occurs in `text`.
int CountOccurrences(const std::string& text, const std::string& needle);

// Empty when both trees hold the same vertices, segs, subsectors and nodes;
// otherwise the first difference. Partitions are compared exactly unless one
// tree keeps full 16.16 partitions (XGL3) and the other only map units: then
// the map-unit form must hold the integer part of the point and the same
// direction.
std::string CompareTrees(const OutputMap& expected, const OutputMap& actual);

}  // namespace brennic::test
