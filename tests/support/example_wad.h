// The bundled example WAD, written by the examples' own tool into a test's
// folder.
#pragma once

#include <string>

#include "support/run_program.h"

namespace brennic::test {

// Writes example.wad into `dir` and returns its path; fails the test when
// the tool fails.
std::string WriteExampleWad(const TempDir& dir);

}  // namespace brennic::test
