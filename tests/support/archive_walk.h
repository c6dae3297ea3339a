// The walk over an archive's directory run in-process, by either walk, with
// what it wrote and printed: the tests hold the side-by-side walk against
// one map at a time this way.
#pragma once

#include <string>

#include "driver/map_walk.h"
#include "map/settings.h"
#include "support/wad_builder.h"

namespace brennic::test {

struct WalkRun {
  Bytes wad;            // the archive written; empty when the walk failed
  std::string out;      // standard output
  std::string err;      // standard error (the node builder's progress)
  std::string failure;  // what the walk raised, empty when it did not
  bool scriptError = false;
  Settings settings;  // as the walk left them
};

// Both standard streams are captured while the walk runs: the side-by-side
// walk prints the maps' blocks there itself, in input order.
WalkRun WalkArchive(const std::string& inputPath, Settings settings, MapWalk walk);

}  // namespace brennic::test
