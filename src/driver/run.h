// The program's entry: parses the command line, walks the input archive
// and returns the process exit status (0 done, 1 script error, 2 command
// line error, 20 failure).
#pragma once

namespace brennic {

int RunBrennic(int argc, char** argv);

}  // namespace brennic
