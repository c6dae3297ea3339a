// The output archive: lumps in call order with their directory entries, the
// chained appends, copies from a reader, and finishing on destruction.
#include "wad/wad_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "support/run_program.h"
#include "support/wad_builder.h"
#include "wad/bytes.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

// One directory entry as it lies in the file, kept apart from the parsed lumps because those
// checks need the offset as well.
struct RawEntry {
  uint32_t offset, size;
  std::string name;
};

// The directory exactly as stored, offsets included.
std::vector<RawEntry> RawDirectory(const Bytes& wad) {
  std::vector<RawEntry> entries;
  const uint32_t count = ReadU32(wad.data() + 4), directory = ReadU32(wad.data() + 8);
  EXPECT_EQ(directory + 16 * uint64_t(count), wad.size()) << "the directory ends the file";
  // The second condition stops before an entry that would reach past the data, so a wrong count
  // fails the check above and does not read outside the buffer.
  for (uint32_t i = 0; i < count && directory + 16 * (i + 1) <= wad.size(); ++i) {
    const uint8_t* e = wad.data() + directory + 16 * i;
    // A name of eight characters has no terminating NUL, so the length is limited to eight as
    // well.
    size_t n = 0;
    while (n < 8 && e[8 + n]) ++n;
    entries.push_back({ReadU32(e), ReadU32(e + 4), std::string(e + 8, e + 8 + n)});
  }
  return entries;
}

TEST(WadWriter, LumpsInCallOrderWithChainedAppends) {
  TempDir dir;
  WadBuilder().Add("FIRST", {9, 8, 7}).Add("ZERO").Add("LAST", {5}).WriteTo(dir.File("in.wad"));
  WadReader reader(dir.File("in.wad"));
  {
    // True asks for the IWAD identification, which is checked below.
    WadWriter writer(dir.File("out.wad"), true);
    writer.StoreLump("STORED", Bytes{1, 2});
    writer.StartLump("BUILT");
    // The calls chain on one writer and add to the lump started last. Numbers are stored low byte
    // first, so 0x1234 becomes 34 12.
    writer.AddByte(0xAB).AddShort(0x1234).AddInt(0xDEADBEEF).AddBytes("xy", 2);
    // Started but given no data, this lump must still get a directory entry, with size 0.
    writer.StartLump("NOTHING");
    writer.CopyEntry(reader, 0);
    writer.CopyEntry(reader, 1);
    writer.CopyEntry(reader, -1);                  // no lump
    writer.CopyEntry(reader, reader.LumpCount());  // no lump
    writer.StoreLump("LONGNAME9", Bytes{3});       // cut to eight characters
    writer.Finish();
    EXPECT_FALSE(writer.IsOpen());
  }
  const Bytes out = ReadFile(dir.File("out.wad"));
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "IWAD");
  ReadWad wad = ParseWad(out);
  // Eight lumps were asked for, but the two copies from outside the directory add no entry.
  ASSERT_EQ(wad.lumps.size(), 6u);
  const std::vector<std::pair<std::string, Bytes>> expected = {
      {"STORED", {1, 2}}, {"BUILT", {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 'x', 'y'}},
      {"NOTHING", {}},    {"FIRST", {9, 8, 7}},
      {"ZERO", {}},       {"LONGNAME", {3}},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(wad.lumps[i].name, expected[i].first);
    EXPECT_EQ(wad.lumps[i].data, expected[i].second) << expected[i].first;
  }
  // Data follow each other without padding; an empty lump sits at the
  // current end of the data.
  std::vector<RawEntry> raw = RawDirectory(out);
  ASSERT_EQ(raw.size(), 6u);
  // Data start right after the 12-byte header. STORED lies at 12 and BUILT at 14; NOTHING and
  // FIRST share 23, and ZERO and LONGNAME share 26, because an empty lump does not move the
  // position.
  uint32_t at = 12;
  for (const RawEntry& e : raw) {
    EXPECT_EQ(e.offset, at) << e.name;
    at += e.size;
  }
}

TEST(WadWriter, PwadByDefaultAndEmptyArchive) {
  TempDir dir;
  WadWriter(dir.File("empty.wad"), false).Finish();
  const Bytes out = ReadFile(dir.File("empty.wad"));
  // Just the header: a count of 0 and a directory offset of 12, the end of the file.
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "PWAD");
  EXPECT_EQ(ReadU32(out.data() + 4), 0u);
  EXPECT_EQ(ReadU32(out.data() + 8), 12u);
}

// Runs a step and returns its message. It catches any std::exception, so an unexpected kind shows
// up as a wrong text.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// A failure unwinding through the driver closes the archive unfinished: it
// must not read as a shorter archive.
TEST(WadWriter, AnArchiveNeverFinishedIsNotReadable) {
  TempDir dir;
  try {
    WadWriter writer(dir.File("partial.wad"), false);
    writer.StoreLump("ONE", Bytes{1});
    writer.StartLump("TWO");
    writer.AddInt(7);
    // Leaves the block without Finish, so the writer is destroyed during unwinding and must not
    // write a directory then.
    throw std::runtime_error("Failed to read");
  } catch (const std::runtime_error&) {
  }
  const Bytes partial = ReadFile(dir.File("partial.wad"));
  // The header, one byte of ONE and the four bytes of the integer in TWO; no directory follows.
  EXPECT_EQ(partial.size(), 12u + 1 + 4) << "only what was written";
  EXPECT_EQ(ErrorOf([&] { WadReader reader(dir.File("partial.wad")); }),
            "Could not read wad directory");
}

TEST(WadWriter, Failures) {
  const std::string writeFailure =
      "Failed to write. Check that this directory is writable and\nthat you have enough free "
      "disk space.";
  TempDir dir;
  // The writer does not create missing folders.
  EXPECT_EQ(ErrorOf([&] { WadWriter(dir.File("no/such/dir/out.wad"), false); }),
            "Could not open output file");
  // On Linux this device refuses writes as if the disk were full. Where it doesn't exist, these
  // two checks are skipped.
  if (std::filesystem::exists("/dev/full")) {
    // Buffered writes fail at the latest when the file is closed.
    EXPECT_EQ(ErrorOf([] {
                WadWriter writer("/dev/full", false);
                // 64 KiB may overflow the output buffer and fail right here, or else in Finish;
                // the message must be the same.
                writer.StoreLump("BIG", Bytes(1 << 16));
                writer.Finish();
              }),
              writeFailure);
    EXPECT_EQ(ErrorOf([] {
                // With no lumps there is little to write, so the error may come to light only when
                // Finish closes the file, and it must not be lost there.
                WadWriter writer("/dev/full", false);
                writer.Finish();
              }),
              writeFailure);
  }
  WadWriter writer(dir.File("out.wad"), false);
  writer.Finish();
  // Finish closes the archive, so a lump stored afterwards is reported as a failed write and not
  // dropped silently.
  EXPECT_EQ(ErrorOf([&] { writer.StoreLump("LATE", Bytes{1}); }), writeFailure);
}

}  // namespace
}  // namespace brennic::test
