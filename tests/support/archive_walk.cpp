/*
 * Runs one directory walk from a reader on the input to a writer in a temporary directory, and
 * turns what it throws into fields of the result.
 */
#include "support/archive_walk.h"

#include <exception>

#include "driver/run.h"
#include "support/run_program.h"
#include "support/stream_capture.h"
#include "udmf/script_error.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic::test {

WalkRun WalkArchive(const std::string& inputPath, Settings settings, MapWalk walk) {
  TempDir dir;
  WalkRun run;
  {
    StreamCapture out(1);
    StreamCapture err(2);
    try {
      WadReader reader(inputPath);
      WadWriter writer(dir.File("out.wad"), reader.HasIwadHeader());
      WalkDirectory(reader, writer, settings, walk);
      writer.Finish();
    } catch (const ScriptError&) {
      run.scriptError = true;
    } catch (const std::exception& e) {
      run.failure = e.what();
    }
    // Taken after the catch blocks, so a walk that threw still returns what it had printed until
    // then.
    run.err = err.Take();
    run.out = out.Take();
  }
  run.settings = std::move(settings);
  if (!run.scriptError && run.failure.empty()) run.wad = ReadFile(dir.File("out.wad"));
  return run;
}

}  // namespace brennic::test
