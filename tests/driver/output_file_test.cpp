// The output file through the program: a finished archive replaces its
// final name in one rename (links followed, mode and owner kept), a failed
// run leaves the final name as it was and no temporary file, names that are
// taken are never opened, and devices and pipes are written directly.
#include "driver/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "driver/archive_checks.h"
#include "driver/run_fixtures.h"
#include "support/run_program.h"
#include "support/wad_builder.h"
#include "wad/bytes.h"

namespace brennic::test {
namespace {

namespace fs = std::filesystem;

const char* const kWriteFailure =
    "Failed to write. Check that this directory is writable and\nthat you have enough free disk "
    "space.\n";

TEST(OutputFile, TemporaryNameRule) {
  const std::pair<std::string, std::string> cases[] = {
      {"maps.wad", "maps.daw"}, {"maps.WAD", "maps.dAw"},       {"maps.Wad", "maps.daw"},
      {"maps.wAd", "maps.dAw"}, {"maps.pk3", "maps.pk3.x"},     {"maps", "maps.x"},
      {"a.wadx", "a.wadx.x"},   {"dir.d/maps", "dir.d/maps.x"}, {"dir/.wad", "dir/.daw"},
      {"maps.wa", "maps.wa.x"},
  };
  for (const auto& [name, temporary] : cases) EXPECT_EQ(TemporaryName(name), temporary) << name;
}

struct SameFileCase {
  const char* what;
  std::vector<std::string> args;
  std::string link;        // a symbolic link made first: name -> in.wad
  std::string linkTarget;  // defaults to in.wad
};

// The input is replaced by one rename: a new file under its name, never a
// moment without it, no temporary left, links kept.
TEST(OutputFile, SameFileReplacesTheInput) {
  const SameFileCase cases[] = {
      {"same name", {"-o", "in.wad", "in.wad"}, "", ""},
      {"a second path", {"-o", "sub/../in.wad", "in.wad"}, "", ""},
      {"a link as the output", {"-o", "link.wad", "in.wad"}, "link.wad", ""},
      {"a link as the input", {"-o", "in.wad", "link.wad"}, "link.wad", ""},
      // in.wad -> in.daw: the temporary name of in.daw is in.daw.x.
      {"the temporary name is the input", {"-o", "in.wad", "in.daw"}, "in.wad", "in.daw"},
  };
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir.File("sub"));
    const std::string real = c.linkTarget.empty() ? "in.wad" : c.linkTarget;
    TwoMapWad().WriteTo(dir.File(real));
    TwoMapWad().WriteTo(dir.File("original.wad"));
    if (!c.link.empty()) fs::create_symlink(real, dir.File(c.link));
    const ino_t before = Inode(dir.File(real));
    const auto entriesBefore = DirectoryEntries(dir.path());

    ProgramResult r = RunProgram(c.args, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(Inode(dir.File(real)), before) << "replaced by a rename";
    EXPECT_EQ(DirectoryEntries(dir.path()), entriesBefore) << "no temporary file left";
    if (!c.link.empty()) {
      EXPECT_TRUE(fs::is_symlink(dir.File(c.link)));
    }
    ExpectSameOutsideMaps(dir.File("original.wad"), dir.File(real));
  }
}

// Three maps, the second one broken.
Bytes ScriptErrorInSecondMap() {
  WadBuilder wad;
  wad.Add("INFO", Text("hello"))
      .Add(RoomMap("MAP01", 256))
      .Add("MAP02")
      .Add("TEXTMAP", Text("namespace = \"zdoom\";\nthing { x = 1\n}\n"))
      .Add("ENDMAP")
      .Add(RoomMap("MAP03", 512));
  return wad.Build();
}

Bytes LumpPastTheEndInSecondMap() {
  Bytes wad = WadBuilder()
                  .Add(RoomMap("MAP01", 256))
                  .Add(RoomMap("MAP02", 384))
                  .Add(RoomMap("MAP03", 512))
                  .Build();
  const uint32_t linedefs = ReadU32(wad.data() + 8) + 16 * 8;  // MAP02's LINEDEFS
  PutU32(wad.data() + linedefs + 4, uint32_t(wad.size()));
  return wad;
}

// The size of the output file that a run of `input` writes up to the
// middle of the second map's lumps.
uint64_t SizeInsideTheSecondMap(const Bytes& input) {
  TempDir dir;
  WriteFile(dir.File("in.wad"), input);
  EXPECT_EQ(RunProgram({"-t", "-o", "out.wad", "in.wad"}, dir.path()).status, 0);
  const Bytes out = ReadFile(dir.File("out.wad"));
  const ReadWad wad = ParseWad(out);
  const uint32_t directory = ReadU32(out.data() + 8);
  auto offset = [&](const std::string& name) {
    return ReadU32(out.data() + directory + 16 * uint32_t(wad.Find(name)));
  };
  return (uint64_t(offset("MAP02")) + offset("MAP03")) / 2;
}

// Whatever the final name held before a failed run, it holds afterwards,
// and the directory holds nothing new.
TEST(OutputFile, FailedRunLeavesTheFinalNameAsItWas) {
  const Bytes threeMaps = WadBuilder()
                              .Add(RoomMap("MAP01", 256))
                              .Add(RoomMap("MAP02", 384))
                              .Add(RoomMap("MAP03", 512))
                              .Build();
  const struct {
    const char* what;
    Bytes input;
    int status;
    std::string out;
    uint64_t fileSize;  // the disk is full past this size of a file
  } inputs[] = {
      {"script error in the second map", ScriptErrorInSecondMap(), 1,
       "----MAP02----\nScript error, line 3:\nExpected ';', got '}'.\n", 0},
      {"lump past the end in the second map", LumpPastTheEndInSecondMap(), 20,
       "----MAP02----\nFailed to read\n", 0},
      // (Reported where the buffered write reaches the file.)
      {"disk full in the second map", threeMaps, 20, kWriteFailure,
       SizeInsideTheSecondMap(threeMaps)},
  };
  enum Final { kNew, kPreviousOutput, kInput };
  for (const auto& input : inputs) {
    for (Final final : {kNew, kPreviousOutput, kInput}) {
      SCOPED_TRACE(std::string(input.what) + ", final name " +
                   (final == kNew              ? "new"
                    : final == kPreviousOutput ? "previous output"
                                               : "input"));
      TempDir dir;
      WriteFile(dir.File("in.wad"), input.input);
      std::string finalName = "out.wad";
      if (final == kPreviousOutput) {
        TwoMapWad().WriteTo(dir.File("good.wad"));
        ASSERT_EQ(RunProgram({"-o", "out.wad", "good.wad"}, dir.path()).status, 0);
      } else if (final == kInput) {
        finalName = "in.wad";
      }
      const std::optional<Bytes> before = fs::exists(dir.File(finalName))
                                              ? std::optional(ReadFile(dir.File(finalName)))
                                              : std::nullopt;
      const auto entriesBefore = DirectoryEntries(dir.path());

      ProgramResult r =
          RunProgram({"-t", "-o", finalName, "in.wad"}, dir.path(), {.fileSize = input.fileSize});
      EXPECT_EQ(r.status, input.status);
      EXPECT_TRUE(EndsWith(r.out, input.out)) << r.out;
      if (input.fileSize > 0) {
        EXPECT_EQ(LastLine(r.err), "brennic: " + TemporaryName(finalName) + ": File too large");
      }
      EXPECT_EQ(DirectoryEntries(dir.path()), entriesBefore) << "no temporary file left";
      if (before) {
        EXPECT_EQ(ReadFile(dir.File(finalName)), *before);
      } else {
        EXPECT_FALSE(fs::exists(dir.File(finalName)));
      }
      EXPECT_EQ(ReadFile(dir.File("in.wad")), input.input);
    }
  }
}

// A directory the program may not write to: no temporary file can be made
// beside the final name, so the run fails before it reads a map, and every
// file keeps its bytes, an existing writable output included.
TEST(OutputFile, ReadOnlyDirectoryFailsAtTheStart) {
  TempDir dir;
  fs::create_directory(dir.File("ro"));
  TwoMapWad().WriteTo(dir.File("ro/in.wad"));
  WriteFile(dir.File("ro/out.wad"), Text("previous output"));
  TwoMapWad().WriteTo(dir.File("in.wad"));
  ASSERT_EQ(chmod(dir.File("ro").c_str(), 0555), 0);
  struct Unlock {
    std::string path;
    ~Unlock() { chmod(path.c_str(), 0755); }
  } unlock{dir.File("ro")};
  const Bytes input = ReadFile(dir.File("ro/in.wad"));
  const struct {
    std::vector<std::string> args;
    const char* temporary;
  } cases[] = {
      {{"-o", "ro/new.wad", "in.wad"}, "ro/new.daw"},
      {{"-o", "ro/out.wad", "in.wad"}, "ro/out.daw"},
      {{"-o", "ro/in.wad", "ro/in.wad"}, "ro/in.daw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ProgramResult r = RunProgram(c.args, dir.path(), {.obeyPermissions = true});
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.out, "Could not open output file\n");
    EXPECT_EQ(r.err, "brennic: " + std::string(c.temporary) + ": Permission denied\n");
    EXPECT_EQ(DirectoryEntries(dir.File("ro")), (std::vector<std::string>{"in.wad", "out.wad"}));
    EXPECT_EQ(ReadFile(dir.File("ro/out.wad")), Text("previous output"));
    EXPECT_EQ(ReadFile(dir.File("ro/in.wad")), input);
  }
}

// Files that hold the temporary names are someone else's: the run takes
// the next free name and says nothing of them.
TEST(OutputFile, TakenTemporaryNamesSurvive) {
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("maps.wad"));
  TwoMapWad().WriteTo(dir.File("original.wad"));
  WriteFile(dir.File("maps.daw"), Text("an unrelated file"));
  fs::create_symlink("maps.wad", dir.File("maps.daw.1"));  // taken even as a link
  WriteFile(dir.File("maps.daw.2"), Text("another one"));
  const auto entriesBefore = DirectoryEntries(dir.path());

  ProgramResult r = RunProgram({"-o", "maps.wad", "maps.wad"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Has(r.out, "daw") || Has(r.err, "daw")) << r.out << r.err;
  EXPECT_EQ(ReadFile(dir.File("maps.daw")), Text("an unrelated file"));
  EXPECT_EQ(fs::read_symlink(dir.File("maps.daw.1")), "maps.wad");
  EXPECT_EQ(ReadFile(dir.File("maps.daw.2")), Text("another one"));
  EXPECT_EQ(DirectoryEntries(dir.path()), entriesBefore);
  ExpectSameOutsideMaps(dir.File("original.wad"), dir.File("maps.wad"));
  EXPECT_NE(ReadFile(dir.File("maps.wad")), ReadFile(dir.File("original.wad")));
}

// -o naming another hard link of the input: the result goes to that name,
// and the input's name keeps the input.
TEST(OutputFile, HardLinkOfTheInputAsOutput) {
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("in.wad"));
  fs::create_hard_link(dir.File("in.wad"), dir.File("copy.wad"));
  const Bytes original = ReadFile(dir.File("in.wad"));
  const ino_t inode = Inode(dir.File("in.wad"));

  ProgramResult r = RunProgram({"-o", "copy.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFile(dir.File("in.wad")), original);
  EXPECT_EQ(Inode(dir.File("in.wad")), inode);
  EXPECT_NE(Inode(dir.File("copy.wad")), inode);
  EXPECT_NE(ReadFile(dir.File("copy.wad")), original) << "the maps were rebuilt";
  ExpectSameOutsideMaps(dir.File("in.wad"), dir.File("copy.wad"));
  EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"copy.wad", "in.wad"}));
}

// A replaced file keeps its mode and, where the process may set them, its
// owner and group; a new output gets the mode of any new file.
TEST(OutputFile, ReplacedFileKeepsModeAndOwner) {
  const bool root = geteuid() == 0;
  const struct {
    mode_t mode;
    bool foreignOwner;  // owned by another user and group (needs root)
  } cases[] = {{0444, false}, {0600, false}, {0640, true}, {02755, true}};
  for (const auto& c : cases) {
    if (c.foreignOwner && !root) continue;
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.foreignOwner ? ", foreign owner" : ""));
    TempDir dir;
    TwoMapWad().WriteTo(dir.File("in.wad"));
    ASSERT_EQ(chmod(dir.File("in.wad").c_str(), c.mode), 0);
    if (c.foreignOwner) {
      ASSERT_EQ(chown(dir.File("in.wad").c_str(), 4321, 5432), 0);
    }
    const struct stat before = Status(dir.File("in.wad"));

    ProgramResult r = RunProgram({"-t", "-o", "in.wad", "in.wad"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    const struct stat after = Status(dir.File("in.wad"));
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  }

  TempDir dir;
  TwoMapWad().WriteTo(dir.File("in.wad"));
  const mode_t mask = umask(0);
  umask(mask);
  ProgramResult r = RunProgram({"-t", "-o", "new.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Status(dir.File("new.wad")).st_mode, S_IFREG | (0666 & ~mask));
}

// A device or a pipe is written directly: nothing is made beside it or
// renamed over it.
TEST(OutputFile, DevicesAndPipesAreWrittenDirectly) {
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("in.wad"));
  // A build that renamed over devices would replace the machine's own
  // /dev/null: try it first on private copies of the two devices, where the
  // process may make them.
  if (mknod(dir.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
      mknod(dir.File("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    EXPECT_EQ(RunProgram({"-t", "-o", "null", "in.wad"}, dir.path()).status, 0);
    EXPECT_EQ(RunProgram({"-t", "-o", "full", "in.wad"}, dir.path()).status, 20);
    ASSERT_TRUE(S_ISCHR(Status(dir.File("null")).st_mode) &&
                S_ISCHR(Status(dir.File("full")).st_mode))
        << "a device was replaced; /dev is left alone";
    ASSERT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"full", "in.wad", "null"}));
    fs::remove(dir.File("null"));
    fs::remove(dir.File("full"));
  }
  const auto devBefore = DirectoryEntries("/dev");

  ProgramResult r = RunProgram({"-t", "-o", "/dev/null", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(WithoutBakeLines(r.out), "----MAP01----\n----MAP02----\n");

  r = RunProgram({"-t", "-o", "/dev/full", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 20);
  EXPECT_TRUE(EndsWith(r.out, kWriteFailure)) << r.out;
  EXPECT_EQ(LastLine(r.err), "brennic: /dev/full: No space left on device");

  fs::create_symlink("/dev/null", dir.File("null.wad"));
  r = RunProgram({"-t", "-o", "null.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_symlink(dir.File("null.wad")));

  EXPECT_EQ(DirectoryEntries("/dev"), devBefore);
  EXPECT_TRUE(S_ISCHR(Status("/dev/null").st_mode));
  EXPECT_TRUE(S_ISCHR(Status("/dev/full").st_mode));

  // A pipe takes the data, but the header cannot be fixed up at the end:
  // the run fails, and what went through is no readable archive.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  const int readEnd = open(dir.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readEnd, 0);
  r = RunProgram({"-t", "-o", "pipe", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 20);
  EXPECT_TRUE(EndsWith(r.out, kWriteFailure)) << r.out;
  EXPECT_EQ(LastLine(r.err), "brennic: pipe: Illegal seek");
  uint8_t header[12] = {};
  EXPECT_EQ(read(readEnd, header, sizeof header), 12);
  EXPECT_EQ(ReadU32(header + 8), UINT32_MAX) << "no directory offset";
  close(readEnd);
  EXPECT_TRUE(S_ISFIFO(Status(dir.File("pipe")).st_mode));
  EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"in.wad", "null.wad", "pipe"}));
}

// A directory on a file system of its own, removed with the object.
class ShmDir {
 public:
  ShmDir() : path_("/dev/shm/brennic-test-" + std::to_string(getpid())) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ShmDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The temporary file goes beside the link's target, whatever directory or
// file system that is, and replaces the target; the link stays a link.
TEST(OutputFile, LinkTargetsAreReplacedWhereTheyLie) {
  ShmDir shm;
  const struct {
    const char* what;
    std::string target;                                      // the file the links lead to
    std::vector<std::pair<std::string, std::string>> links;  // name -> text
    std::vector<std::string> args;
  } cases[] = {
      {"input linked to another file system",
       shm.path() + "/maps.wad",
       {{"link.wad", shm.path() + "/maps.wad"}},
       {"-o", "link.wad", "link.wad"}},
      {"relative link into another directory",
       "data/maps.WAD",
       {{"links/maps.wad", "../data/maps.WAD"}},
       {"-o", "links/maps.wad", "links/maps.wad"}},
      {"a chain of links",
       "data/maps.wad",
       {{"first.wad", "links/second.wad"}, {"links/second.wad", "../data/maps.wad"}},
       {"-o", "first.wad", "data/maps.wad"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.File("data"));
    fs::create_directories(dir.File("links"));
    const std::string target = c.target[0] == '/' ? c.target : dir.File(c.target);
    TwoMapWad().WriteTo(target);
    TwoMapWad().WriteTo(dir.File("original.wad"));
    for (const auto& [name, text] : c.links) fs::create_symlink(text, dir.File(name));
    const ino_t before = Inode(target);
    const auto entries = DirectoryEntries(dir.path()), shmEntries = DirectoryEntries(shm.path());
    const auto dataEntries = DirectoryEntries(dir.File("data"));

    ProgramResult r = RunProgram(c.args, dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(Inode(target), before);
    ExpectSameOutsideMaps(dir.File("original.wad"), target);
    for (const auto& [name, text] : c.links) EXPECT_EQ(fs::read_symlink(dir.File(name)), text);
    EXPECT_EQ(DirectoryEntries(dir.path()), entries);
    EXPECT_EQ(DirectoryEntries(dir.File("data")), dataEntries);
    EXPECT_EQ(DirectoryEntries(shm.path()), shmEntries);
    fs::remove(target);
  }
  struct stat tmp {
  }, dev{};
  stat(fs::temp_directory_path().c_str(), &tmp);
  stat(shm.path().c_str(), &dev);
  EXPECT_NE(tmp.st_dev, dev.st_dev) << "/dev/shm should be a file system of its own";

  // A link to a file that does not exist yet: the rename creates it.
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("in.wad"));
  fs::create_symlink(shm.path() + "/new.wad", dir.File("dangling.wad"));
  ProgramResult r = RunProgram({"-t", "-o", "dangling.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_symlink(dir.File("dangling.wad")));
  ExpectSameOutsideMaps(dir.File("in.wad"), shm.path() + "/new.wad");
  EXPECT_EQ(DirectoryEntries(shm.path()), std::vector<std::string>{"new.wad"});
}

// Sets or clears the immutable attribute; false where the file system or
// the process's rights do not allow it.
bool SetImmutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

// A final file that cannot be replaced: the run fails, the complete archive
// stays under the temporary name it was written to, and the message says
// which.
TEST(OutputFile, FailedRenameKeepsTheTemporaryFile) {
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("in.wad"));
  WriteFile(dir.File("out.wad"), Text("previous output"));
  WriteFile(dir.File("out.daw"), Text("an unrelated file"));
  if (!SetImmutable(dir.File("out.wad"), true))
    GTEST_SKIP() << "cannot make a file immutable here (needs root on ext4 or the like)";
  struct Unlock {
    std::string path;
    ~Unlock() { SetImmutable(path, false); }
  } unlock{dir.File("out.wad")};

  ProgramResult r = RunProgram({"-t", "-o", "out.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 20);
  EXPECT_TRUE(EndsWith(r.out,
                       "The output file could not be renamed to out.wad.\n"
                       "You can find it as out.daw.1.\n"))
      << r.out;
  EXPECT_EQ(LastLine(r.err), "brennic: out.wad: Operation not permitted");
  EXPECT_EQ(ReadFile(dir.File("out.wad")), Text("previous output"));
  EXPECT_EQ(ReadFile(dir.File("out.daw")), Text("an unrelated file"));
  ExpectSameOutsideMaps(dir.File("in.wad"), dir.File("out.daw.1"));
}

// With every temporary name taken (left by stopped runs), the failure says
// which files they are.
TEST(OutputFile, TemporaryNamesRunOutWithTheFilesToRemove) {
  TempDir dir;
  TwoMapWad().WriteTo(dir.File("maps.wad"));
  WriteFile(dir.File("maps.daw"), Text("left over"));
  for (int k = 1; k < 1000; ++k) WriteFile(dir.File("maps.daw." + std::to_string(k)), Text("x"));
  ProgramResult r = RunProgram({"-o", "maps.wad", "maps.wad"}, dir.path());
  EXPECT_EQ(r.status, 20);
  EXPECT_EQ(r.out, "Could not open output file\n");
  EXPECT_EQ(r.err,
            "brennic: maps.daw: all 1000 temporary names (maps.daw, maps.daw.1 to maps.daw.999) "
            "are taken; remove the ones no run is writing\n");
}

// SIGINT and SIGTERM in the middle of a run remove the temporary file and
// end the process by the signal, as its caller expects.
TEST(OutputFile, SignalRemovesTheTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    const std::string input = FreedoomWad("freedoom2.wad");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::signal(SIGINT, SIG_DFL);
      std::signal(SIGTERM, SIG_DFL);
      execl(BRENNIC_EXECUTABLE, BRENNIC_EXECUTABLE, "-o", "out.wad", input.c_str(), nullptr);
      _exit(127);
    }
    // The temporary file is made before the first map; the bake of the
    // whole archive takes far longer than the wait.
    bool made = false;
    for (int k = 0; k < 1000 && !made; ++k) {
      made = fs::exists(dir.File("out.daw"));
      if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(made);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_FALSE(fs::exists(dir.File("out.daw")));
    EXPECT_FALSE(fs::exists(dir.File("out.wad")));
  }
}

// -j beyond what the machine starts (here an address space too small for
// the threads' stacks) runs on the threads it could start, with the same
// output as one thread.
TEST(RunThreads, BeyondWhatTheMachineStartsAreClamped) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
  TempDir dir;
  const std::string input = FreedoomWad("freedoom2.wad");
  ProgramResult one =
      RunProgram({"-t", "-m", "MAP01", "-j", "1", "-o", "one.wad", input}, dir.path());
  ASSERT_EQ(one.status, 0) << one.out;
  ProgramResult many = RunExecutable("/usr/bin/prlimit",
                                     {"--as=2000000000", BRENNIC_EXECUTABLE, "-t", "-m", "MAP01",
                                      "-j", "100000", "-o", "many.wad", input},
                                     dir.path());
  ASSERT_EQ(many.status, 0) << many.out << many.err;
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(ReadFile(dir.File("many.wad")), ReadFile(dir.File("one.wad")));
}

}  // namespace
}  // namespace brennic::test
