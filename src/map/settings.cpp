/*
 * Switches one option on for UDMF maps and never off.
 */
#include "map/settings.h"

namespace brennic {

void CarryOverExtendedNodes(Settings& run, bool textMap) {
  if (textMap) run.extendedGLNodes = true;
}

}  // namespace brennic
