// Opening the input archive, the name walks over its directory, and lump
// reads that never leave the file.
#include "wad/wad_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "wad/bytes.h"
#include "wad/file_failure.h"

namespace brennic {

static const char* const kReadFailure = "Failed to read";
static const char* const kSeekFailure = "Failed to seek";

// The destructor does not run when a constructor throws, so each failure after the open closes the
// file here before it throws.
WadReader::WadReader(const std::string& fileName) : fileName_(fileName) {
  file_ = std::fopen(fileName.c_str(), "rb");
  if (!file_) throw FileFailure("Could not open input file", fileName_, SystemErrorText(errno));
  struct stat st {};
  // When fstat fails the size counts as 0, and a directory with any lumps is then refused as
  // running past the end.
  fileSize_ = fstat(fileno(file_), &st) == 0 ? int64_t(st.st_size) : 0;
  // A directory opens for reading here, but is no file to read.
  if (S_ISDIR(st.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
    throw FileFailure("Could not open input file", fileName_, SystemErrorText(EISDIR));
  }
  try {
    ReadDirectory();
  } catch (...) {
    std::fclose(file_);
    file_ = nullptr;
    throw;
  }
}

// Leaving file_ null is what selects the memory branch in SeekTo, Tell, ReadSome and ReadError. A
// throw from here has nothing to close.
WadReader::WadReader(const uint8_t* data, size_t size, std::string name)
    : fileName_(std::move(name)), memory_(data), fileSize_(int64_t(size)) {
  ReadDirectory();
}

// The input must stand at its start. The checks go from signature to directory offset to lump
// count, and the count is used for an allocation only after all of them pass. Input shorter than
// 12 bytes already fails in ReadExact, before its signature is looked at.
void WadReader::ReadDirectory() {
  uint8_t raw[12];
  ReadExact(raw, sizeof raw);
  std::memcpy(header_.identification, raw, 4);
  header_.numLumps = ReadS32(raw + 4);
  header_.directoryOffset = ReadS32(raw + 8);
  if (std::memcmp(raw, "IWAD", 4) != 0 && std::memcmp(raw, "PWAD", 4) != 0)
    throw FileFailure("Input file is not a wad", fileName_,
                      "the file begins with neither \"IWAD\" nor \"PWAD\"");
  // Seeking beyond the end can succeed, so for a directory that has lumps the size check further
  // down catches an offset that is too large.
  if (header_.directoryOffset < 0 || !SeekTo(header_.directoryOffset))
    throw FileFailure("Could not read wad directory", fileName_,
                      "the directory offset " + std::to_string(header_.directoryOffset) +
                          " lies outside the file");
  // A negative count is a directory that cannot be allocated.
  if (header_.numLumps < 0)
    throw FileOutOfMemory(fileName_, "the header gives a negative lump count (" +
                                         std::to_string(header_.numLumps) + ")");
  // A directory that would run past the end of the file cannot be read;
  // say so before allocating room for an absurd lump count.
  if (header_.numLumps > 0 && int64_t(header_.numLumps) * 16 > fileSize_ - header_.directoryOffset)
    throw FileFailure(kReadFailure, fileName_,
                      "the directory of " + std::to_string(header_.numLumps) + " lumps at offset " +
                          std::to_string(header_.directoryOffset) +
                          " runs past the end of the file (" + std::to_string(fileSize_) +
                          " bytes)");
  // Each entry takes 16 bytes, so 3 lumps need 48. With no lumps the buffer is empty and ReadExact
  // returns at once.
  std::vector<uint8_t> raw_dir(size_t(header_.numLumps) * 16);
  ReadExact(raw_dir.data(), raw_dir.size());
  directory_.resize(size_t(header_.numLumps));
  for (size_t i = 0; i < directory_.size(); ++i) {
    const uint8_t* p = raw_dir.data() + i * 16;
    directory_[i].offset = ReadS32(p);
    directory_[i].size = ReadS32(p + 4);
    std::memcpy(directory_[i].name, p + 8, 8);
  }
}

WadReader::~WadReader() {
  if (file_) std::fclose(file_);
}

// Entry indexes the directory unchecked, so the range test has to come first.
std::string WadReader::EntryName(int i) const {
  if (i < 0 || i >= LumpCount()) return {};
  return LumpNameText(Entry(i).name);
}

// The view is given all 8 bytes because a full-length name has no terminator. Answering false
// outside the directory lets the walks below move their cursor past the last lump without a test
// of their own.
bool WadReader::NameIs(int i, const char* name) const {
  if (i < 0 || i >= LumpCount()) return false;
  return LumpNamesEqual(std::string_view(Entry(i).name, 8), name);
}

bool WadReader::StartsUdmfMap(int i) const { return NameIs(i + 1, "TEXTMAP"); }

// The cursor moves only on a match, so an absent optional lump is passed over while an absent
// required one ends the walk. Lumps must follow the table's order: SECTORS straight after VERTEXES
// is accepted, but LINEDEFS before THINGS is not.
bool WadReader::StartsMap(int i) const {
  if (StartsUdmfMap(i)) return true;
  int cursor = i + 1;
  for (const auto& entry : MapMarkerNames) {
    if (NameIs(cursor, entry.name))
      ++cursor;
    else if (entry.required)
      return false;
  }
  return true;
}

int WadReader::EndOfMap(int i) const {
  if (StartsUdmfMap(i)) {
    // Lump i + 1 is the TEXTMAP, so the search for ENDMAP starts at i + 2.
    int cursor = i + 2;
    while (cursor < LumpCount() && !NameIs(cursor, "ENDMAP")) ++cursor;
    return cursor + 1;
  }
  // This is the walk of StartsMap, but it returns the index after the last match. A marker at 10
  // followed by the five required lumps gives 16.
  int cursor = i + 1;
  for (const auto& entry : MapMarkerNames) {
    if (NameIs(cursor, entry.name))
      ++cursor;
    else if (entry.required)
      break;
  }
  return cursor;
}

// Four lumps must follow the marker, so a marker at 10 needs at least 15 lumps in the directory.
// GL_PVS, the fifth name, is not required. The marker's "GL_" prefix is matched in upper case
// only, unlike the names after it.
bool WadReader::StartsGLSet(int i) const {
  if (i < 0 || i + 4 >= LumpCount()) return false;
  const char* name = Entry(i).name;
  if (name[0] != 'G' || name[1] != 'L' || name[2] != '_') return false;
  for (int k = 0; k < 4; ++k)
    if (!NameIs(i + 1 + k, GLLumpNames[size_t(k)])) return false;
  return true;
}

// Stops at the first name that does not match, giving i + 6 when GL_PVS is present and i + 5 for a
// set without it.
int WadReader::EndOfGLSet(int i) const {
  int cursor = i + 1;
  for (size_t k = 0; k < GLLumpNames.size() && NameIs(cursor, GLLumpNames[k]); ++k) ++cursor;
  return cursor;
}

// Returns -1 both for a name that is not in the table and for a lump the map lacks. Unlike
// StartsMap it also steps over missing required lumps, so the caller should know that i starts a
// map.
int WadReader::LocateMapLump(const char* name, int i) const {
  size_t wanted = MapMarkerNames.size();
  for (size_t k = 0; k < MapMarkerNames.size(); ++k)
    if (LumpNamesEqual(MapMarkerNames[k].name, name)) wanted = k;
  if (wanted == MapMarkerNames.size()) return -1;
  int cursor = i + 1;
  for (size_t k = 0; k < MapMarkerNames.size(); ++k) {
    // With THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS and BLOCKMAP at 1 to 6, the cursor waits
    // at 5 while SEGS, SSECTORS and NODES fail to match, and BLOCKMAP is found at 6.
    if (NameIs(cursor, MapMarkerNames[k].name)) {
      if (k == wanted) return cursor;
      ++cursor;
    }
  }
  return -1;
}

bool WadReader::HasBehaviorLump(int i) const { return LocateMapLump("BEHAVIOR", i) != -1; }

std::string WadReader::LumpText(int i) const {
  return "lump " + std::to_string(i) + " (" + EntryName(i) + ")";
}

void WadReader::SeekEntry(int i) {
  if (i < 0 || i >= LumpCount())
    throw FileFailure(kSeekFailure, fileName_,
                      "lump " + std::to_string(i) + " is not in the directory (" +
                          std::to_string(LumpCount()) + " lumps)");
  const LumpEntry& e = Entry(i);
  if (e.offset < 0)
    throw FileFailure(kSeekFailure, fileName_,
                      LumpText(i) + " has a negative offset (" + std::to_string(e.offset) + ")");
  if (!SeekTo(e.offset)) throw FileFailure(kSeekFailure, fileName_, SystemErrorText(errno));
  // Lump data that do not lie inside the file cannot be read; checking here
  // keeps a corrupt size from becoming an absurd allocation. An empty lump
  // reads nothing, wherever its offset points.
  if (e.size < 0)
    throw FileFailure(kReadFailure, fileName_,
                      LumpText(i) + " has a negative size (" + std::to_string(e.size) + ")");
  // The sum is taken in 64 bits, since two large 32-bit values would overflow.
  if (e.size > 0 && int64_t(e.offset) + e.size > fileSize_)
    throw FileFailure(kReadFailure, fileName_,
                      LumpText(i) + " at offset " + std::to_string(e.offset) + " with size " +
                          std::to_string(e.size) + " runs past the end of the file (" +
                          std::to_string(fileSize_) + " bytes)");
}

// In memory any offset is accepted, as a file seek may go past the end. ReadSome deals with such a
// position.
bool WadReader::SeekTo(int64_t offset) {
  if (file_) return fseeko(file_, off_t(offset), SEEK_SET) == 0;
  memoryPosition_ = offset;
  return true;
}

int64_t WadReader::Tell() const { return file_ ? int64_t(ftello(file_)) : memoryPosition_; }

size_t WadReader::ReadSome(void* buffer, size_t n) {
  if (file_) return std::fread(buffer, 1, n, file_);
  // Clamping at 0 keeps a position beyond the end from turning into a huge unsigned count. With
  // 100 bytes and the position at 90, a request for 12 returns 10.
  const int64_t left = std::max<int64_t>(0, fileSize_ - memoryPosition_);
  const size_t got = std::min<size_t>(n, size_t(left));
  if (got > 0) std::memcpy(buffer, memory_ + memoryPosition_, got);
  memoryPosition_ += int64_t(got);
  return got;
}

bool WadReader::ReadError() const { return file_ && std::ferror(file_); }

void WadReader::ReadExact(void* buffer, size_t n) {
  if (n == 0) return;
  // Taken before the read, which moves the position, so that the message names where the read
  // began.
  const int64_t at = Tell();
  if (ReadSome(buffer, n) == n) return;
  // A short count means either a device error or the end of the input, and only the first has a
  // system error text.
  if (ReadError()) throw FileFailure(kReadFailure, fileName_, SystemErrorText(errno));
  throw FileFailure(kReadFailure, fileName_,
                    std::to_string(n) + " bytes at offset " + std::to_string(at) +
                        " run past the end of the file (" + std::to_string(fileSize_) + " bytes)");
}

// The lock covers both the seek and the read, because another thread's seek between them would
// make this one read the wrong bytes. SeekEntry has checked the size before it is used for the
// allocation.
std::vector<uint8_t> WadReader::ReadLump(int i, size_t recordSize) {
  std::lock_guard<std::mutex> hold(readMutex_);
  SeekEntry(i);
  // Integer division drops a trailing partial record: 25 bytes in records of 10 give 20.
  // recordSize must not be 0.
  std::vector<uint8_t> data(size_t(Entry(i).size) / recordSize * recordSize);
  ReadExact(data.data(), data.size());
  return data;
}

}  // namespace brennic
