/*
 * Computes how many bytes a lightmap's content takes and throws when a field or the total is too
 * big to store. The size function checks nothing itself; its result is meant to be passed on as
 * contentBytes.
 */
#include "map/lightmap_limits.h"

#include <stdexcept>
#include <string>

namespace brennic {
namespace {

constexpr uint64_t kLargestField16 = 65535;
constexpr uint64_t kContentLimit = uint64_t(1) << 31;
constexpr uint64_t kProbeBytes = 12, kTexelBytes = 6;

void CheckField16(int64_t value, const std::string& what) {
  if (value < 0 || uint64_t(value) > kLargestField16)
    throw std::runtime_error("Lightmap too large: " + what + " " + std::to_string(value) +
                             ", the LIGHTMAP lump holds at most 65535");
}

}  // namespace

uint64_t LightmapContentSize(uint64_t cells, uint64_t samples, uint64_t surfaces,
                             uint64_t coordinates, uint64_t pageSide, uint64_t pages) {
  // Texels dominate: a page of side 1024 takes 6 * 1024 * 1024 = 6291456 bytes, so 341 such pages
  // stay below 2^31 and 342 do not.
  return 28 + 4 * cells + kProbeBytes * samples + 20 * surfaces + 8 * coordinates +
         kTexelBytes * pageSide * pageSide * pages;
}

void CheckLightmapLimits(uint64_t contentBytes, int64_t pageCount, int64_t pageSize,
                         int64_t gridWidth, int64_t gridHeight) {
  CheckField16(pageCount, "page count");
  CheckField16(pageSize, "page size");
  CheckField16(gridWidth, "grid width");
  CheckField16(gridHeight, "grid height");
  // Exactly 2^31 bytes is already refused.
  if (contentBytes >= kContentLimit)
    throw std::runtime_error("Lightmap too large: the LIGHTMAP lump would hold " +
                             std::to_string(contentBytes) + " bytes, it must stay below 2^31");
}

}  // namespace brennic
