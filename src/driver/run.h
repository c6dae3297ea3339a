// The program's entry: parses the command line, walks the input archive
// and returns the process exit status (0 done, 1 script error, 2 command
// line error, 20 failure).
#pragma once

#include <string>

namespace brennic {

int RunBrennic(int argc, char** argv);

// True when both names exist and denote one file (device and inode); a name
// that does not exist is never the same file as another.
bool SameFile(const std::string& a, const std::string& b);

// The name the output is written under when it would overwrite the input:
// .wad -> .daw, .WAD -> .dAw (any case of W, A, D), otherwise ".x" appended.
std::string TemporaryName(const std::string& outputName);

}  // namespace brennic
