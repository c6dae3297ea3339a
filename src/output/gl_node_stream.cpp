// GL node streams (not yet filled in).
#include "output/gl_node_stream.h"

namespace brennic {

void WriteExtendedGLStream(const MapData&, WadWriter& writer, std::string_view lumpName,
                           const Settings&) {
  writer.StartLump(lumpName);
}
void WriteCompressedGLStream(const MapData&, WadWriter& writer, std::string_view lumpName,
                             const Settings&) {
  writer.StartLump(lumpName);
}

}  // namespace brennic
