// Reads the input archive: validates the header, keeps the directory in
// memory, recognises maps and GL lump sets, and reads lump data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "wad/wad_format.h"

namespace brennic {

class WadReader {
 public:
  explicit WadReader(const std::string& fileName);
  // Reads an archive held in memory, which the caller keeps alive and
  // unchanged while the reader lives; `name` names it in failure details.
  // Reads and seeks behave as on a file of those bytes.
  WadReader(const uint8_t* data, size_t size, std::string name);
  ~WadReader();
  WadReader(const WadReader&) = delete;
  WadReader& operator=(const WadReader&) = delete;

  int LumpCount() const { return header_.numLumps; }
  const LumpEntry& Entry(int i) const { return directory_[size_t(i)]; }
  // Empty for an index outside the directory.
  std::string EntryName(int i) const;
  bool HasIwadHeader() const { return header_.identification[0] == 'I'; }

  bool StartsUdmfMap(int i) const;
  bool StartsMap(int i) const;
  int EndOfMap(int i) const;
  bool StartsGLSet(int i) const;
  int EndOfGLSet(int i) const;
  int LocateMapLump(const char* name, int i) const;
  bool HasBehaviorLump(int i) const;

  // Positions the input at lump i's data. Raises "Failed to seek" (also for
  // an index outside the directory); a lump whose data do not lie inside the
  // file raises "Failed to read". Failures are FileFailures naming the lump.
  void SeekEntry(int i);
  void ReadExact(void* buffer, size_t n);
  // Seeks to lump i and reads its whole records of `recordSize` bytes (all
  // of it by default). Safe to call from several threads: maps read side by
  // side share the one input position.
  std::vector<uint8_t> ReadLump(int i, size_t recordSize = 1);

 private:
  // True when lump i exists and is named like `name`.
  bool NameIs(int i, const char* name) const;
  // "lump 7 (DEMO1)", for failure details.
  std::string LumpText(int i) const;
  // Header and directory, once the input is open.
  void ReadDirectory();
  // The input's file operations, on the file or on the bytes in memory.
  bool SeekTo(int64_t offset);
  int64_t Tell() const;
  size_t ReadSome(void* buffer, size_t n);
  bool ReadError() const;

  std::string fileName_;

  WadHeader header_{};
  std::vector<LumpEntry> directory_;
  std::FILE* file_ = nullptr;
  const uint8_t* memory_ = nullptr;  // instead of file_
  int64_t memoryPosition_ = 0;
  int64_t fileSize_ = 0;
  std::mutex readMutex_;  // the input position, between a seek and its read
};

}  // namespace brennic
