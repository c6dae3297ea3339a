// Shared by the tests that hold the side-by-side walk against one map at a
// time: options as the program reads them, and the failure lines.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "map/settings.h"

namespace brennic::test {

inline std::vector<std::string> Args(std::vector<std::string> args,
                                     const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The Settings the program runs with for `options`, without timing lines.
inline Settings OptionSettings(const std::vector<std::string>& options) {
  Settings settings;
  std::ostringstream out, err;
  const CommandLine line = ParseCommandLine(Args(Args({"brennic"}, options), {"--no-timing"}),
                                            settings, out, err, false);
  EXPECT_FALSE(line.exitStatus.has_value()) << err.str();
  return settings;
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

}  // namespace brennic::test
