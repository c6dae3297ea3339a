// The run of one input archive: command line, choice of the output file,
// the walk over the input directory (maps to a MapProcessor, stale GL sets
// dropped, everything else copied), finishing, and the failure handling.
#include "driver/run.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/map_processor.h"
#include "map/settings.h"
#include "udmf/script_error.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic {
namespace {

constexpr int kExitFailure = 20;
constexpr int kExitScriptError = 1;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whole names, case-insensitive (a --map value longer than 8 characters
// matches no marker).
bool NamesEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool MapSelected(const WadReader& reader, int marker, const Settings& settings) {
  return !settings.mapFilter || NamesEqualNoCase(reader.EntryName(marker), *settings.mapFilter);
}

// A GL_<map> set belongs to the map named by the rest of its marker.
bool GLSetSelected(const WadReader& reader, int marker, const Settings& settings) {
  return !settings.mapFilter ||
         NamesEqualNoCase(std::string_view(reader.EntryName(marker)).substr(3),
                          *settings.mapFilter);
}

void ProcessMap(WadReader& reader, WadWriter& writer, int marker, Settings& settings) {
  const Clock::time_point mapStart = Clock::now();
  MapProcessor processor(reader, marker);
  processor.LoadMap(settings);
  processor.RunNodeStep(settings);
  processor.RunLightmapStep(settings);
  processor.WriteMap(writer, settings);
  if (!settings.noTiming) std::printf("   %.3f seconds.\n", SecondsSince(mapStart));
}

void WalkDirectory(WadReader& reader, WadWriter& writer, Settings& settings) {
  int i = 0;
  while (i < reader.LumpCount()) {
    const bool startsMap = reader.StartsMap(i);
    if (startsMap && MapSelected(reader, i, settings)) {
      ProcessMap(reader, writer, i, settings);
      i = reader.EndOfMap(i);
    } else if (!startsMap && settings.buildNodes && reader.StartsGLSet(i)) {
      // Stale GL nodes of a map that is rebuilt are dropped.
      if (GLSetSelected(reader, i, settings)) {
        i = reader.EndOfGLSet(i);
      } else {
        writer.CopyEntry(reader, i);
        ++i;
      }
    } else {
      // Also the lumps of a map the filter leaves alone, one by one.
      writer.CopyEntry(reader, i);
      ++i;
    }
  }
}

std::string UniqueTemporaryName(const std::string& outputName, const std::string& inputName) {
  std::string name = TemporaryName(outputName);
  // maps.wad linked to maps.daw: writing the temporary file must not
  // truncate the input it is read from.
  while (SameFile(name, inputName)) name += ".x";
  return name;
}

// One rename over the input, so that at no moment is the input missing. A
// symbolic link given as the input stays a link: the file it points to is
// replaced.
bool ReplaceInput(const std::string& inputName, const std::string& temporaryName) {
  std::string target = inputName;
  std::error_code ec;
  if (std::filesystem::is_symlink(inputName, ec)) {
    std::filesystem::path resolved = std::filesystem::canonical(inputName, ec);
    if (!ec) target = resolved.string();
  }
  if (std::rename(temporaryName.c_str(), target.c_str()) == 0) return true;
  std::printf("The output file could not be renamed to %s.\nYou can find it as %s.\n",
              inputName.c_str(), temporaryName.c_str());
  return false;
}

int Run(int argc, char** argv) {
  Settings settings;
  CommandLine commandLine =
      ParseCommandLine(std::vector<std::string>(argv, argv + argc), settings, std::cout,
                       std::cerr, std::getenv("POSIXLY_CORRECT") != nullptr);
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
  const Clock::time_point runStart = Clock::now();
  const std::string inputName = *settings.inputName;

  const bool sameFile = SameFile(settings.outputName, inputName);
  if (sameFile) settings.outputName = UniqueTemporaryName(settings.outputName, inputName);

  {
    WadReader reader(inputName);
    WadWriter writer(settings.outputName, reader.HasIwadHeader());
    WalkDirectory(reader, writer, settings);
    writer.Finish();
  }

  if (sameFile && !ReplaceInput(inputName, settings.outputName)) return kExitFailure;
  if (!settings.noTiming) std::printf("\nTotal time: %.3f seconds.\n", SecondsSince(runStart));
  return 0;
}

void PrintFailure(const char* message) {
  std::printf("%s\n", message && *message ? message : "Unknown exception");
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string TemporaryName(const std::string& outputName) {
  std::string name = outputName;
  const size_t dot = name.rfind('.');
  auto is = [&](size_t at, char c) { return (name[at] | 0x20) == c; };
  if (dot != std::string::npos && name.size() - dot == 4 && is(dot + 1, 'w') &&
      is(dot + 2, 'a') && is(dot + 3, 'd')) {
    name[dot + 1] = 'd';
    name[dot + 3] = 'w';
  } else {
    name += ".x";
  }
  return name;
}

int RunBrennic(int argc, char** argv) {
  // Line by line, so that progress on stdout and messages on stderr keep
  // their order when both go to one place.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  int status = kExitFailure;
  try {
    status = Run(argc, argv);
  } catch (const ScriptError&) {
    // The scanner has printed its report; the writer was finished while
    // unwinding.
    status = kExitScriptError;
  } catch (const std::runtime_error& e) {
    PrintFailure(e.what());
  } catch (const std::bad_alloc&) {
    std::printf("Out of memory\n");
  } catch (const std::exception& e) {
    PrintFailure(e.what());
  } catch (...) {
    std::printf("Unhandled exception. Brennic cannot continue.\n");
  }
  std::fflush(stdout);
  return status;
}

}  // namespace brennic
