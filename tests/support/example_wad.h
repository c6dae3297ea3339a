// The bundled example WAD, written by the examples' own tool into a test's
// folder.
#pragma once

#include <string>

#include "support/run_program.h"

namespace brennic::test {

// Writes example.wad into `dir` and returns its path; throws when the tool
// fails. A `nameSpace` (such as zdoom, unquoted) replaces the example's own
// in MAP01 and names the file example-<nameSpace>.wad.
std::string WriteExampleWad(const TempDir& dir, const std::string& nameSpace = "");

}  // namespace brennic::test
