// Every option value of one run, with its default. The option parser fills
// it; after that only CarryOverExtendedNodes changes it, as maps start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brennic {

// The values are the option table's numbers, kept so that a mode reads the
// same in either place.
enum class BlockmapMode : int32_t { Build = 0, Empty = 1 };
// Rebuilding is not supported: it is reported, then the input's is kept.
enum class RejectMode : int32_t { KeepInput = 0, Zeroes = 1, Empty = 2, Rebuild = 3 };

struct Settings {
  std::string outputName = "tmp.wad";
  std::optional<std::string> inputName;
  std::optional<std::string> mapFilter;
  bool buildNodes = true;
  bool checkPolyobjects = true;
  int32_t maxSegs = 64;
  int32_t splitCost = 8;
  int32_t diagonalCost = 16;
  bool extendedGLNodes = true;
  bool compressNodes = true;
  bool glV5 = false;
  // Binary maps also get vanilla SEGS, SSECTORS and NODES, their GL nodes
  // then go into the separate GL lumps.
  bool classicNodes = false;
  BlockmapMode blockmapMode = BlockmapMode::Build;
  RejectMode rejectMode = RejectMode::KeepInput;
  bool noPrune = false;
  bool writeComments = false;
  int32_t lightmapSampleSize = 8;
  int32_t lightmapSize = 1024;
  int32_t multisample = 1;
  // The opt-in release bake: samples kept inside their faces, a smooth
  // bounce repeated `bounces` times, glow by area, what the engine draws.
  bool highQuality = false;
  int32_t bounces = 1;
  int32_t threadCount = 0;
  bool showWarnings = false;
  bool noTiming = false;
};

// The one choice a map hands on to the maps after it: a UDMF map turns
// extended GL nodes on, for itself and for every later map of the run. Both
// walks call it as each map starts, in input order.
void CarryOverExtendedNodes(Settings& run, bool textMap);

}  // namespace brennic
