// Runs the built executables and captures what they print.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brennic::test {

struct ProgramResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status; 128 + signal number when killed
};

// Options that keep the lightmap bake of a whole real WAD small (one texel
// per surface, the coarsest grid) for tests that check everything else.
inline const std::vector<std::string> kQuickBake = {"-Q", "128", "-S", "1"};

// Standard output with each map's lightmap lines (from "Thing lights:" to
// the indirect pass's "Texels traced:" line and its blank line) taken out,
// for tests of the other steps' messages.
std::string WithoutBakeLines(const std::string& out);

// Runs brennic with `args` (argv[1..]) in directory `cwd`. `env` entries are
// added to the environment (an empty value still sets the variable).
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& cwd = ".",
                         const std::map<std::string, std::string>& env = {});
// The same with another built program, such as brennic-view.
ProgramResult RunExecutable(const std::string& executable, const std::vector<std::string>& args,
                            const std::string& cwd = ".",
                            const std::map<std::string, std::string>& env = {});

// Conditions the program runs under, for failure injection.
struct ProgramLimits {
  // Writes past this many bytes of any one file fail (as on a full disk)
  // instead of stopping the process; 0 for no limit.
  uint64_t fileSize = 0;
  // Permission bits hold for the program even when the tests run as root.
  bool obeyPermissions = false;
};
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                         const ProgramLimits& limits);

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Where the Debian packages put a Freedoom WAD ("freedoom2.wad", ...); fails
// the test when it is not installed.
std::string FreedoomWad(const std::string& name);

}  // namespace brennic::test
