// The built program end to end: messages and exit statuses, the directory
// walk with --map and GL sets, the same-file replacement, and bad input
// that must leave the input as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "driver/archive_checks.h"
#include "driver/output_file.h"
#include "driver/run_fixtures.h"
#include "support/run_program.h"
#include "support/wad_builder.h"
#include "wad/bytes.h"

namespace brennic::test {
namespace {

namespace fs = std::filesystem;

// Compared as the whole of standard output, newline included, in the rows of CommandLineStatuses
// that expect it.
constexpr const char* kTry = "Try `brennic --help' for more information.\n";

// Builds six lumps: an empty marker, then five whose data is the marker joined to the lump's name,
// such as "GL_MAP01GL_VERT". No two sets with different markers share data, so a byte comparison
// also shows which set a lump came from. lowerCase changes the five names and the data made from
// them, but not the marker.
std::vector<Lump> GLSet(const std::string& marker, bool lowerCase = false) {
  std::vector<Lump> set = {{marker, {}}};
  for (const char* name : {"GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES", "GL_PVS"}) {
    std::string n = name;
    if (lowerCase)
      for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    set.push_back({n, Text(marker + n)});
  }
  return set;
}

// Splits at newlines and drops them. Blank lines in the middle are kept, but a final newline adds
// no empty line: "a\n\nb\n" gives "a", "", "b". Empty text gives no lines, so callers check the
// size before they index.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  // Text after the last newline still counts as a line, so the result doesn't tell whether the
  // text ended in a newline.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// `prefix`, then seconds with three decimals, then " seconds.".
bool IsTiming(const std::string& line, const std::string& prefix) {
  if (line.rfind(prefix, 0) != 0 || !EndsWith(line, " seconds.")) return false;
  // 9 is the length of " seconds.", so "Total time: 1.234 seconds." with the prefix "Total time: "
  // leaves "1.234".
  const std::string number = line.substr(prefix.size(), line.size() - prefix.size() - 9);
  const size_t dot = number.find('.');
  // The dot and three decimals make 4 characters: in "1.234" the size is 5 and the dot is at 1. A
  // dot at 0 is refused, so ".234" without a leading digit fails.
  return dot != std::string::npos && dot > 0 && number.size() - dot == 4 &&
         number.find_first_not_of("0123456789.") == std::string::npos;
}

// The last lines of a completed run: a blank line and the total time.
bool EndsWithTotalTime(const std::string& out) {
  std::vector<std::string> lines = Lines(out);
  // The newline needs its own check because Lines gives the same result with or without it. The
  // size test comes before the index, which would otherwise wrap around on output of fewer than
  // two lines.
  return EndsWith(out, "\n") && lines.size() >= 2 && lines[lines.size() - 2].empty() &&
         IsTiming(lines.back(), "Total time: ");
}

TEST(Run, UsageForMissingOrExtraInputTouchesNoFile) {
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("in.wad"));
  // The rows give no arguments, two input files, options without an input file, and an option
  // after the input. In the last, POSIXLY_CORRECT makes option parsing stop at the first operand,
  // so -m and MAP01 count as further input files instead of a filter.
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
  } cases[] = {
      {{}, {}},
      {{"in.wad", "in.wad"}, {}},
      {{"-p", "7", "-o", "out.wad"}, {}},
      {{"in.wad", "-m", "MAP01"}, {{"POSIXLY_CORRECT", ""}}},
  };
  for (const auto& c : cases) {
    ProgramResult r = RunProgram(c.args, dir.path(), c.env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: brennic [options] sourcefile.wad\n", 0), 0u);
    // Stops the test here because back() on an empty string is undefined.
    ASSERT_FALSE(r.out.empty());
    EXPECT_NE(r.out.back(), '\n') << "the usage text ends without a newline";
    EXPECT_EQ(r.err, "");
    // Comparing the full listing rules out a default or named output as well as a leftover
    // temporary file.
    EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"in.wad"});
  }
  // The usage shows the values in force.
  EXPECT_TRUE(Has(RunProgram({"-p", "7"}, dir.path()).out, "(default 7)\n"));
}

TEST(Run, CommandLineStatuses) {
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("in.wad"));
  // Rejected options give status 2, with the cause on standard error and the hint on standard
  // output. -v prints the same hint but succeeds. --help and -V end the run with status 0 even
  // though an input file is given.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string outStart;
  } cases[] = {
      {{"-W", "in.wad"}, 2, "brennic: invalid option -- W\n", kTry},
      {{"in.wad", "--out=x.wad"}, 2, "brennic: option `--out=x.wad' is ambiguous\n", kTry},
      {{"in.wad", "-o"}, 2, "brennic: option requires an argument -- o\n", kTry},
      {{"--no-timing=1", "in.wad"},
       2,
       "brennic: option `--no-timing' doesn't allow an argument\n",
       kTry},
      {{"-v", "in.wad"}, 0, "", kTry},
      {{"--help", "in.wad"}, 0, "", "Usage: brennic"},
      {{"-V", "in.wad"}, 0, "", "Brennic 1.0 ("},
  };
  for (const auto& c : cases) {
    ProgramResult r = RunProgram(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.rfind(c.outStart, 0), 0u) << r.out;
    // outStart is a std::string, so this compares text and not pointers. Rows with the hint must
    // match the whole output; the others give only its beginning, since the rest of the usage or
    // version text isn't fixed here.
    if (c.outStart == kTry) {
      EXPECT_EQ(r.out, kTry);
    }
  }
  // One listing after the loop is enough, as all rows run in the same directory and an output from
  // any of them would still be there.
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"in.wad"});
}

// An archive without maps is copied lump by lump; since its directory
// already follows the data, the copy is byte-identical. The output goes to
// tmp.wad without -o, and IWAD stays IWAD.
TEST(Run, CopiesAnArchiveWithoutMapsExactly) {
  TempDir dir;
  WadBuilder("IWAD")
      .Add("PLAYPAL", Bytes(768, 3))
      .Add("EMPTY")
      .Add("ABCDEFGH", Text("full name"))
      .Add("THINGS", Text("not a map"))  // no marker before it
      .WriteTo(dir.File("in.wad"));
  ProgramResult r = RunProgram({"in.wad"}, dir.path());
  EXPECT_EQ(r.status, 0);
  // Exactly the blank line and the total time: with no maps, nothing else may be printed.
  EXPECT_EQ(Lines(r.out).size(), 2u) << r.out;
  EXPECT_TRUE(EndsWithTotalTime(r.out)) << r.out;
  EXPECT_EQ(ReadFile(dir.File("tmp.wad")), ReadFile(dir.File("in.wad")));

  // The same copy under a name chosen with -o. With -t even the blank line before the total goes
  // away, so the output is empty.
  r = RunProgram({"-t", "-o", "quiet.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(dir.File("quiet.wad")), ReadFile(dir.File("in.wad")));
}

TEST(Run, MapsAreProcessedAndTimed) {
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("in.wad"));
  ProgramResult r = RunProgram({"-o", "out.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  // Each map: its name line first, its timing line last.
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "----MAP01----");
  auto map2 = std::find(lines.begin(), lines.end(), "----MAP02----");
  ASSERT_NE(map2, lines.end()) << r.out;
  // The line just before MAP02's header closes MAP01. Stepping back is valid as long as MAP01's
  // header is the first line, as expected above.
  EXPECT_TRUE(IsTiming(*(map2 - 1), "   ")) << r.out;
  // The last two lines are the blank one and the total, so the third from the end is MAP02's
  // timing.
  EXPECT_TRUE(IsTiming(lines[lines.size() - 3], "   ")) << r.out;
  EXPECT_TRUE(EndsWithTotalTime(r.out)) << r.out;
  ExpectSameOutsideMaps(dir.File("in.wad"), dir.File("out.wad"));

  // Writes to the out.wad left by the first run, so this also covers replacing an existing output.
  r = RunProgram({"--no-timing", "-o", "out.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(Has(r.out, "seconds")) << r.out;
  EXPECT_EQ(r.out.rfind("----MAP01----\n", 0), 0u) << r.out;
}

// Lumps of the output that lie in no map, with the map markers in place, so
// that dropped and kept GL sets show.
std::vector<std::string> NamesOutsideMaps(const std::string& path) {
  std::vector<std::string> names;
  WadReader reader(path);
  // The loop header has no step: each branch moves i itself, either past a whole map or by one
  // lump. EndOfMap must return an index beyond i, or the loop would not end.
  for (int i = 0; i < reader.LumpCount();) {
    if (reader.StartsMap(i)) {
      names.push_back(reader.EntryName(i).insert(0, 1, '<').append(1, '>'));
      i = reader.EndOfMap(i);
    } else {
      names.push_back(reader.EntryName(i++));
    }
  }
  return names;
}

TEST(Run, MapFilterAndGLSets) {
  TempDir dir;
  WadBuilder()
      .Add(RoomMap("MAP01", 256))
      .Add(GLSet("GL_MAP01"))
      .Add(RoomMap("MAP02", 512))
      .Add(GLSet("GL_MAP02"))
      .Add(GLSet("gl_map03"))        // not a GL set: the prefix must be upper case
      .Add(GLSet("GL_MAP04", true))  // a GL set: its lump names match in any case
      .Add("LAST", Text("x"))
      .WriteTo(dir.File("in.wad"));
  // Same names and order as in GLSet; the two lists must change together.
  const std::vector<std::string> pvsSet = {"GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES", "GL_PVS"};
  // Takes the list by value and returns it longer by one set, so calls can be chained. lower
  // applies to the five lump names and not to the marker, just as in GLSet.
  auto with = [&](std::vector<std::string> names, const std::string& marker, bool lower = false) {
    names.push_back(marker);
    // Iterates over copies, so lowering the case leaves pvsSet intact for later calls.
    for (std::string n : pvsSet) {
      if (lower)
        for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
      names.push_back(n);
    }
    return names;
  };

  {
    SCOPED_TRACE("no filter: every GL set is dropped");
    ProgramResult r = RunProgram({"-t", "-o", "out.wad", "in.wad"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    // GL_MAP04 is dropped although the archive has no MAP04, while the six lumps of gl_map03 are
    // copied like any others.
    std::vector<std::string> expected = with({"<MAP01>", "<MAP02>"}, "gl_map03");
    expected.push_back("LAST");
    EXPECT_EQ(NamesOutsideMaps(dir.File("out.wad")), expected);
  }
  {
    SCOPED_TRACE("--map map01: MAP02 and its GL set are copied as they are");
    ProgramResult r = RunProgram({"-t", "--map", "map01", "-o", "out.wad", "in.wad"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "----MAP01----\n"));
    EXPECT_FALSE(Has(r.out, "----MAP02----"));
    // Only GL_MAP01 is missing: the filter matches MAP01 in any case, and sets of other maps stay,
    // including GL_MAP04, which has no map here.
    std::vector<std::string> expected = with({"<MAP01>", "<MAP02>"}, "GL_MAP02");
    expected = with(expected, "gl_map03");
    expected = with(expected, "GL_MAP04", true);
    expected.push_back("LAST");
    EXPECT_EQ(NamesOutsideMaps(dir.File("out.wad")), expected);
    // The map the filter leaves alone is copied lump by lump, unchanged.
    ReadWad in = ReadWadFile(dir.File("in.wad")), out = ReadWadFile(dir.File("out.wad"));
    const int from = in.Find("MAP02"), to = out.Find("MAP02");
    // to becomes an index below; a negative value cast to size_t would read far outside the lumps.
    ASSERT_GE(to, 0);
    // Six lumps of MAP02 (marker and five more), then the six of GL_MAP02 that follow it directly.
    for (int k = 0; k < 6 + 6; ++k) {
      EXPECT_EQ(out.lumps[size_t(to + k)].name, in.lumps[size_t(from + k)].name);
      EXPECT_TRUE(out.lumps[size_t(to + k)].data == in.lumps[size_t(from + k)].data) << k;
    }
  }
  {
    SCOPED_TRACE("--no-nodes: GL sets are copied and the maps still processed");
    ProgramResult r = RunProgram({"-t", "-N", "-o", "out.wad", "in.wad"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "----MAP01----\n") && Has(r.out, "----MAP02----\n")) << r.out;
    for (const char* marker : {"GL_MAP01", "GL_MAP02", "GL_MAP04"}) {
      ReadWad in = ReadWadFile(dir.File("in.wad")), out = ReadWadFile(dir.File("out.wad"));
      const int from = in.Find(marker), to = out.Find(marker);
      ASSERT_GE(to, 0) << marker;
      // The marker and its five lumps. Each set carries its own marker in its data, so a mixed-up
      // copy would show.
      for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(out.lumps[size_t(to + k)].data == in.lumps[size_t(from + k)].data);
    }
  }
}

// Bad input ends the run with the message and status 20, and a line on
// standard error that names the file and the cause; the input is never
// changed and no output is left.
TEST(Run, FailuresLeaveTheInputAlone) {
  const Bytes good = TwoMapWad().Build();
  const uint32_t directory = ReadU32(good.data() + 8);
  const std::string size = std::to_string(good.size());
  const std::string count = std::to_string(ReadU32(good.data() + 4));
  // Overwrites one 32-bit field in a copy, so good stays intact for the other rows. Header offset
  // 4 holds the lump count and 8 the directory offset. A negative value is stored as its unsigned
  // bit pattern: uint32_t(-16) is 0xfffffff0, which the program must report as -16.
  auto patched = [&](uint32_t at, uint32_t value) {
    Bytes b = good;
    PutU32(b.data() + at, value);
    return b;
  };
  // Directory entries are 16 bytes, so lump 7 starts 112 bytes into the directory. Its data offset
  // comes first and its size 4 bytes later. Adding lumps before DEMO1 in TwoMapWad would make this
  // index wrong.
  const uint32_t demo = directory + 16 * 7;  // DEMO1's entry
  const std::string demoOffset = std::to_string(ReadU32(good.data() + demo));
  // Sizes and offsets in the messages are computed from good, so most rows follow changes to the
  // fixture. Two values test overflow: 0x10000000 entries of 16 bytes take 2^32 bytes, which is 0
  // in 32 bits, and 0x7ffffff0 is 15 below the largest signed 32-bit value, so adding an offset of
  // 16 or more leaves that range.
  const struct {
    const char* what;
    Bytes input;  // empty: no input file
    std::vector<std::string> args;
    std::string out;
    std::string err;  // the last line on standard error
  } cases[] = {
      {"missing input",
       {},
       {"-o", "out.wad", "in.wad"},
       "Could not open input file\n",
       "brennic: in.wad: No such file or directory"},
      {"input is a directory",
       {},
       {"-o", "out.wad", "sub"},
       "Could not open input file\n",
       "brennic: sub: Is a directory"},
      {"not a WAD",
       Text("PK\3\4 a zip archive"),
       {"-o", "out.wad", "in.wad"},
       "Input file is not a wad\n",
       "brennic: in.wad: the file begins with neither \"IWAD\" nor \"PWAD\""},
      {"header cut short",
       Bytes(good.begin(), good.begin() + 9),
       {"-o", "out.wad", "in.wad"},
       "Failed to read\n",
       "brennic: in.wad: 12 bytes at offset 0 run past the end of the file (9 bytes)"},
      {"directory cut short",
       Bytes(good.begin(), good.end() - 5),
       {"-o", "out.wad", "in.wad"},
       "Failed to read\n",
       "brennic: in.wad: the directory of " + count + " lumps at offset " +
           std::to_string(directory) + " runs past the end of the file (" +
           std::to_string(good.size() - 5) + " bytes)"},
      {"directory past the end",
       patched(8, uint32_t(good.size()) + 64),
       {"-o", "out.wad", "in.wad"},
       "Failed to read\n",
       "brennic: in.wad: the directory of " + count + " lumps at offset " +
           std::to_string(good.size() + 64) + " runs past the end of the file (" + size +
           " bytes)"},
      {"negative directory offset",
       patched(8, uint32_t(-16)),
       {"-o", "out.wad", "in.wad"},
       "Could not read wad directory\n",
       "brennic: in.wad: the directory offset -16 lies outside the file"},
      {"absurd lump count",
       patched(4, 0x10000000),
       {"-o", "out.wad", "in.wad"},
       "Failed to read\n",
       "brennic: in.wad: the directory of 268435456 lumps at offset " + std::to_string(directory) +
           " runs past the end of the file (" + size + " bytes)"},
      {"negative lump count",
       patched(4, uint32_t(-3)),
       {"-o", "out.wad", "in.wad"},
       "Out of memory\n",
       "brennic: in.wad: the header gives a negative lump count (-3)"},
      {"lump offset past the end",
       patched(demo, uint32_t(good.size()) + 1),
       {"-o", "out.wad", "in.wad"},
       "Failed to read\n",
       "brennic: in.wad: lump 7 (DEMO1) at offset " + std::to_string(good.size() + 1) +
           " with size 4 runs past the end of the file (" + size + " bytes)"},
      {"lump size past the end",
       patched(demo + 4, 0x7ffffff0),
       {"-o", "out.wad", "in.wad"},
       "Failed to read\n",
       "brennic: in.wad: lump 7 (DEMO1) at offset " + demoOffset +
           " with size 2147483632 runs past the end of the file (" + size + " bytes)"},
      {"negative lump size",
       patched(demo + 4, uint32_t(-1)),
       {"-o", "out.wad", "in.wad"},
       "Failed to read\n",
       "brennic: in.wad: lump 7 (DEMO1) has a negative size (-1)"},
      {"negative lump offset",
       patched(demo, uint32_t(-2)),
       {"-o", "out.wad", "in.wad"},
       "Failed to seek\n",
       "brennic: in.wad: lump 7 (DEMO1) has a negative offset (-2)"},
      {"output in a missing directory",
       good,
       {"-o", "no/such/out.wad", "in.wad"},
       "Could not open output file\n",
       "brennic: no/such/out.daw: No such file or directory"},
      {"output is a directory",
       good,
       {"-o", "sub", "in.wad"},
       "Could not open output file\n",
       "brennic: sub: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each row, so nothing left by one failure can hide or cause another.
    TempDir dir;
    fs::create_directory(dir.File("sub"));
    if (!c.input.empty()) WriteFile(dir.File("in.wad"), c.input);
    // Taken after the setup and before the run, so it includes sub and, where the row has one,
    // in.wad.
    const auto entriesBefore = DirectoryEntries(dir.path());
    ProgramResult r = RunProgram(c.args, dir.path());
    EXPECT_EQ(r.status, 20);
    // Only the end is compared, because a run may print other lines before it fails.
    EXPECT_TRUE(EndsWith(r.out, c.out)) << r.out;
    EXPECT_FALSE(Has(r.out, "Total time"));
    // LastLine removes a final newline if there is one, so its presence is checked separately.
    EXPECT_TRUE(EndsWith(r.err, "\n")) << r.err;
    EXPECT_EQ(LastLine(r.err), c.err);
    if (!c.input.empty()) {
      EXPECT_EQ(ReadFile(dir.File("in.wad")), c.input);
    }
    EXPECT_EQ(DirectoryEntries(dir.path()), entriesBefore) << "no output, no temporary file";
  }
}

// A --map that meets no map: the archive is still written, as a copy, and
// the run says so and fails.
TEST(Run, MapFilterThatMeetsNoMap) {
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("in.wad"));
  ProgramResult r = RunProgram({"--map", "map1x", "-o", "out.wad", "in.wad"}, dir.path());
  // Unlike the failures above, status 20 here comes with a finished output file.
  EXPECT_EQ(r.status, 20);
  // The whole output: no map header, and no total time even though timing wasn't turned off.
  EXPECT_EQ(r.out, "   Map map1x was not found.\n");
  EXPECT_EQ(r.err, "brennic: in.wad: no map is named map1x\n");
  // Both maps miss the filter and the archive has no GL sets, so every lump is copied and the
  // files are identical.
  EXPECT_EQ(ReadFile(dir.File("out.wad")), ReadFile(dir.File("in.wad")));

  // A GL set of that name is no map (it is dropped as the map's stale nodes).
  WadBuilder().Add(GLSet("GL_MAP03")).Add(RoomMap("MAP01", 256)).WriteTo(dir.File("gl.wad"));
  // MAP03 exists only as the marker GL_MAP03. The set is dropped because it matches the filter,
  // yet the map counts as not found, and MAP01 is all that remains.
  r = RunProgram({"-t", "-m", "MAP03", "-o", "out.wad", "gl.wad"}, dir.path());
  EXPECT_EQ(r.status, 20);
  EXPECT_EQ(r.out, "   Map MAP03 was not found.\n");
  EXPECT_EQ(LumpNames(ReadWadFile(dir.File("out.wad")).lumps), LumpNames(RoomMap("MAP01", 256)));
}

}  // namespace
}  // namespace brennic::test
