// The command line: options into Settings, the usage and version texts.
// The parser never ends the process itself; it says which exit status the
// run ends with, so that it can be exercised in-process.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "map/settings.h"

namespace brennic {

// A mistyped command line must not look like a finished build to a script.
inline constexpr int kExitCommandLineError = 2;

struct CommandLine {
  // Set when the run ends right after parsing (help, version, -v, an error).
  std::optional<int> exitStatus;
  // The argument vector as permuted by the parser: options first, then the
  // arguments left unparsed from `firstOperand` on.
  std::vector<std::string> arguments;
  size_t firstOperand = 1;

  std::vector<std::string> Operands() const;
};

// `args[0]` is the invocation name the error messages begin with. Messages
// of the parser go to `err`; usage, version and the "Try" line to `out`.
// `posixlyCorrect` stands for the environment variable POSIXLY_CORRECT.
CommandLine ParseCommandLine(std::vector<std::string> args, Settings& settings, std::ostream& out,
                             std::ostream& err, bool posixlyCorrect);

void PrintUsage(std::ostream& out, const Settings& settings);
void PrintVersion(std::ostream& out);
int32_t RoundUpPow2(int32_t v);

}  // namespace brennic
