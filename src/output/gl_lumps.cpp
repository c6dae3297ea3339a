// GL node lumps (not yet filled in).
#include "output/gl_lumps.h"

namespace brennic {

void WriteGLLumps(const MapData&, WadWriter&, const std::string&, bool) {}

}  // namespace brennic
