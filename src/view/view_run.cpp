// Options, then one map after another: decode, draw, write, summarise. A
// map that cannot be decoded is reported and the others are still drawn.
#include "view/view_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>

#include "base/text.h"
#include "output/output_map_decoder.h"
#include "view/first_person_view.h"
#include "view/floor_view.h"
#include "view/map_frame.h"
#include "view/map_summary.h"
#include "view/png_file.h"
#include "view/subsector_drawing.h"
#include "view/tone_map.h"
#include "view/view_scene.h"
#include "wad/file_failure.h"
#include "wad/wad_reader.h"

namespace brennic {
namespace {

// Runs the viewer from its command line to the picture files. RunView parses the arguments and,
// unless parsing already settled an exit status, calls View inside the handlers that turn
// exceptions into messages. View walks the archive, decodes each selected map and hands it to
// ViewMap, which writes the pictures and prints the summary line. A reported decoding problem only
// changes the final status, while an exception ends the run, leaving later maps undrawn.
constexpr const char* kUsage =
    "Usage: brennic-view OUT.wad [--map NAME] [-o DIR] [--exposure X]\n"
    "                    [--camera X,Y,Z,ANGLE[,PITCH]] [--size WxH]\n";

// A set exitStatus ends the run before any file is opened: 0 after help, kViewExitBadOptions after
// a mistake. The options may then be half filled and are not used.
struct Parsed {
  ViewOptions options;
  std::optional<int> exitStatus;
};

int BadOption(const std::string& problem) {
  std::fprintf(stderr, "brennic-view: %s\n%s", problem.c_str(), kUsage);
  return kViewExitBadOptions;
}

bool ParseExposure(const std::string& text, float& exposure) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // The negated test refuses NaN as well as zero and negatives. The upper limit refuses infinity
  // and keeps the value within float's range.
  if (text.empty() || *end != '\0' || !(value > 0) || value > 1e30) return false;
  exposure = float(value);
  return true;
}

// Numbers separated by `separator`, each finite and the whole text used.
std::optional<std::vector<double>> ParseNumbers(const std::string& text, char separator) {
  std::vector<double> numbers;
  size_t start = 0;
  for (;;) {
    // After the last separator find gives npos, which min turns into the text's length. For
    // "64,-32,41,90" end is 2, 6, 9 and then 12, the length, which finishes the loop.
    const size_t end = std::min(text.find(separator, start), text.size());
    const std::string part = text.substr(start, end - start);
    char* stop = nullptr;
    const double value = std::strtod(part.c_str(), &stop);
    // The empty test refuses "1,,2" and a trailing separator, where strtod would stop at the
    // terminator and seem to have used the whole part.
    if (part.empty() || *stop != '\0' || !std::isfinite(value)) return std::nullopt;
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    start = end + 1;
  }
}

bool ParseCamera(const std::string& text, std::optional<Camera>& camera) {
  const std::optional<std::vector<double>> n = ParseNumbers(text, ',');
  if (!n || n->size() < 4 || n->size() > 5) return false;
  const std::vector<double>& v = *n;
  camera =
      Camera{{float(v[0]), float(v[1]), float(v[2])}, float(v[3]), v.size() == 5 ? float(v[4]) : 0};
  return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  const std::optional<std::vector<double>> n = ParseNumbers(text, 'x');
  if (!n || n->size() != 2) return false;
  // Range and wholeness are checked before the conversion to int, and nothing is stored unless
  // both sides pass.
  for (double side : *n)
    if (side < 1 || side > 8192 || side != std::floor(side)) return false;
  width = int((*n)[0]);
  height = int((*n)[1]);
  return true;
}

// Reads left to right from args[1] and stops at the first mistake. A repeated option overwrites
// the earlier value.
Parsed ParseViewOptions(const std::vector<std::string>& args) {
  Parsed p;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and an empty argument count as operands, as does everything after "--".
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      p.exitStatus = 0;
      return p;
    }
    // The option's value: after '=' (long forms), glued to -o, or the next argument.
    std::string name = a, value;
    bool hasValue = false;
    // Splits at the first '=', so a value may contain more of them: "--map=A=B" gives "A=B".
    if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
      name = a.substr(0, a.find('='));
      value = a.substr(a.find('=') + 1);
      hasValue = true;
    } else if (a.rfind("-o", 0) == 0 && a.size() > 2) {
      name = "-o";
      value = a.substr(2);
      hasValue = true;
    }
    if (name != "--map" && name != "-o" && name != "--output" && name != "--exposure" &&
        name != "--camera" && name != "--size") {
      p.exitStatus = BadOption("unknown option " + a);
      return p;
    }
    if (!hasValue) {
      if (i + 1 == args.size()) {
        p.exitStatus = BadOption(name + " needs a value");
        return p;
      }
      // The next argument is taken even if it starts with '-', so a camera at a negative X works.
      // Advancing i keeps the loop from reading the value again as an option.
      value = args[++i];
    }
    if (name == "--map") {
      p.options.map = value;
    } else if (name == "--exposure") {
      if (!ParseExposure(value, p.options.exposure)) {
        p.exitStatus = BadOption("--exposure needs a positive number, not '" + value + "'");
        return p;
      }
    } else if (name == "--camera") {
      if (!ParseCamera(value, p.options.camera)) {
        p.exitStatus = BadOption("--camera needs X,Y,Z,ANGLE[,PITCH], not '" + value + "'");
        return p;
      }
    } else if (name == "--size") {
      if (!ParseSize(value, p.options.viewWidth, p.options.viewHeight)) {
        p.exitStatus = BadOption("--size needs WxH (1 to 8192 each), not '" + value + "'");
        return p;
      }
    } else {
      // Only -o and --output get here, since the name check above refused everything unknown.
      if (value.empty()) {
        p.exitStatus = BadOption(name + " needs a folder name");
        return p;
      }
      p.options.outputDir = value;
    }
  }
  if (operands.size() != 1) {
    p.exitStatus = BadOption(operands.empty() ? "no input file" : "more than one input file");
    return p;
  }
  p.options.input = operands[0];
  return p;
}

void PrintProblem(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "brennic-view: %s: %s\n", where.c_str(), what.c_str());
}

// Returns false when part of the map could not be read.
bool ViewMap(const DecodedOutputMap& map, const ViewOptions& options) {
  // A decoding error clears this flag but does not stop the drawing; whatever was decoded is still
  // shown.
  bool sound = true;
  if (!map.decodeError.empty()) {
    PrintProblem(map.name, map.decodeError);
    sound = false;
  }
  if (!map.lightmapError.empty()) {
    PrintProblem(map.name, map.lightmapError);
    sound = false;
  }
  // Asked only when there was no decoding error, so that a damaged tree is not also reported as a
  // missing one.
  if (map.decodeError.empty() && map.treeSource.empty()) {
    // Without the tree there is neither a scene nor a lightmap to show.
    std::fprintf(stderr, "brennic-view: %s has no GL nodes: compile it with brennic first\n",
                 map.name.c_str());
    return false;
  }
  const MapFrame frame = FrameMap(map);
  // The subsector test also covers a map whose tree failed to decode, for which no scene can be
  // built.
  if (map.lightmap && !map.tree.subsectors.empty()) {
    const ViewScene view = BuildViewScene(map);
    const Camera camera = options.camera ? *options.camera : DefaultCamera(view.map);
    WritePng(PicturePath(options.outputDir, map.name, "view"),
             DrawFirstPersonView(view, *map.lightmap, camera, options.viewWidth, options.viewHeight,
                                 options.exposure));
  }
  if (map.lightmap) {
    for (size_t p = 0; p < map.lightmap->pages.size(); ++p)
      WritePng(PicturePath(options.outputDir, map.name, "page" + std::to_string(p)),
               PageImage(*map.lightmap, p, options.exposure));
    if (!map.tree.subsectors.empty())
      WritePng(PicturePath(options.outputDir, map.name, "floors"),
               DrawFloors(map, frame, options.exposure));
  }
  if (!map.tree.subsectors.empty())
    WritePng(PicturePath(options.outputDir, map.name, "subsectors"), DrawSubsectors(map, frame));
  std::printf("%s\n", SummaryLine(SummarizeMap(map)).c_str());
  // Flushed per map so that the summary lines keep their place among the messages on stderr when
  // both go to one file.
  std::fflush(stdout);
  return sound;
}

int View(const ViewOptions& options) {
  // Opened before the folder is created, so an input that makes the constructor throw leaves no
  // new folder behind.
  WadReader reader(options.input);
  std::error_code error;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(options.outputDir, error);
  if (error) {
    PrintProblem(options.outputDir, error.message());
    return kViewExitFailure;
  }
  bool sound = true, found = false;
  // The loop header has no step: i moves by one past a lump that starts no map, or to the map's
  // end.
  for (int i = 0; i < reader.LumpCount();) {
    if (!reader.StartsMap(i)) {
      ++i;
      continue;
    }
    const int end = reader.EndOfMap(i);
    if (!options.map || EqualsNoCase(reader.EntryName(i), *options.map)) {
      found = true;
      // ViewMap stands left of && so that it still runs after an earlier map has cleared sound.
      sound = ViewMap(DecodeOutputMap(reader, i, end), options) && sound;
    }
    i = end;
  }
  if (options.map && !found) {
    PrintProblem(options.input, "no map is named " + *options.map);
    return kViewExitFailure;
  }
  return sound ? 0 : kViewExitFailure;
}

}  // namespace

std::string PicturePath(const std::string& dir, const std::string& map, const std::string& what) {
  std::string name = map;
  for (char& c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-';
    // A path separator is replaced too, so the map's name adds no folder level: "A/B" with "view"
    // gives "A_B-view.png".
    if (!plain) c = '_';
  }
  return (std::filesystem::path(dir) / (name + "-" + what + ".png")).string();
}

int RunView(const std::vector<std::string>& args) {
  Parsed parsed = ParseViewOptions(args);
  // Tests whether a status is present, not its value, so the 0 from --help also returns here.
  if (parsed.exitStatus) return *parsed.exitStatus;
  const ViewOptions& options = parsed.options;
  try {
    // bad_alloc derives from std::exception, so its handler has to come first to be reached.
    return View(options);
  } catch (const std::bad_alloc&) {
    PrintProblem(options.input, "out of memory");
  } catch (const std::exception& e) {
    // FailureDetail is looked for beside the std::exception base by a run-time cast. When it is
    // found, its own file and cause are reported, with the input's name standing in for an empty
    // file.
    if (const auto* detail = dynamic_cast<const FailureDetail*>(&e))
      PrintProblem(detail->file.empty() ? options.input : detail->file, detail->cause);
    else
      PrintProblem(options.input, e.what());
  }
  return kViewExitFailure;
}

}  // namespace brennic
