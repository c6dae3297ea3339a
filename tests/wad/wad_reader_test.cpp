// The input archive: opening and its failures, map and GL-set recognition,
// lump location, and lump reads that stay inside the file.
#include "wad/wad_reader.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "support/run_program.h"
#include "support/wad_builder.h"
#include "wad/bytes.h"
#include "wad/file_failure.h"

namespace brennic::test {
namespace {

// Opens the file and turns the outcome into text, so successes and failures fit one table.
// bad_alloc needs its own handler because it does not derive from runtime_error.
std::string ErrorOpening(const std::string& path) {
  try {
    WadReader reader(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  }
  return "opened";
}

// The message and the cause of the failure a reader raises, or "opened".
template <class Open>
std::string OutcomeWithCause(Open open) {
  // The reader is made inside the try by the caller's function, so the same handlers serve a
  // reader on a path and one on memory.
  try {
    WadReader reader = open();
    (void)reader;
  } catch (const FileFailure& e) {
    // Message, file and cause are joined into one string, so a single comparison covers all three.
    return std::string(e.what()) + " | " + e.file + " | " + e.cause;
  } catch (const FileOutOfMemory& e) {
    return "out of memory | " + e.file + " | " + e.cause;
  }
  return "opened";
}

// An archive of empty lumps with these names, written in `dir`; its path.
std::string EmptyLumpsWad(const TempDir& dir, const std::string& file,
                          const std::vector<std::string>& names) {
  WadBuilder builder;
  for (const std::string& name : names) builder.Add(name);
  builder.WriteTo(dir.File(file));
  return dir.File(file);
}

// Overwrites the lump count at byte 4 and the directory offset at byte 8. The archive is taken by
// value, so the caller's bytes stay intact; it must hold at least those 12 header bytes. Negative
// numbers are stored as their 32-bit pattern, -1 as 0xFFFFFFFF.
Bytes WithHeader(Bytes wad, int32_t count, int32_t directory) {
  PutU32(wad.data() + 4, uint32_t(count));
  PutU32(wad.data() + 8, uint32_t(directory));
  return wad;
}

TEST(WadReader, OpeningFailures) {
  TempDir dir;
  const Bytes good = WadBuilder().Add("A", Bytes(40, 1)).Add("B", Bytes(8, 2)).Build();
  const int32_t directory = int32_t(ReadU32(good.data() + 8));
  // Sixteen bytes, longer than a wad header, so it is refused for its first four bytes and not for
  // its length.
  Bytes zip = {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0};
  Bytes shortHeader = {'P', 'W', 'A', 'D', 2, 0, 0};
  // Twenty bytes of directory hold the first 16-byte entry and only four bytes of the second.
  Bytes truncated(good.begin(), good.begin() + directory + 20);
  Bytes lower = good;
  lower[0] = 'p';

  // The broken cases mostly change one thing in a good archive, so each failure has one cause. A
  // count of -1 fails as out of memory, while the huge positive count fails as a short read. With
  // no lumps there is no directory to read, so its offset may point anywhere.
  const struct {
    const char* what;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"zip archive", zip, "Input file is not a wad"},
      {"well-formed", good, "opened"},
      {"lower-case identification", lower, "Input file is not a wad"},
      {"header shorter than 12 bytes", shortHeader, "Failed to read"},
      {"empty file", {}, "Failed to read"},
      {"directory cut short", truncated, "Failed to read"},
      {"directory offset past the end", WithHeader(good, 2, int32_t(good.size()) + 100),
       "Failed to read"},
      {"negative directory offset", WithHeader(good, 2, -16), "Could not read wad directory"},
      {"absurd lump count", WithHeader(good, 0x7fffffff, directory), "Failed to read"},
      {"negative lump count", WithHeader(good, -1, directory), "out of memory"},
      {"no lumps, directory anywhere", WithHeader(good, 0, 0x7ffffff0), "opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("in.wad"), c.bytes);
    EXPECT_EQ(ErrorOpening(dir.File("in.wad")), c.message);
    // The same bytes in memory fail alike, for the same cause.
    const std::string path = dir.File("in.wad");
    // The memory reader is given the same path as its name, because the file is part of the
    // compared text.
    EXPECT_EQ(OutcomeWithCause([&] { return WadReader(c.bytes.data(), c.bytes.size(), path); }),
              OutcomeWithCause([&] { return WadReader(path); }));
  }
  EXPECT_EQ(ErrorOpening(dir.File("missing.wad")), "Could not open input file");
}

TEST(WadReader, HeaderAndNames) {
  TempDir dir;
  WadBuilder("IWAD").Add("ABCDEFGH", {1}).Add("short").WriteTo(dir.File("a.wad"));
  WadReader reader(dir.File("a.wad"));
  EXPECT_TRUE(reader.HasIwadHeader());
  EXPECT_EQ(reader.LumpCount(), 2);
  EXPECT_EQ(reader.EntryName(0), "ABCDEFGH");  // eight characters, no NUL
  EXPECT_EQ(reader.EntryName(1), "short");
  // Index 2 is one past the last entry and gives an empty name instead of failing.
  EXPECT_EQ(reader.EntryName(2), "");
}

// One archive whose possible map marker is entry 0.
struct WalkCase {
  const char* what;
  std::vector<std::string> names;
  bool startsMap;
  // The index just after the map's last lump. In the first case the map covers entries 0 to 5, so
  // the end is 6, where OTHER sits.
  int endOfMap;  // checked when startsMap
};

TEST(WadReader, MapRecognition) {
  // Binary maps must keep the table order, though lumps such as SEGS or REJECT may be left out;
  // SECTORS may not. A UDMF map ends after ENDMAP. Without one the end is one more than the lump
  // count, 5 for four entries, so a caller must not use it as an index without checking it against
  // LumpCount().
  const std::vector<WalkCase> cases = {
      {"binary map without node lumps",
       {"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS", "OTHER"},
       true,
       6},
      {"complete binary map",
       {"E1M1", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES",
        "SECTORS", "REJECT", "BLOCKMAP", "BEHAVIOR", "SCRIPTS", "E1M2"},
       true,
       13},
      {"the marker's name is not examined",
       {"DEHACKED", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"},
       true,
       6},
      {"lower-case lump names",
       {"MAP01", "things", "linedefs", "sidedefs", "vertexes", "sectors", "reject"},
       true,
       7},
      {"missing SECTORS",
       {"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "REJECT"},
       false,
       0},
      {"lumps out of table order",
       {"MAP01", "THINGS", "LINEDEFS", "VERTEXES", "SIDEDEFS", "SECTORS"},
       false,
       0},
      {"a lump out of order ends the map",
       {"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS", "SEGS"},
       true,
       6},
      {"marker as the last entry", {"MAP01"}, false, 0},
      {"UDMF map", {"WHATEVER", "TEXTMAP", "ZNODES", "ENDMAP", "NEXT"}, true, 4},
      {"UDMF map without ENDMAP runs to the end", {"MAP01", "TEXTMAP", "A", "B"}, true, 5},
      {"TEXTMAP as the last entry", {"MAP01", "textmap"}, true, 3},
  };
  TempDir dir;
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    WadReader reader(EmptyLumpsWad(dir, "m.wad", c.names));
    EXPECT_EQ(reader.StartsMap(0), c.startsMap);
    if (c.startsMap) {
      EXPECT_EQ(reader.EndOfMap(0), c.endOfMap);
    }
    // Looking past the end of the directory must be harmless, and the last entry can't start a map
    // because no lump follows it.
    EXPECT_FALSE(reader.StartsMap(reader.LumpCount()));
    EXPECT_FALSE(reader.StartsMap(reader.LumpCount() - 1));
  }
}

// A GL set is a marker followed by its four lumps in fixed order, and then at most one GL_PVS: a
// second one is left outside, which gives an end of 6. The GL_ prefix of the marker is matched by
// case, the lump names after it are not.
TEST(WadReader, GLSetRecognition) {
  const struct {
    const char* what;
    std::vector<std::string> names;
    bool starts;
    int end;
  } cases[] = {
      {"four lumps", {"GL_MAP01", "GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES", "X"}, true, 5},
      {"with GL_PVS",
       {"GL_MAP01", "GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES", "GL_PVS", "GL_PVS"},
       true,
       6},
      {"lower-case marker prefix",
       {"gl_map01", "GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES"},
       false,
       0},
      {"lower-case lump names",
       {"GL_MAP01", "gl_vert", "gl_segs", "gl_ssect", "gl_nodes"},
       true,
       5},
      {"GL_NODES missing at the end", {"GL_MAP01", "GL_VERT", "GL_SEGS", "GL_SSECT"}, false, 0},
      {"lumps out of order", {"GL_E1M1", "GL_SEGS", "GL_VERT", "GL_SSECT", "GL_NODES"}, false, 0},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WadReader reader(EmptyLumpsWad(dir, "g.wad", c.names));
    EXPECT_EQ(reader.StartsGLSet(0), c.starts);
    if (c.starts) {
      EXPECT_EQ(reader.EndOfGLSet(0), c.end);
    }
  }
}

// Two maps stand back to back, with markers at entries 0 and 7. Each has one optional lump that
// the other lacks, so a search that ran over the border would show.
TEST(WadReader, LocatesMapLumps) {
  TempDir dir;
  WadBuilder()
      .Add("MAP01")
      .Add("THINGS")
      .Add("LINEDEFS")
      .Add("SIDEDEFS")
      .Add("VERTEXES")
      .Add("SECTORS")
      .Add("behavior")
      .Add("MAP02")
      .Add("THINGS")
      .Add("LINEDEFS")
      .Add("SIDEDEFS")
      .Add("VERTEXES")
      .Add("SECTORS")
      .Add("REJECT")
      .WriteTo(dir.File("l.wad"));
  WadReader reader(dir.File("l.wad"));
  // The result is an index into the whole archive, not an offset from the marker, which the
  // lookups from marker 7 below make visible.
  EXPECT_EQ(reader.LocateMapLump("SECTORS", 0), 5);
  EXPECT_EQ(reader.LocateMapLump("sectors", 0), 5);
  EXPECT_EQ(reader.LocateMapLump("BEHAVIOR", 0), 6);
  EXPECT_EQ(reader.LocateMapLump("REJECT", 0), -1);   // the next map's is not this map's
  EXPECT_EQ(reader.LocateMapLump("TEXTMAP", 0), -1);  // not a table name
  EXPECT_TRUE(reader.HasBehaviorLump(0));
  EXPECT_EQ(reader.LocateMapLump("REJECT", 7), 13);
  EXPECT_EQ(reader.LocateMapLump("THINGS", 7), 8);
  EXPECT_FALSE(reader.HasBehaviorLump(7));
}

// Gives the message of a failed read, or "read". Only runtime_error is caught, so a bad size that
// led to a huge allocation would escape as bad_alloc and fail the test.
std::string ErrorReading(WadReader& reader, int i) {
  try {
    reader.ReadLump(i);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "read";
}

TEST(WadReader, LumpReadsStayInsideTheFile) {
  TempDir dir;
  Bytes wad = WadBuilder()
                  .Add("GOOD", {1, 2, 3})
                  .Add("PAST", Bytes(4))
                  .Add("NEGSIZE", Bytes(4))
                  .Add("NEGOFS", Bytes(4))
                  .Add("EMPTY")
                  .Build();
  const uint32_t directory = ReadU32(wad.data() + 8);
  // Points at directory entry i, 16 bytes long: offset at byte 0, size at byte 4, name at byte 8.
  // The pointer goes into wad, which must keep its size while entries are changed.
  auto entry = [&](int i) { return wad.data() + directory + 16 * uint32_t(i); };
  // The size of the whole file is too much for a lump that starts after the header.
  PutU32(entry(1) + 4, uint32_t(wad.size()));     // size runs past the end
  PutU32(entry(2) + 4, uint32_t(-8));             // negative size
  PutU32(entry(3), uint32_t(-4));                 // negative offset
  PutU32(entry(4), uint32_t(wad.size()) + 1000);  // empty lump pointing anywhere
  WriteFile(dir.File("r.wad"), wad);

  WadReader fromFile(dir.File("r.wad"));
  WadReader fromMemory(wad.data(), wad.size(), "r.wad");
  // Both kinds of reader go through the same checks and must fail with the same messages.
  for (WadReader* reader : {&fromFile, &fromMemory}) {
    SCOPED_TRACE(reader == &fromFile ? "file" : "memory");
    EXPECT_EQ(reader->ReadLump(0), (Bytes{1, 2, 3}));
    EXPECT_EQ(ErrorReading(*reader, 1), "Failed to read");
    EXPECT_EQ(ErrorReading(*reader, 2), "Failed to read");
    EXPECT_EQ(ErrorReading(*reader, 3), "Failed to seek");
    // Nothing has to be read for an empty lump, so its offset beyond the end does no harm.
    EXPECT_EQ(ErrorReading(*reader, 4), "read");
    // There are five lumps, so 5 is just past the last one; it and -1 are refused before any data
    // is read.
    EXPECT_EQ(ErrorReading(*reader, 5), "Failed to seek");
    EXPECT_EQ(ErrorReading(*reader, -1), "Failed to seek");
    // Reads go on where the last one stopped.
    reader->SeekEntry(0);
    // The second read follows without a new seek, so it gets bytes 2 and 3 of the lump only if the
    // position moved by exactly one.
    uint8_t first = 0, second[2] = {};
    reader->ReadExact(&first, 1);
    reader->ReadExact(second, 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second[1], 3);
    // A read left short by the end of the data says where it stopped.
    reader->SeekEntry(0);
    // As long as the whole file. Read from the first lump at offset 12, it asks for 12 bytes more
    // than remain, whatever the file size.
    Bytes buffer(wad.size());
    try {
      reader->ReadExact(buffer.data(), buffer.size());
      ADD_FAILURE() << "read past the end";
    } catch (const FileFailure& e) {
      EXPECT_EQ(e.cause, std::to_string(wad.size()) +
                             " bytes at offset 12 run past the end of "
                             "the file (" +
                             std::to_string(wad.size()) + " bytes)");
    }
    // ReadLump seeks for itself, so the failed read must not leave the reader in a state that
    // blocks later ones.
    EXPECT_EQ(reader->ReadLump(0), (Bytes{1, 2, 3})) << "reads go on after a failed one";
  }
}

}  // namespace
}  // namespace brennic::test
