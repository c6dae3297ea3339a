// The program's entry: parses the command line, walks the input archive
// and returns the process exit status (0 done, 1 script error, 2 command
// line error, 20 failure).
#pragma once

namespace brennic {

class WadReader;
class WadWriter;
struct Settings;
enum class MapWalk;

int RunBrennic(int argc, char** argv);

// The walk over the input directory that a run makes between opening the
// archives and finishing the output: every selected map through a
// MapProcessor, stale GL sets of rebuilt maps dropped, everything else
// copied, by `walk` (both give the same archive and standard output). False
// when a map filter met no map. Failures are raised, as in the run (a script
// error is a ScriptError).
bool WalkDirectory(WadReader& reader, WadWriter& writer, Settings& settings, MapWalk walk);

// The run's walk: one map at a time when it has a single thread, else side
// by side.
MapWalk WalkFor(const Settings& settings);

}  // namespace brennic
