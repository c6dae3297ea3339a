// The usage text, the version line, and the power-of-two rounding of the
// lightmap options.
#include <string>
#include <string_view>
#include <thread>

#include "driver/command_line.h"

namespace brennic {

// Prints the usage text and the version line, and rounds integers up to a power of two. The usage
// text is a template: PrintUsage fills its %d markers from the settings it is given, except the
// thread count, which it asks of the machine. The version line joins labels picked by the
// preprocessor with the build date. Nothing here keeps state between calls, and both printers
// write to the caller's stream.
static constexpr const char* kUsage =
    "Usage: brennic [options] sourcefile.wad\n"
    "  -m, --map=MAP            Only affect the specified map\n"
    "  -o, --output=FILE        Write output to FILE instead of tmp.wad\n"
    "  -c, --comments           Write UDMF index comments\n"
    "  -q, --no-prune           Keep unused sidedefs and sectors\n"
    "  -N, --no-nodes           Do not rebuild nodes\n"
    "  -g, --gl                 Build GL-friendly nodes\n"
    "  -G, --gl-matching        Build GL-friendly nodes that match normal nodes\n"
    "  -x, --gl-only            Only build GL-friendly nodes\n"
    "  -5, --gl-v5              Create v5 GL-friendly nodes (overriden by -z and -X)\n"
    "  -X, --extended           Create extended nodes (including GL nodes, if built)\n"
    "  -z, --compress           Compress the nodes (including GL nodes, if built)\n"
    "  -Z, --compress-normal    Compress normal nodes but not GL nodes\n"
    "  -n, --classic-nodes      Also write vanilla nodes (GL nodes go in GL_ lumps)\n"
    "  -b, --empty-blockmap     Create an empty blockmap\n"
    "  -r, --empty-reject       Create an empty reject table\n"
    "  -R, --zero-reject        Create a reject table of all zeroes\n"
    "  -E, --no-reject          Leave reject table untouched\n"
    "  -p, --partition=NNN      Maximum segs to consider at each node (default %d)\n"
    "  -s, --split-cost=NNN     Cost for splitting segs (default %d)\n"
    "  -d, --diagonal-cost=NNN  Cost for avoiding diagonal splitters (default %d)\n"
    "  -P, --no-polyobjs        Do not check for polyobject subsector splits\n"
    "  -j, --threads=NNN        Number of threads used for raytracing (default %d)\n"
    "  -Q, --samples=NNN        Set texel sampling size (lowest = higher quaility but\n"
    "                           slow compile time) must be in powers of two\n"
    "  -S, --size=NNN           lightmap texture dimensions for width and height\n"
    "                           must be in powers of two (1, 2, 4, 8, 16, etc)\n"
    "  -M, --multisample=NNN    Number of samples to use per texel (default %d)\n"
    "  -H, --high-quality       Slower bake for release builds: no light through\n"
    "                           walls, smooth bounce, glow by area\n"
    "      --bounces=NNN        Bounces of the high-quality bake, 0 to 8 (default %d)\n"
    "  -w, --warn               Show warning messages\n"
    "  -t, --no-timing          Suppress timing information\n"
    "  -V, --version            Display version information\n"
    "      --help               Display this usage information";

void PrintUsage(std::ostream& out, const Settings& settings) {
  // One value for each %d in kUsage, in the order the markers appear. Nothing checks the pairing,
  // so an option that gains a marker needs its value at the same position here. The thread count
  // can be 0, which hardware_concurrency returns when it cannot tell.
  const int values[] = {settings.maxSegs,      settings.splitCost,
                        settings.diagonalCost, int(std::thread::hardware_concurrency()),
                        settings.multisample,  settings.bounces};
  std::string_view text = kUsage;
  for (int value : values) {
    // Each pass writes the text up to the next marker, then the value, and moves the view past the
    // two characters of %d. This relies on a marker being left for every value.
    const size_t at = text.find("%d");
    out << text.substr(0, at) << value;
    text.remove_prefix(at + 2);
  }
  // The rest after the last marker, which ends without a newline.
  out << text;
}

// Clang defines __GNUC__ as well, so its own macro has to be tested first.
static const char* CompilerLabel() {
#if defined(__clang__)
  return "Clang";
#elif defined(__GNUC__)
  return "GCC";
#else
  return "C++";
#endif
}

static const char* TargetLabel() {
#if defined(__x86_64__)
  return "x64";
#elif defined(__aarch64__)
  return "ARM64";
#elif defined(__i386__)
  return "x86";
#else
  return "unknown";
#endif
}

// __DATE__ pads a one-digit day with a space ("Jan  5 2025").
static std::string BuildDate() {
  std::string date = __DATE__;
  // Index 4 is the tens place of the day, so a two-digit day is left as it is.
  if (date.size() > 4 && date[4] == ' ') date.erase(4, 1);
  return date;
}

void PrintVersion(std::ostream& out) {
  out << "Brennic 1.0 (" << CompilerLabel() << " " << TargetLabel() << " : " << BuildDate()
      << ")\n";
}

// Returns the first of 1, 2, 4 ... 2^30 that is not below v: 5 gives 8, 8 stays 8 and 0 gives 1. A
// negative v, or one above 2^30, matches no candidate and comes back unchanged.
int32_t RoundUpPow2(int32_t v) {
  for (int64_t candidate = 1; candidate <= (int64_t(1) << 30); candidate *= 2) {
    // The mask test holds when v fits in the bits below candidate: 5 & 3 is 1, but 5 & 7 is 5, so
    // 5 stops at 8. A power of two fails it at its own candidate (8 & 7 is 0), hence the equality
    // test.
    if (candidate == v || (int64_t(v) & (candidate - 1)) == v) return int32_t(candidate);
  }
  return v;
}

}  // namespace brennic
