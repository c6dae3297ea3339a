// The program's entry: parses the command line, walks the input archive
// and returns the process exit status (0 done, 1 script error, 2 command
// line error, 20 failure).
#pragma once

namespace brennic {

class WadReader;
class WadWriter;
struct Settings;

int RunBrennic(int argc, char** argv);

// The walk over the input directory that a run makes between opening the
// archives and finishing the output: every selected map through a
// MapProcessor, stale GL sets of rebuilt maps dropped, everything else
// copied. With more than one thread the maps go side by side, with the same
// archive and standard output as one at a time. False when a map filter met
// no map. Failures are raised, as in the run (a script error is a
// ScriptError).
bool WalkDirectory(WadReader& reader, WadWriter& writer, Settings& settings);

}  // namespace brennic
