// Reads back what the DeflateLumpWriter wrote: one complete zlib stream.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brennic {

// The inflated bytes. A corrupt or truncated stream, or bytes after its end,
// raise "zlib stream: <reason>" as a runtime error.
std::vector<uint8_t> InflateLumpStream(std::span<const uint8_t> compressed);

}  // namespace brennic
