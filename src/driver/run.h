// The program's entry: parses the command line, walks the input archive
// and returns the process exit status.
#pragma once

namespace brennic {

int RunBrennic(int argc, char** argv);

}  // namespace brennic
