// The option parser in-process: a table of command lines with the settings,
// messages, exit status and operands each must give.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>

namespace brennic {
namespace {

// Runs the parser, the usage and version printers and RoundUpPow2 inside the test process, with
// string streams in place of the console. Parse puts a program name before the words and gathers
// the streams, the Settings and the CommandLine into one Parsed. The table sends its rows through
// Parse; the form test sends both spellings of an option through it and compares the Settings by
// way of Fields. The usage tests pin the printed text, so a new option with a usage line touches
// both of them as well as the tables.
constexpr const char* kTry = "Try `brennic --help' for more information.\n";

// Rows fill this by position, so the order of the fields is part of the table, and a new field
// belongs at the end with a default. The defaults let a short row stop after `out`: the row for
// --gl- gives words, status 2, message and kTry, and gets the no-op check, no operands,
// posixlyCorrect false and an empty outHas.
struct ParseCase {
  std::vector<std::string> args;  // after argv[0]
  // An empty value is not the same as 0: the --help, --version and -v rows expect 0, rejected
  // words expect 2, and a row with {} expects no status at all.
  std::optional<int> status;      // none: parsing returns for the run to go on
  std::string err;
  std::string out;  // exact, unless `outHas` is given
  std::function<void(const Settings&)> check = [](const Settings&) {};
  std::vector<std::string> operands = {};
  bool posixlyCorrect = false;
  // A piece of the output to search for, used by the help and version rows, which do not spell out
  // the whole text. When it is set, `out` is not compared.
  std::string outHas = {};
};

// The parser writes into `settings`, which starts with its default values, so a field that no
// option touches still shows its default afterwards.
struct Parsed {
  CommandLine commandLine;
  Settings settings;
  std::string out, err;
};

// Takes the words without the program name and adds "brennic" itself, which is why the expected
// messages begin with "brennic: ". The vector is a copy, so the caller's row stays as it was and
// can still be quoted in a trace. POSIXLY_CORRECT is handed over as an argument, so a row can
// switch it without changing the environment.
Parsed Parse(std::vector<std::string> args, bool posixlyCorrect = false) {
  args.insert(args.begin(), "brennic");
  Parsed p;
  std::ostringstream out, err;
  p.commandLine = ParseCommandLine(args, p.settings, out, err, posixlyCorrect);
  p.out = out.str();
  p.err = err.str();
  return p;
}

// The brackets keep empty words and spaces visible in a failure: the words -j and "" become
// [-j][].
std::string Quote(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += "[" + a + "]";
  return s;
}

TEST(CommandLine, TableOfCases) {
  const std::vector<ParseCase> cases = {
      // Abbreviations: a prefix of two names is ambiguous even when both are
      // the same option; an exact name wins over longer names it prefixes.
      {{"--out=x.wad"}, 2, "brennic: option `--out=x.wad' is ambiguous\n", kTry},
      {{"--outp", "x.wad"}, 2, "brennic: option `--outp' is ambiguous\n", kTry},
      {{"--output", "x.wad"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.outputName, "x.wad"); }},
      {{"--output-file=y.wad"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.outputName, "y.wad"); }},
      {{"--output-f", "z.wad"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.outputName, "z.wad"); }},
      {{"--gl", "--gl-only", "--no-sse", "--no-sse2", "--gl-m"}, {}, "", ""},
      {{"--gl-"}, 2, "brennic: option `--gl-' is ambiguous\n", kTry},
      {{"--s=4"}, 2, "brennic: option `--s=4' is ambiguous\n", kTry},
      {{"--mu=8", "--ma", "E1M1"},
       {},
       "",
       "",
       [](const Settings& s) {
         // "--mu" is a prefix of --multisample alone and "--ma" of --map alone, so both are
         // accepted. The first takes its value after the equals sign, the second takes the next
         // word, E1M1.
         EXPECT_EQ(s.multisample, 8);
         EXPECT_EQ(s.mapFilter, "E1M1");
       }},
      // Missing arguments, arguments where none are taken, unknown names.
      {{"--map"}, 2, "brennic: option `--map' requires an argument\n", kTry},
      {{"a.wad", "--ma"}, 2, "brennic: option `--ma' requires an argument\n", kTry},
      {{"-o"}, 2, "brennic: option requires an argument -- o\n", kTry},
      {{"-qm"}, 2, "brennic: option requires an argument -- m\n", kTry},
      {{"--warn=yes"}, 2, "brennic: option `--warn' doesn't allow an argument\n", kTry},
      {{"--wa=1"}, 2, "brennic: option `--warn' doesn't allow an argument\n", kTry},
      {{"--help=1"}, 2, "brennic: option `--help' doesn't allow an argument\n", kTry},
      {{"--bogus=1"}, 2, "brennic: unrecognized option `--bogus=1'\n", kTry},
      {{"-W"}, 2, "brennic: invalid option -- W\n", kTry},
      {{"-W"}, 2, "brennic: illegal option -- W\n", kTry, {}, {}, true},
      {{"-gqW"},
       2,
       "brennic: invalid option -- W\n",
       kTry,
       [](const Settings& s) { EXPECT_TRUE(s.noPrune); }},
      {{"-:"}, 2, "brennic: invalid option -- :\n", kTry},
      // -v is a known letter without an action: the "Try" line alone.
      {{"-v"}, 0, "", kTry},
      {{"-qv", "-t"}, 0, "", kTry, [](const Settings& s) { EXPECT_FALSE(s.noTiming); }},
      // Arguments: rest of the word, or the next word whatever it looks like.
      {{"-mMAP01"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.mapFilter, "MAP01"); }},
      {{"-o", "-x"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.outputName, "-x"); }},
      {{"--map="}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.mapFilter, ""); }},
      {{"-f", "in.wad", "other.wad"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.inputName, "in.wad"); },
       {"other.wad"}},
      // Numbers: atoi, then raised or clamped, never rejected.
      {{"-S", "3000"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.lightmapSize, 1024); }},
      {{"-S", "1000"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.lightmapSize, 1024); }},
      {{"-S", "-5"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.lightmapSize, 1); }},
      // A value that is not a number is still read, and named with what it became.
      {{"--size=abc"},
       {},
       "brennic: -S abc is not a number; read as 1\n",
       "",
       [](const Settings& s) { EXPECT_EQ(s.lightmapSize, 1); }},
      {{"-Q", "abc"},
       {},
       "brennic: -Q abc is not a number; read as 1\n",
       "",
       [](const Settings& s) { EXPECT_EQ(s.lightmapSampleSize, 1); }},
      {{"-j", ""}, {}, "brennic: -j  is not a number; read as 0\n", ""},
      {{"-M", " -7", "-p", "+5"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.maxSegs, 5); }},
      {{"-S", "99999999999"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.lightmapSize, 1024); }},
      {{"-Q", "16"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.lightmapSampleSize, 16); }},
      {{"-Q17"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.lightmapSampleSize, 32); }},
      {{"-Q", "100"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.lightmapSampleSize, 128); }},
      {{"--samples=3"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.lightmapSampleSize, 4); }},
      {{"-M", "100"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.multisample, 64); }},
      {{"-M", "0"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.multisample, 1); }},
      {{"--bounces=12"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.bounces, 8); }},
      {{"--bounces", "-1"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.bounces, 0); }},
      {{"--bounces=two"},
       {},
       "brennic: --bounces two is not a number; read as 0\n",
       "",
       [](const Settings& s) { EXPECT_EQ(s.bounces, 0); }},
      {{"--bounces=3"},
       {},
       "",
       "",
       [](const Settings& s) {
         // 3 lies within 0 to 8 and is kept, while the rows above show 12 lowered to 8 and -1
         // raised to 0.
         EXPECT_EQ(s.bounces, 3);
         EXPECT_FALSE(s.highQuality) << "the bounce count alone leaves the default bake";
       }},
      {{"-p", "2", "-s", "0", "-d", "-4"},
       {},
       "",
       "",
       [](const Settings& s) {
         // Each value is below its option's minimum and is raised to it without a message: 2 segs
         // to 3, and both costs, 0 and -4, to 1.
         EXPECT_EQ(s.maxSegs, 3);
         EXPECT_EQ(s.splitCost, 1);
         EXPECT_EQ(s.diagonalCost, 1);
       }},
      {{"--partition= \t+12abc"},
       {},
       "brennic: -p  \t+12abc is not a number; read as 12\n",
       "",
       [](const Settings& s) { EXPECT_EQ(s.maxSegs, 12); }},
      {{"-j", "0"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.threadCount, 0); }},
      {{"-j", "-3"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.threadCount, -3); }},
      {{"--threads=12"}, {}, "", "", [](const Settings& s) { EXPECT_EQ(s.threadCount, 12); }},
      // Later options override earlier ones.
      {{"-z", "-X"},
       {},
       "",
       "",
       [](const Settings& s) {
         // -X switches compression off again after -z, so the order of the two words decides
         // compressNodes. Extended GL nodes stay on either way.
         EXPECT_TRUE(s.extendedGLNodes);
         EXPECT_FALSE(s.compressNodes);
       }},
      {{"-X", "-z"},
       {},
       "",
       "",
       [](const Settings& s) {
         // The reverse order: -X has cleared compressNodes and the later -z sets it again.
         EXPECT_TRUE(s.extendedGLNodes);
         EXPECT_TRUE(s.compressNodes);
       }},
      {{"-Z"},
       {},
       "",
       "",
       [](const Settings& s) {
         // Both fields are on by default, so this shows -Z clearing extendedGLNodes while
         // compression stays on.
         EXPECT_FALSE(s.extendedGLNodes);
         EXPECT_TRUE(s.compressNodes);
       }},
      {{"-r", "-e"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.rejectMode, RejectMode::Rebuild); }},
      {{"-e", "--zero-reject"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.rejectMode, RejectMode::Zeroes); }},
      {{"-R", "-r"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.rejectMode, RejectMode::Empty); }},
      // The stream options keep their own fields; the writer lets -n win.
      {{"-n", "-X"},
       {},
       "",
       "",
       [](const Settings& s) {
         // -n only adds classicNodes here. The later -X does not clear it, and still turns
         // compression off as it does without -n.
         EXPECT_TRUE(s.classicNodes);
         EXPECT_TRUE(s.extendedGLNodes);
         EXPECT_FALSE(s.compressNodes);
       }},
      {{"-r", "-E"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.rejectMode, RejectMode::KeepInput); }},
      {{"-wNPqtc5b"},
       {},
       "",
       "",
       [](const Settings& s) {
         // Eight letters in one word, none taking an argument, so each is read as an option of its
         // own. A letter that takes one would swallow the rest of the word, as -mMAP01 does.
         EXPECT_TRUE(s.showWarnings);
         EXPECT_FALSE(s.buildNodes);
         EXPECT_FALSE(s.checkPolyobjects);
         EXPECT_TRUE(s.noPrune);
         EXPECT_TRUE(s.noTiming);
         EXPECT_TRUE(s.writeComments);
         EXPECT_TRUE(s.glV5);
         EXPECT_EQ(s.blockmapMode, BlockmapMode::Empty);
         // No letter of the word concerns the reject table, so this is the default, left alone by
         // the other eight.
         EXPECT_EQ(s.rejectMode, RejectMode::KeepInput);
       }},
      // Non-options are moved behind the options, in their order; "--" ends
      // the options; "-" alone is a non-option.
      {{"input.wad", "-m", "MAP01"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.mapFilter, "MAP01"); },
       {"input.wad"}},
      {{"-m", "MAP01", "input.wad"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.mapFilter, "MAP01"); },
       {"input.wad"}},
      {{"a.wad", "-t", "b.wad", "-q", "c.wad"}, {}, "", "", {}, {"a.wad", "b.wad", "c.wad"}},
      {{"-t", "--", "-q", "x.wad"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_FALSE(s.noPrune); },
       {"-q", "x.wad"}},
      {{"a.wad", "--", "-b"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_EQ(s.blockmapMode, BlockmapMode::Build); },
       {"a.wad", "-b"}},
      {{"a.wad", "--"}, {}, "", "", {}, {"a.wad"}},
      {{"-", "-t"}, {}, "", "", {}, {"-"}},
      // POSIXLY_CORRECT: scanning stops at the first non-option.
      {{"input.wad", "-m", "MAP01"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_FALSE(s.mapFilter); },
       {"input.wad", "-m", "MAP01"},
       true},
      {{"-t", "input.wad", "-W"},
       {},
       "",
       "",
       [](const Settings& s) { EXPECT_TRUE(s.noTiming); },
       {"input.wad", "-W"},
       true},
      // --help shows the values in force when it is reached.
      {{"-p", "5", "--help", "-W"},
       0,
       "",
       "",
       {},
       {},
       false,
       "Maximum segs to consider at each node (default 5)\n"},
      {{"-p", "2", "--he"},
       0,
       "",
       "",
       {},
       {},
       false,
       "Maximum segs to consider at each node (default 3)\n"},
      {{"-M", "9", "-d", "99", "--help"},
       0,
       "",
       "",
       {},
       {},
       false,
       "Cost for avoiding diagonal splitters (default 99)\n"},
      {{"--vers"}, 0, "", "", {}, {}, false, "Brennic 1.0 ("},
      {{"-V", "-W"}, 0, "", "", {}, {}, false, "Brennic 1.0 ("},
  };

  for (const ParseCase& c : cases) {
    // Names the row in each failure below, since the checks inside a row's lambda would otherwise
    // not tell which words were parsed.
    SCOPED_TRACE(Quote(c.args) + (c.posixlyCorrect ? " POSIXLY_CORRECT" : ""));
    Parsed p = Parse(c.args, c.posixlyCorrect);
    // Compares two optionals: a row without a status matches only a parse that returned none, so a
    // result of 0 fails it.
    EXPECT_EQ(p.commandLine.exitStatus, c.status);
    // Exact for every row, so a row with an empty string also proves that no warning was printed.
    // Text here does not imply an exit status: "--size=abc" warns and the run still goes on.
    EXPECT_EQ(p.err, c.err);
    if (c.outHas.empty())
      EXPECT_EQ(p.out, c.out);
    else
      EXPECT_NE(p.out.find(c.outHas), std::string::npos) << p.out;
    if (!c.status) {
      EXPECT_EQ(p.commandLine.Operands(), c.operands);
      // A row that passes {} for the check holds an empty std::function, and calling that throws;
      // a row that leaves the field out gets the no-op lambda. The test is needed for the first
      // kind, such as the rows that go on to list operands.
      if (c.check) c.check(p.settings);
    }
  }
}

TEST(CommandLine, DefaultsWithoutOptions) {
  Parsed p = Parse({"maps.wad"});
  // maxSegs is compared with a fresh Settings, so this test follows a change of that default. The
  // literal values below do not, and UsageTextLineByLine pins the default of 64 in the text.
  const Settings defaults;
  // Asks whether a status is present, not whether it is zero: an optional holding 0 would fail
  // here.
  EXPECT_FALSE(p.commandLine.exitStatus);
  EXPECT_EQ(p.commandLine.Operands(), std::vector<std::string>{"maps.wad"});
  EXPECT_EQ(p.settings.outputName, "tmp.wad");
  // The source file stays an operand and is not copied into inputName, which the -f rows of the
  // table show being set.
  EXPECT_FALSE(p.settings.inputName);
  EXPECT_EQ(p.settings.maxSegs, defaults.maxSegs);
  EXPECT_TRUE(p.settings.buildNodes);
  EXPECT_TRUE(p.settings.extendedGLNodes);
  EXPECT_TRUE(p.settings.compressNodes);
  EXPECT_EQ(p.settings.lightmapSize, 1024);
  EXPECT_EQ(p.settings.lightmapSampleSize, 8);
}

// The messages begin with the invocation name as given.
TEST(CommandLine, MessagesNameTheInvocation) {
  // Calls the parser directly because Parse would put its own "brennic" first; here the path is
  // the first word and must come back in full.
  Settings settings;
  std::ostringstream out, err;
  ParseCommandLine({"/usr/bin/brennic", "-W"}, settings, out, err, false);
  EXPECT_EQ(err.str(), "/usr/bin/brennic: invalid option -- W\n");
}

// Sets values that differ from one another, so a number printed on the wrong line fails. The
// thread count is the exception: the text must show what the machine reports, not the 77 in the
// Settings.
TEST(CommandLine, UsageTextFillsSixValuesAndEndsWithoutNewline) {
  Settings settings;
  settings.maxSegs = 11;
  settings.splitCost = 22;
  settings.diagonalCost = 33;
  settings.threadCount = 77;  // not shown: the machine's thread count is
  settings.multisample = 44;
  settings.bounces = 5;
  std::ostringstream out;
  PrintUsage(out, settings);
  const std::string text = out.str();
  // Asked of the machine at run time, so the expected line holds on any number of cores.
  const std::string threads = std::to_string(std::thread::hardware_concurrency());
  // rfind with position 0 can match only at the very start, which makes this a "begins with" test.
  EXPECT_EQ(text.rfind("Usage: brennic [options] sourcefile.wad\n", 0), 0u);
  EXPECT_NE(
      text.find("  -p, --partition=NNN      Maximum segs to consider at each node (default 11)\n"),
      std::string::npos);
  EXPECT_NE(text.find("  -s, --split-cost=NNN     Cost for splitting segs (default 22)\n"),
            std::string::npos);
  EXPECT_NE(text.find("(default 33)\n"), std::string::npos);
  EXPECT_NE(text.find("  -j, --threads=NNN        Number of threads used for raytracing (default " +
                      threads + ")\n"),
            std::string::npos);
  EXPECT_NE(
      text.find("  -M, --multisample=NNN    Number of samples to use per texel (default 44)\n"),
      std::string::npos);
  EXPECT_NE(
      text.find(
          "      --bounces=NNN        Bounces of the high-quality bake, 0 to 8 (default 5)\n"),
      std::string::npos);
  EXPECT_EQ(text.find("77"), std::string::npos);
  const std::string last = "      --help               Display this usage information";
  // Must stop the test if it fails: the subtraction below is unsigned and would wrap for a text
  // shorter than the last line.
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  // 35 lines with a newline between them and none at the end. A line added to the usage changes
  // this number as well as the list in UsageTextLineByLine.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 34);
}

// Ties the fields into a tuple of references, so two Settings can be compared with == and !=.
// Nothing is copied, and the Settings must outlive the tuple. A field missing from this list goes
// unnoticed by ShortAndLongFormsAgree, so a new field of Settings that an option sets has to be
// added here.
auto Fields(const Settings& s) {
  return std::tie(s.outputName, s.inputName, s.mapFilter, s.buildNodes, s.checkPolyobjects,
                  s.maxSegs, s.splitCost, s.diagonalCost, s.extendedGLNodes, s.compressNodes,
                  s.glV5, s.classicNodes, s.blockmapMode, s.rejectMode, s.noPrune, s.writeComments,
                  s.lightmapSampleSize, s.lightmapSize, s.multisample, s.highQuality, s.bounces,
                  s.threadCount, s.showWarnings, s.noTiming);
}

// Every option that has both forms: the letter and the long name give the
// same Settings, output and status, and (but for the options without an
// effect) Settings that differ from the defaults. A leading option where one
// is needed makes the effect visible.
TEST(CommandLine, ShortAndLongFormsAgree) {
  struct FormCase {
    std::vector<std::string> shortForm, longForm;
    // False for -g, -G and -x, which are accepted without effect, and for -V, which prints and
    // gives a status. It is checked both ways: a row marked false fails if the Settings do change.
    bool changesSettings = true;
    // Needed where the option only restores a default. -E alone would leave KeepInput as it was;
    // after -r has set Empty, its effect can be seen. In the same way -z needs -X before it to
    // have compression to turn back on.
    std::vector<std::string> lead = {};  // given before either form
  };
  // The arguments must differ from the defaults, or the row would count as changing nothing: -Q 16
  // against a default of 8, -S 64 against 1024.
  const FormCase cases[] = {
      {{"-w"}, {"--warn"}},
      {{"-m", "MAP07"}, {"--map=MAP07"}},
      {{"-o", "x.wad"}, {"--output=x.wad"}},
      {{"-o", "x.wad"}, {"--output-file", "x.wad"}},
      {{"-f", "in.wad"}, {"--file=in.wad"}},
      {{"-N"}, {"--no-nodes"}},
      {{"-g"}, {"--gl"}, false},
      {{"-G"}, {"--gl-matching"}, false},
      {{"-x"}, {"--gl-only"}, false},
      {{"-b"}, {"--empty-blockmap"}},
      {{"-r"}, {"--empty-reject"}},
      {{"-R"}, {"--zero-reject"}},
      {{"-e"}, {"--full-reject"}},
      {{"-E"}, {"--no-reject"}, true, {"-r"}},
      {{"-p", "9"}, {"--partition=9"}},
      {{"-s", "5"}, {"--split-cost", "5"}},
      {{"-d", "7"}, {"--diagonal-cost=7"}},
      {{"-P"}, {"--no-polyobjs"}},
      {{"-q"}, {"--no-prune"}},
      {{"-t"}, {"--no-timing"}},
      {{"-z"}, {"--compress"}, true, {"-X"}},
      {{"-Z"}, {"--compress-normal"}},
      {{"-X"}, {"--extended"}},
      {{"-5"}, {"--gl-v5"}},
      {{"-n"}, {"--classic-nodes"}},
      {{"-c"}, {"--comments"}},
      {{"-j", "3"}, {"--threads=3"}},
      {{"-Q", "16"}, {"--samples=16"}},
      {{"-S", "64"}, {"--size=64"}},
      {{"-M", "4"}, {"--multisample=4"}},
      {{"-H"}, {"--high-quality"}},
      {{"-V"}, {"--version"}, false},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(Quote(c.lead) + Quote(c.shortForm) + " " + Quote(c.longForm));
    auto withLead = [&](const std::vector<std::string>& form) {
      std::vector<std::string> args = c.lead;
      args.insert(args.end(), form.begin(), form.end());
      return Parse(args);
    };
    // The base is the lead alone, not the plain defaults, so the last comparison measures the
    // option itself. For -E the base holds Empty and both forms hold KeepInput.
    Parsed a = withLead(c.shortForm), b = withLead(c.longForm), base = Parse(c.lead);
    EXPECT_EQ(a.commandLine.exitStatus, b.commandLine.exitStatus);
    EXPECT_EQ(a.out, b.out);
    // Two forms that were both rejected could still agree in status and Settings; empty error
    // output shows that each was accepted, and without a number warning.
    EXPECT_EQ(a.err, "");
    EXPECT_EQ(b.err, "");
    EXPECT_TRUE(Fields(a.settings) == Fields(b.settings));
    EXPECT_EQ(Fields(a.settings) != Fields(base.settings), c.changesSettings);
  }
}

// The whole usage text, line by line as the program promises it.
TEST(CommandLine, UsageTextLineByLine) {
  // Untouched, so the numbers in the text below are the defaults: 64, 8, 16, 1 and 1. Changing one
  // of them in Settings means changing its line here.
  Settings settings;
  const std::string threads = std::to_string(std::thread::hardware_concurrency());
  const std::vector<std::string> expected = {
      "Usage: brennic [options] sourcefile.wad",
      "  -m, --map=MAP            Only affect the specified map",
      "  -o, --output=FILE        Write output to FILE instead of tmp.wad",
      "  -c, --comments           Write UDMF index comments",
      "  -q, --no-prune           Keep unused sidedefs and sectors",
      "  -N, --no-nodes           Do not rebuild nodes",
      "  -g, --gl                 Build GL-friendly nodes",
      "  -G, --gl-matching        Build GL-friendly nodes that match normal nodes",
      "  -x, --gl-only            Only build GL-friendly nodes",
      "  -5, --gl-v5              Create v5 GL-friendly nodes (overriden by -z and -X)",
      "  -X, --extended           Create extended nodes (including GL nodes, if built)",
      "  -z, --compress           Compress the nodes (including GL nodes, if built)",
      "  -Z, --compress-normal    Compress normal nodes but not GL nodes",
      "  -n, --classic-nodes      Also write vanilla nodes (GL nodes go in GL_ lumps)",
      "  -b, --empty-blockmap     Create an empty blockmap",
      "  -r, --empty-reject       Create an empty reject table",
      "  -R, --zero-reject        Create a reject table of all zeroes",
      "  -E, --no-reject          Leave reject table untouched",
      "  -p, --partition=NNN      Maximum segs to consider at each node (default 64)",
      "  -s, --split-cost=NNN     Cost for splitting segs (default 8)",
      "  -d, --diagonal-cost=NNN  Cost for avoiding diagonal splitters (default 16)",
      "  -P, --no-polyobjs        Do not check for polyobject subsector splits",
      "  -j, --threads=NNN        Number of threads used for raytracing (default " + threads + ")",
      "  -Q, --samples=NNN        Set texel sampling size (lowest = higher quaility but",
      "                           slow compile time) must be in powers of two",
      "  -S, --size=NNN           lightmap texture dimensions for width and height",
      "                           must be in powers of two (1, 2, 4, 8, 16, etc)",
      "  -M, --multisample=NNN    Number of samples to use per texel (default 1)",
      "  -H, --high-quality       Slower bake for release builds: no light through",
      "                           walls, smooth bounce, glow by area",
      "      --bounces=NNN        Bounces of the high-quality bake, 0 to 8 (default 1)",
      "  -w, --warn               Show warning messages",
      "  -t, --no-timing          Suppress timing information",
      "  -V, --version            Display version information",
      "      --help               Display this usage information",
  };
  std::ostringstream out;
  PrintUsage(out, settings);
  std::vector<std::string> lines;
  std::istringstream text(out.str());
  // getline drops the newline and gives the same lines whether or not the text ends with one, so
  // the ending needs its own check below.
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // Stops on a different number of lines, because the loop uses one index for both lists.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  // No newline after the last line.
  EXPECT_NE(out.str().back(), '\n');
}

// Pins only the frame of the line: the name and number with an opening bracket, a " : " somewhere,
// and a closing bracket before the final newline. What stands between them is left open.
TEST(CommandLine, VersionLine) {
  std::ostringstream out;
  PrintVersion(out);
  const std::string line = out.str();
  EXPECT_EQ(line.rfind("Brennic 1.0 (", 0), 0u);
  EXPECT_NE(line.find(" : "), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 2), ")\n");
}

// Powers of two stay as they are and other positive values go up to the next one, 17 to 32. Zero
// becomes 1 and negative values come back unchanged, so the 1 that "-S -5" yields in the table is
// not this function's doing. Above 1 << 30 the next power would be 1 << 31, which does not fit in
// int32_t, and the value is returned as it came.
TEST(CommandLine, RoundUpPow2) {
  const std::pair<int32_t, int32_t> cases[] = {
      {1, 1},
      {2, 2},
      {3, 4},
      {16, 16},
      {17, 32},
      {1000, 1024},
      {1024, 1024},
      {0, 1},
      {(1 << 29) + 1, 1 << 30},
      {1 << 30, 1 << 30},
      {-5, -5},
      {(1 << 30) + 1, (1 << 30) + 1},
  };
  for (auto [v, expected] : cases) EXPECT_EQ(RoundUpPow2(v), expected) << v;
}

}  // namespace
}  // namespace brennic
