#include "support/example_wad.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brennic::test {

std::string WriteExampleWad(const TempDir& dir, const std::string& nameSpace) {
  const std::string path =
      dir.File(nameSpace.empty() ? "example.wad" : "example-" + nameSpace + ".wad");
  std::string command = std::string("'") + BRENNIC_EXAMPLE_TOOL + "' '" + path + "'";
  if (!nameSpace.empty()) command += " '" + nameSpace + "'";
  command += " >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return path;
}

}  // namespace brennic::test
