// The run of one input archive: command line, the output file, the walk
// over the input directory (one map at a time or side by side), finishing,
// and the failure handling.
#include "driver/run.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/stopwatch.h"
#include "driver/command_line.h"
#include "driver/map_walk.h"
#include "driver/output_file.h"
#include "map/settings.h"
#include "parallel/worker_pool.h"
#include "udmf/script_error.h"
#include "wad/file_failure.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic {
namespace {

constexpr int kExitFailure = 20;
constexpr int kExitScriptError = 1;

// The line on standard error that goes with a failure's fixed message.
void PrintCause(const std::string& file, const std::string& cause) {
  if (file.empty())
    std::fprintf(stderr, "brennic: %s\n", cause.c_str());
  else
    std::fprintf(stderr, "brennic: %s: %s\n", file.c_str(), cause.c_str());
}

// A failure that does not say which file is put down to the input being
// processed, with `cause`.
void PrintCause(const std::exception& e, const std::string& inputName, const std::string& cause) {
  if (const auto* detail = dynamic_cast<const FailureDetail*>(&e))
    PrintCause(detail->file, detail->cause);
  else
    PrintCause(inputName, cause);
}

std::string FirstLine(const char* message) {
  const std::string text = message && *message ? message : "Unknown exception";
  return text.substr(0, text.find('\n'));
}

// `inputName` is set once the input is accepted, for the failure line.
int Run(int argc, char** argv, std::string& inputName) {
  Settings settings;
  CommandLine commandLine =
      ParseCommandLine(std::vector<std::string>(argv, argv + argc), settings, std::cout, std::cerr,
                       std::getenv("POSIXLY_CORRECT") != nullptr);
  std::cout.flush();
  if (commandLine.exitStatus) return *commandLine.exitStatus;
  if (!settings.inputName) {
    std::vector<std::string> operands = commandLine.Operands();
    if (operands.size() != 1) {
      PrintUsage(std::cout, settings);
      return 0;
    }
    settings.inputName = operands[0];
  }
  const Stopwatch runClock;
  inputName = *settings.inputName;

  // Declared in this order so that a failure closes the writer, then
  // removes the unfinished temporary file, then closes the input.
  auto reader = std::make_unique<WadReader>(inputName);
  OutputFile output(settings.outputName);
  bool mapFound = false;
  {
    WadWriter writer(output.TakeStream(), output.WritingName(), reader->HasIwadHeader());
    mapFound = WalkDirectory(*reader, writer, settings, WalkFor(settings));
    if (!mapFound) std::printf("   Map %s was not found.\n", settings.mapFilter->c_str());
    writer.Finish();
  }
  reader.reset();
  output.Commit();

  if (!mapFound) {
    PrintCause(inputName, "no map is named " + *settings.mapFilter);
    return kExitFailure;
  }
  if (!settings.noTiming) std::printf("\nTotal time: %.3f seconds.\n", runClock.Seconds());
  return 0;
}

void PrintFailure(const char* message) {
  std::printf("%s\n", message && *message ? message : "Unknown exception");
}

// The bakes' threads are the maps' too: one thread means one map at a time.
int32_t RunThreads(const Settings& settings) {
  return WorkerPool::ThreadCount(settings.threadCount, INT32_MAX);
}

}  // namespace

MapWalk WalkFor(const Settings& settings) {
  return RunThreads(settings) <= 1 ? MapWalk::OneMapAtATime : MapWalk::SideBySide;
}

bool WalkDirectory(WadReader& reader, WadWriter& writer, Settings& settings, MapWalk walk) {
  const WalkPlan plan = PlanWalk(reader, settings);
  if (walk == MapWalk::OneMapAtATime)
    WalkOneMapAtATime(reader, writer, settings, plan);
  else
    WalkSideBySide(reader, writer, settings, plan, RunThreads(settings));
  return plan.mapFound;
}

int RunBrennic(int argc, char** argv) {
  // Line by line, so that progress on stdout and messages on stderr keep
  // their order when both go to one place.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  int status = kExitFailure;
  std::string inputName;
  try {
    status = Run(argc, argv, inputName);
  } catch (const ScriptError&) {
    // The scanner has printed its report; unwinding removed the output.
    status = kExitScriptError;
  } catch (const std::runtime_error& e) {
    PrintFailure(e.what());
    PrintCause(e, inputName, FirstLine(e.what()));
  } catch (const std::bad_alloc& e) {
    std::printf("Out of memory\n");
    PrintCause(e, inputName, "out of memory");
  } catch (const std::exception& e) {
    PrintFailure(e.what());
    PrintCause(e, inputName, FirstLine(e.what()));
  } catch (...) {
    std::printf("Unhandled exception. Brennic cannot continue.\n");
    PrintCause(inputName, "unhandled exception");
  }
  std::fflush(stdout);
  return status;
}

}  // namespace brennic
