// Every option value of one run, with its default. The option parser fills
// it; the node step turns extendedGLNodes on for UDMF maps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brennic {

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
  int32_t blockmapMode = 0;
  int32_t rejectMode = 0;
  bool noPrune = false;
  bool writeComments = false;
  int32_t lightmapSampleSize = 8;
  int32_t lightmapSize = 1024;
  int32_t multisample = 1;
  int32_t threadCount = 0;
  bool showWarnings = false;
  bool noTiming = false;
};

}  // namespace brennic
