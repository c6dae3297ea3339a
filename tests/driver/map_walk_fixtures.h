// Shared by the tests that hold the side-by-side walk against one map at a
// time: the switch, and whole runs through the program.
#pragma once

#include "support/run_program.h"
#include "support/wad_builder.h"

#include <map>
#include <string>
#include <vector>

namespace brennic::test {

inline const std::map<std::string, std::string> kOneMapAtATime = {
    {"BRENNIC_ONE_MAP_AT_A_TIME", "1"}};

inline std::vector<std::string> Args(std::vector<std::string> args,
                                     const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The failure's cause on standard error, without the node builder's
// progress lines (those of maps side by side may interleave).
inline std::string CauseLines(const std::string& err) {
  std::string causes;
  size_t at = 0;
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(at, end - at);
    if (line.rfind("brennic:", 0) == 0) causes += line + "\n";
    at = end + 1;
  }
  return causes;
}

struct WholeRun {
  ProgramResult result;
  Bytes wad;
};

inline WholeRun Compile(const TempDir& dir, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env = {}) {
  WholeRun run{RunProgram(Args(args, {"-o", "out.wad", "--no-timing"}), dir.path(), env), {}};
  run.wad = ReadFile(dir.File("out.wad"));
  return run;
}

}  // namespace brennic::test
