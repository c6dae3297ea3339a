// Map writer (not yet filled in): copies the map's lumps through.
#include "output/write_map.h"

namespace brennic {

void WriteMap(const MapWriteContext& c) {
  int end = c.reader.EndOfMap(c.markerIndex);
  for (int i = c.markerIndex; i < end; ++i) c.writer.CopyEntry(c.reader, i);
}

}  // namespace brennic
