// Writes the output archive: lumps are appended in call order, the
// directory follows the data, and the header is fixed up at the end. Until
// then the header's count and directory offset are -1, so an archive that
// was never finished cannot be read as a shorter one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "wad/wad_format.h"

namespace brennic {

class WadReader;

class WadWriter {
 public:
  // Creates (or truncates) the file.
  WadWriter(const std::string& fileName, bool iwad);
  // Writes to a stream opened by the caller and takes it over; `fileName`
  // names it in failure details.
  WadWriter(std::FILE* file, std::string fileName, bool iwad);
  // Keeps the lumps in memory instead: a map encoded on its own thread,
  // stored into the archive later with StoreLumpsOf. `fileName` is the
  // archive's, for failure details.
  explicit WadWriter(std::string fileName);
  // A writer still open here is being unwound by a failure: it closes the
  // file unfinished. A partial archive is no result, and the driver removes
  // the file where it can.
  ~WadWriter();
  WadWriter(const WadWriter&) = delete;
  WadWriter& operator=(const WadWriter&) = delete;

  void CopyEntry(WadReader& reader, int i);
  void StoreLump(std::string_view name, const void* data, size_t size);
  void StoreLump(std::string_view name, const std::vector<uint8_t>& data) {
    StoreLump(name, data.data(), data.size());
  }
  void StartLump(std::string_view name);
  WadWriter& AddByte(uint8_t v);
  WadWriter& AddShort(uint16_t v);
  WadWriter& AddInt(uint32_t v);
  WadWriter& AddBytes(const void* data, size_t n);
  void Finish();

  // Appends every lump of the in-memory writer `lumps`, in order. Before
  // each one, `beforeLump` is called with the console mark taken when that
  // lump was started, so that lines printed while it was encoded come out
  // where a direct write would have left them.
  template <typename BeforeLump>
  void StoreLumpsOf(const WadWriter& lumps, BeforeLump beforeLump) {
    for (size_t k = 0; k < lumps.directory_.size(); ++k) {
      beforeLump(lumps.consoleMarks_[k]);
      const LumpEntry& e = lumps.directory_[k];
      StoreEntry(e, lumps.memory_.data() + e.offset);
    }
  }

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& FileName() const { return fileName_; }
  const std::vector<LumpEntry>& Directory() const { return directory_; }

 private:
  void WriteHeader(bool iwad);
  void Write(const void* data, size_t n);
  void AppendEntry(std::string_view name, size_t size);
  void StoreEntry(const LumpEntry& entry, const uint8_t* data);
  [[noreturn]] void FailWrite(const std::string& cause);

  std::string fileName_;
  std::FILE* file_ = nullptr;
  int64_t position_ = 0;
  std::vector<LumpEntry> directory_;
  bool inMemory_ = false;
  std::vector<uint8_t> memory_;       // the lumps' bytes, when in memory
  std::vector<size_t> consoleMarks_;  // per lump, when in memory
};

}  // namespace brennic
