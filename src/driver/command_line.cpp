// The option table and what each option does to Settings.
#include "driver/command_line.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>

#include "driver/option_scanner.h"

namespace brennic {
namespace {

// Turns the program's arguments into Settings fields and an exit decision. ParseCommandLine pulls
// options from an OptionScanner one at a time and hands each to ApplyOption, which writes straight
// into the shared Settings, so a later option overrides an earlier one that sets the same field.
// Numeric arguments go through ReadNumber for the value and IsNumber for the complaint. The codes
// here start at 256 so that long-only options can't collide with the letter codes that share the
// switch in ApplyOption.
enum : int { kHelp = 256, kNoSse, kNoSse2, kBounces };

// A colon after a letter marks an option that takes an argument, as in getopt. This has to agree
// with the flag of the long option that has the same code below.
constexpr std::string_view kShortOptions = "wVgGvbNrReEm:o:f:p:s:d:PqtzZXx5ncj:Q:S:M:H";

// A long option carries the code of its letter, so both spellings reach the same case in
// ApplyOption.
constexpr LongOption kLongOptions[] = {
    {"help", false, kHelp},      {"version", false, 'V'},         {"warn", false, 'w'},
    {"map", true, 'm'},          {"output", true, 'o'},           {"output-file", true, 'o'},
    {"file", true, 'f'},         {"no-nodes", false, 'N'},        {"gl", false, 'g'},
    {"gl-matching", false, 'G'}, {"empty-blockmap", false, 'b'},  {"empty-reject", false, 'r'},
    {"zero-reject", false, 'R'}, {"full-reject", false, 'e'},     {"no-reject", false, 'E'},
    {"partition", true, 'p'},    {"split-cost", true, 's'},       {"diagonal-cost", true, 'd'},
    {"no-polyobjs", false, 'P'}, {"no-prune", false, 'q'},        {"no-timing", false, 't'},
    {"compress", false, 'z'},    {"compress-normal", false, 'Z'}, {"extended", false, 'X'},
    {"gl-only", false, 'x'},     {"gl-v5", false, '5'},           {"classic-nodes", false, 'n'},
    {"no-sse", false, kNoSse},   {"no-sse2", false, kNoSse2},     {"comments", false, 'c'},
    {"threads", true, 'j'},      {"samples", true, 'Q'},          {"size", true, 'S'},
    {"multisample", true, 'M'},  {"high-quality", false, 'H'},    {"bounces", true, kBounces},
};

constexpr const char* kTryLine = "Try `brennic --help' for more information.\n";

// Like the C library's atoi: leading white space, a sign, decimal digits up
// to the first other character; no digits give 0. Values beyond int32
// saturate instead of overflowing.
int32_t ReadNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // The index moves past either sign, but only a minus sets the flag.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // One more than the int32 maximum is let through so that -2147483648 is read exactly. Stopping
    // here keeps the value below 22 billion, so the int64 can't overflow however many digits
    // follow; 99999999999 ends up as 2147483647.
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) break;
  }
  if (negative) value = -value;
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

// Optional white space, an optional sign, then digits and nothing else.
bool IsNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Empty text, white space alone or a lone sign is not a number, though ReadNumber gives 0 for
  // each.
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// Applies one option; false when the option ends the run (help, version, -v).
// A numeric option is still read as atoi would, but a value that is not a
// number is named on `err` with the value the option took.
bool ApplyOption(int code, const std::string& arg, Settings& s, std::ostream& out,
                 std::ostream& err) {
  // It points into the settings rather than holding a copy of the argument's value, so the message
  // below shows the result after limits and rounding.
  const int32_t* number = nullptr;  // the field a numeric option set
  switch (code) {
    case kHelp:
      // The usage text gets the settings as changed by the options before this one.
      PrintUsage(out, s);
      return false;
    case 'V':
      PrintVersion(out);
      return false;
    case 'w':
      s.showWarnings = true;
      break;
    case 'm':
      s.mapFilter = arg;
      break;
    case 'o':
      s.outputName = arg;
      break;
    case 'f':
      s.inputName = arg;
      break;
    case 'N':
      s.buildNodes = false;
      break;
    case 'g':
    case 'G':
    case 'x':
    case kNoSse:
    case kNoSse2:
      break;  // only the GL-friendly node set is ever built
    case 'b':
      s.blockmapMode = BlockmapMode::Empty;
      break;
    case 'r':
      s.rejectMode = RejectMode::Empty;
      break;
    case 'R':
      s.rejectMode = RejectMode::Zeroes;
      break;
    case 'e':
      s.rejectMode = RejectMode::Rebuild;
      break;
    case 'E':
      s.rejectMode = RejectMode::KeepInput;
      break;
    case 'p':
      // Small values are raised, not refused: 0 or unreadable text gives 3.
      s.maxSegs = std::max(ReadNumber(arg), 3);
      number = &s.maxSegs;
      break;
    case 's':
      s.splitCost = std::max(ReadNumber(arg), 1);
      number = &s.splitCost;
      break;
    case 'd':
      s.diagonalCost = std::max(ReadNumber(arg), 1);
      number = &s.diagonalCost;
      break;
    case 'P':
      s.checkPolyobjects = false;
      break;
    case 'q':
      s.noPrune = true;
      break;
    case 't':
      s.noTiming = true;
      break;
    // z, Z and X each set both fields, so the last one given decides alone: -z followed by -X
    // leaves extended nodes without compression.
    case 'z':
      s.extendedGLNodes = true;
      s.compressNodes = true;
      break;
    case 'Z':
      s.extendedGLNodes = false;
      s.compressNodes = true;
      break;
    case 'X':
      s.extendedGLNodes = true;
      s.compressNodes = false;
      break;
    case '5':
      s.glV5 = true;
      break;
    case 'n':
      s.classicNodes = true;
      break;
    case 'c':
      s.writeComments = true;
      break;
    case 'j':
      s.threadCount = ReadNumber(arg);
      number = &s.threadCount;
      break;
    case 'Q':
      // The limits come before the rounding. As 128 is itself a power of two, rounding up can't
      // pass it: 100 becomes 128, and 500 is first cut to 128.
      s.lightmapSampleSize = RoundUpPow2(std::clamp(ReadNumber(arg), 1, 128));
      number = &s.lightmapSampleSize;
      break;
    case 'S':
      s.lightmapSize = RoundUpPow2(std::clamp(ReadNumber(arg), 1, 1024));
      number = &s.lightmapSize;
      break;
    case 'M':
      // Unlike the two sizes above, this is not rounded, so 3 stays 3.
      s.multisample = std::clamp(ReadNumber(arg), 1, 64);
      number = &s.multisample;
      break;
    case 'H':
      s.highQuality = true;
      break;
    case kBounces:
      s.bounces = std::clamp(ReadNumber(arg), 0, 8);
      number = &s.bounces;
      break;
    default:
      // 'v' is in the letter string but has no action of its own.
      out << kTryLine;
      return false;
  }
  // The value is already stored and the run goes on. "-p 12abc" sets 12 and "-p abc" sets 3, each
  // with a message, while an out-of-range number such as "-M 500" is limited to 64 silently.
  if (number && !IsNumber(arg)) {
    // The bounce count has no letter of its own.
    err << "brennic: ";
    if (code == kBounces)
      err << "--bounces";
    else
      err << '-' << char(code);
    err << ' ' << arg << " is not a number; read as " << *number << '\n';
  }
  return true;
}

}  // namespace

std::vector<std::string> CommandLine::Operands() const {
  if (firstOperand >= arguments.size()) return {};
  return {arguments.begin() + std::ptrdiff_t(firstOperand), arguments.end()};
}

CommandLine ParseCommandLine(std::vector<std::string> args, Settings& settings, std::ostream& out,
                             std::ostream& err, bool posixlyCorrect) {
  CommandLine result;
  // The arguments move into the result first, because the scanner works on that vector and
  // firstOperand is an index into it.
  result.arguments = std::move(args);
  if (result.arguments.empty()) result.arguments.push_back("brennic");
  OptionScanner scanner(result.arguments, kShortOptions, kLongOptions, posixlyCorrect, err);
  for (;;) {
    OptionScanner::Result option = scanner.Next();
    if (option.code == OptionScanner::kEnd) break;
    // Options applied before the bad one stay in the settings; the caller learns of the failure
    // from exitStatus.
    if (option.code == OptionScanner::kError) {
      out << kTryLine;
      result.exitStatus = kExitCommandLineError;
      return result;
    }
    if (!ApplyOption(option.code, option.argument, settings, out, err)) {
      result.exitStatus = 0;
      return result;
    }
  }
  // Reached only when scanning ran to its end; the early returns leave firstOperand and its
  // operands unset.
  result.firstOperand = scanner.FirstOperand();
  return result;
}

}  // namespace brennic
