/*
 * Runs the example tool through the shell to write a WAD into the caller's folder; single quotes
 * keep paths with spaces whole, and a nonzero status throws.
 */
#include "support/example_wad.h"

#include <cstdlib>
#include <stdexcept>

namespace brennic::test {

std::string WriteExampleWad(const TempDir& dir, const std::string& nameSpace) {
  const std::string path =
      dir.File(nameSpace.empty() ? "example.wad" : "example-" + nameSpace + ".wad");
  std::string command = std::string("'") + BRENNIC_EXAMPLE_TOOL + "' '" + path + "'";
  if (!nameSpace.empty()) command += " '" + nameSpace + "'";
  command += " >/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  return path;
}

}  // namespace brennic::test
